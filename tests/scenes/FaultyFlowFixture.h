#pragma once
// The whole game against a real citybus-cloud, with the game database and the account database
// reached through the test support's fault proxy, so a test can hold back or fail the requests
// a player's network would.
#include <fstream>
#include <future>
#include <memory>
#include <sstream>

#include "game/shared/LoadingScreen.h"
#include "tests/scenes/SignInFixture.h"
#include "tests/support/FaultProxy.h"
#include "tests/support/TestServer.h"

namespace citybus::test {

class FaultyFlowTest : public GameFlowTest {
protected:
    void SetUp() override {
        GameFlowTest::SetUp();
        proxy = std::make_unique<FaultProxy>(cloud().BaseUrl());
        game::GameSettings::Set("gameDatabaseUrl", proxy->BaseUrl() + "?ns=" + CloudSession::kGameNamespace);
        game::GameSettings::Set("authDatabaseUrl", proxy->BaseUrl() + "?ns=accounts");
    }
    void TearDown() override {
        GameFlowTest::TearDown();
        proxy.reset();
        clips.reset();
    }

    // The ad network fills from a house-made clip served on loopback, as in a run. With `held`,
    // every download waits until it is made ready: the ads are still loading until then.
    void ServeAdClips(std::shared_future<void> held = {}) {
        std::ifstream file(std::string(CITYBUS_REPO_DATA_DIR) + "/ads/network_clip_1.mp4", std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        std::string clip = bytes.str();
        clips = std::make_unique<LoopbackHttpServer>([clip, held](const HttpExchange&) {
            if (held.valid()) held.wait();
            return ServerReply{200, clip};
        });
        game::GameSettings::Set("adNetworkClipUrls", clips->base() + "/files/network_clip_1.mp4");
    }

    // The loading overlay covers the screen.
    static bool OverlayUp() {
        auto* overlay = game::LoadingScreen::instance.get();
        return overlay && overlay->canvasGroup && overlay->canvasGroup->gameObject()->activeInHierarchy();
    }

    // Frames stepped while `seconds` of real time pass, so answers already sent arrive.
    static void Settle(double seconds = 0.5) {
        PumpUntil([] { return false; }, seconds);
    }

    // A fresh process on this device: the engine reset, the preferences, secure storage and
    // cache files kept, then the start-up scene.
    void Restart() {
        engine::MainLoop::Reset();
        ResetPlayerState();
        engine::PlayerPrefs::Reload();
        engine::SecureStore::Reload();
        scenes::RegisterScenes();
        engine::SceneManager::LoadScene(0);
    }

    std::unique_ptr<FaultProxy> proxy;
    std::unique_ptr<LoopbackHttpServer> clips;
};

}  // namespace citybus::test
