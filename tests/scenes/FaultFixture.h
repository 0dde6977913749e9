#pragma once
// The whole game against a real citybus-cloud with a FaultProxy between them: every request of
// the game (database, identity, account database, web lookups) goes through the proxy, so a test
// can make one named request answer wrongly, lose its reply or kill the cloud. The test's own
// seeding and reading back go straight to the cloud.
#include <memory>
#include <string>

#include "game/player/DataManager.h"
#include "tests/scenes/SignInFixture.h"
#include "tests/support/FaultProxy.h"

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
        // The season check's record is the last write of a first menu.
        EXPECT_TRUE(PumpUntil([&] { return !Stored("users/" + known.uid + "/cs").is_null(); })) << transcript;
        return known;
    }

    // The player's records as the fault tests compare them: the day's free spin left out, as the
    // wheel grants it at a menu start whatever the fault, and the seasonal events' progress, which
    // a menu start stores for a new player and a watched ad moves on.
    nlohmann::json PlayerRecords(const std::string& uid) const {
        nlohmann::json records = Stored("users/" + uid);
        if (records.is_object()) {
            records.erase("dailySpin");
            records.erase("ce");
        }
        return records;
    }

    // Frames stepped until the proxy has applied `n` faults in all, then a few more so the game
    // has handled the last one.
    bool UntilApplied(int n, double limitSeconds = 10) {
        bool ok = PumpUntil([&] { return proxy->Applied() >= n; }, limitSeconds);
        engine::MainLoop::Step(10);
        return ok;
    }

    // The game's log lines holding `fragment`, for failure messages.
    static std::string LogWith(const std::string& fragment) {
        std::string out;
        for (const auto& line : engine::Debug::Lines())
            if (line.text.find(fragment) != std::string::npos) out += line.text.substr(0, 300) + "\n";
        return out;
    }

    std::unique_ptr<FaultProxy> proxy;
};

}  // namespace citybus::test
