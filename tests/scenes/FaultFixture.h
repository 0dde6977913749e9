#pragma once
// The whole game against a real citybus-cloud with a FaultProxy between them: every request of
// the game (database, identity, account database, web lookups) goes through the proxy, so a test
// can make one named request answer wrongly, lose its reply or kill the cloud. The test's own
// seeding and reading back go straight to the cloud.
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "game/driving/TripDriver.h"
#include "game/menu/SpiningManager.h"
#include "game/player/DataManager.h"
#include "tests/scenes/SignInFixture.h"
#include "tests/support/FaultProxy.h"
#include "tests/support/TestServer.h"

namespace citybus::test {

class FaultFlowTest : public GameFlowTest {
protected:
    void SetUp() override {
        GameFlowTest::SetUp();
        proxy = std::make_unique<FaultProxy>(cloud().BaseUrl());
        const std::string base = proxy->BaseUrl();
        game::GameSettings::Set("gameDatabaseUrl", base + "?ns=" + CloudSession::kGameNamespace);
        for (const char* key : {"identityToolkitUrl", "secureTokenUrl", "webLookupUrl"}) game::GameSettings::Set(key, base);
        game::GameSettings::Set("authDatabaseUrl", base + "?ns=accounts");
        engine::PlayerPrefs::SetInt("pp", 1);  // this device accepted the privacy notice before
    }

    void TearDown() override {
        proxy.reset();
        clips.reset();
        if (!cloud().Running()) cloud().Restart();
        GameFlowTest::TearDown();
    }

    // The game closed and started again on this device: memory gone, files and preferences kept.
    void Restart() {
        engine::MainLoop::Reset();
        ResetPlayerState();
        engine::PlayerPrefs::Reload();
        engine::SecureStore::Reload();
        scenes::RegisterScenes();
        engine::SceneManager::LoadScene(0);
    }

    // A known player signed in once with a sound network: the menu up, every kind read from the
    // database and cached on this device.
    KnownPlayer SignedInOnce(float coins) {
        KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), coins);
        Boot();
        EXPECT_TRUE(Play("until-scene Menu\nuntil-text \"" + known.name + "\"\n")) << transcript;
        EXPECT_TRUE(PumpUntil([] {
            auto* cache = game::DataManager::self.get();
            return cache && cache->coinFetched && cache->statisticsFetched && cache->multiplayerTicketFetched;
        })) << transcript;
        // The season check's record and the day's free spin are the last writes of a first menu;
        // the spin is marked given on this device once stored, so no later start gives it again.
        EXPECT_TRUE(PumpUntil([&] { return !Stored("users/" + known.uid + "/cs").is_null(); })) << transcript;
        EXPECT_TRUE(PumpUntil([&] {
            return !Stored("users/" + known.uid + "/dailySpin").is_null() &&
                   engine::PlayerPrefs::HasKey(std::string(game::SpiningManager::kLastDateKey) + known.uid);
        })) << transcript;
        return known;
    }

    // Frames stepped until the proxy has applied `n` faults in all, then a few more so the game
    // has handled the last one.
    bool UntilApplied(int n, double limitSeconds = 10) {
        bool ok = PumpUntil([&] { return proxy->Applied() >= n; }, limitSeconds);
        engine::MainLoop::Step(10);
        return ok;
    }

    // Frames stepped while `seconds` of real time pass, so answers already sent arrive.
    static void Settle(double seconds = 0.5) {
        PumpUntil([] { return false; }, seconds);
    }

    // The game's log lines holding `fragment`, for failure messages.
    static std::string LogWith(const std::string& fragment) {
        std::string out;
        for (const auto& line : engine::Debug::Lines())
            if (line.text.find(fragment) != std::string::npos) out += line.text.substr(0, 300) + "\n";
        return out;
    }

    // A career trip driven to its popup (coins paid), MENU not yet pressed.
    void DriveToThePopup() {
        ASSERT_TRUE(Play("tap MenuCanvas/Modes/Career\nuntil-text \"XP: \"\n"
                         "tap MenuCanvas/CareerPanel/Terminals/ard\ntap MenuCanvas/CareerPanel/Routes/bry\n"
                         "tap MenuCanvas/CareerPanel/Play\nuntil-scene ArdenmoorToBrynhollow 60\n"
                         "until-tappable GameUI/StartButton 30\n"))
            << transcript;
        game::TripDriver* driver = game::TripDriver::Attach();
        ASSERT_NE(driver, nullptr);
        driver->pressMenuAtEnd = false;
        ASSERT_TRUE(engine::MainLoop::RunUntil([&] { return driver->stage() == game::TripDriver::Stage::AtPopup; }, 7200));
    }

    // The ad network fills from a house-made clip served on loopback, as in a run.
    void ServeAdClips() {
        std::ifstream file(std::string(CITYBUS_REPO_DATA_DIR) + "/ads/network_clip_1.mp4", std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        std::string clip = bytes.str();
        clips = std::make_unique<LoopbackHttpServer>([clip](const HttpExchange&) { return ServerReply{200, clip}; });
        game::GameSettings::Set("adNetworkClipUrls", clips->base() + "/files/network_clip_1.mp4");
    }

    std::unique_ptr<FaultProxy> proxy;
    std::unique_ptr<LoopbackHttpServer> clips;
};

}  // namespace citybus::test
