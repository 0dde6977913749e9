// Tampered files: the local cache is a file the player can edit. What it says may be shown, but
// it never grants a right the database does not confirm and never becomes a stored balance.
#include "engine/core/FileUtil.h"
#include "game/GameSettings.h"
#include "game/headless/InputScript.h"
#include "game/player/DataManager.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "tests/scenes/FaultFixture.h"

using namespace citybus::test;
using game::DataManager;
using game::Global;
using nlohmann::json;

namespace {

std::string Screen() { return game::InputScript::Screen(); }

constexpr const char* kBuyPass = "MenuCanvas/SeasonPass/Offer/Buy";

bool SeasonChecked() {
    const std::string shown = Screen();
    return shown.find(" Days") != std::string::npos || shown.find("Expires today") != std::string::npos;
}

TEST_F(FaultFlowTest, AnEditedPremiumFlagIsConfirmedWithTheDatabaseBeforeItGrantsThePass) {
    KnownPlayer known = SignedInOnce(10);
    const std::string season = game::GameSettings::GetString("seasonPassId", "season1");
    ASSERT_FALSE(Global::hasSeasonPass);
    const json before = PlayerRecords(known.uid);

    // The player writes a cached flag saying the pass was bought.
    DataManager::self->SavePremiumUser(true, season);
    Restart();
    ASSERT_TRUE(Play("until-scene Menu\nuntil-text \"" + known.name + "\"\n")) << transcript;
    ASSERT_TRUE(PumpUntil(SeasonChecked)) << Screen();
    engine::MainLoop::Step(10);
    EXPECT_FALSE(Global::hasSeasonPass) << "the database never sold this season's pass";
    EXPECT_TRUE(game::InputScript::FindActive(kBuyPass)) << "the pass is still offered\n" << Screen();
    EXPECT_EQ(PlayerRecords(known.uid), before);

    // Bought for real (on another device): the next start grants it.
    Seed("users/" + known.uid + "/seasons/" + season, 1);
    Restart();
    ASSERT_TRUE(Play("until-scene Menu\nuntil-text \"" + known.name + "\"\n")) << transcript;
    ASSERT_TRUE(PumpUntil([] { return Global::hasSeasonPass; }));
    engine::MainLoop::Step(10);
    EXPECT_FALSE(game::InputScript::FindActive(kBuyPass)) << Screen();
}

TEST_F(FaultFlowTest, AnEditedCoinCacheIsShownButNeverStored) {
    KnownPlayer known = SignedInOnce(20000);
    const std::string coins = "/users/" + known.uid + "/coins.json";

    // The player edits the cached balance, and the menu's refresh of it is refused once.
    DataManager::self->SaveCoin(1e9f);
    proxy->Answer("GET", coins, 500, R"({"error":"unavailable"})", 1);
    Restart();
    ASSERT_TRUE(Play("until-scene Menu\nuntil-text \"" + known.name + "\"\n")) << transcript;
    ASSERT_TRUE(UntilApplied(1));
    EXPECT_EQ(Stored("users/" + known.uid + "/coins"), 20000);

    // A payment adds to the stored balance, and the device's copy follows the database.
    ASSERT_TRUE(Play("tap MenuCanvas/PlayerStrip/CoinAd\n")) << transcript;
    ASSERT_TRUE(PumpUntil([&] { return Stored("users/" + known.uid + "/coins") == 20500; }))
        << Stored("users/" + known.uid + "/coins");
    ASSERT_TRUE(PumpUntil([] { return Global::coins == 20500.f; }));
    EXPECT_FLOAT_EQ(DataManager::self->GetCoin(), 20500);

    // A spend that only the edited copy could pay for takes nothing the database does not hold.
    Global::coins = 1e9f;
    const std::string wanted = "New" + known.name.substr(3);
    ASSERT_TRUE(Play("tap MenuCanvas/Modes/ChangeName\ntype MenuCanvas/UsernamePanel/Name " + wanted +
                     "\nuntil-text Available\ntap MenuCanvas/UsernamePanel/Change\n")) << transcript;
    ASSERT_TRUE(PumpUntil([] { return engine::Debug::Contains("does not cover the spend"); })) << LogWith("coin");
    EXPECT_EQ(Stored("users/" + known.uid + "/coins"), 20500);
}

}  // namespace

namespace {

TEST_F(FaultFlowTest, AnEditedBusChoiceFallsBackToTheFirstNormalBusWrittenBack) {
    KnownPlayer known = SignedInOnce(10);
    const std::function<void()> edits[] = {
        [] { engine::PlayerPrefs::SetString("bs", "busX"); },
        [] { engine::PlayerPrefs::SetString("bs", ""); },
        [] { engine::PlayerPrefs::SetInt("bs", 7); },
    };
    for (const auto& edit : edits) {
        edit();
        engine::PlayerPrefs::Save();
        engine::Debug::Clear();
        Restart();
        ASSERT_TRUE(Play("until-scene Menu\nuntil-text \"" + known.name + "\"\n")) << transcript;
        ASSERT_TRUE(PumpUntil([] { return game::InputScript::FindActive("MenuCanvas/Stage/bus1/Caption") != nullptr; }))
            << Screen();
        EXPECT_EQ(engine::PlayerPrefs::GetString("bs"), "bus1");
        EXPECT_EQ(game::GlobalData::selectedBus, "bus1");
        EXPECT_TRUE(engine::Debug::Contains("is not one the player may drive"));
    }
}

}  // namespace

namespace {

TEST_F(FaultFlowTest, ACacheFileThatDoesNotReadBackEndsTheRunWithoutSpendingTheSignIn) {
    KnownPlayer known = SignedInOnce(10);
    const int refreshes = proxy->Count("POST", "/v1/token");

    // The player changes a cache file so that it no longer reads back: the next start ends.
    ASSERT_TRUE(engine::WriteFileAtomic(DataManager::FilePath(DataManager::kCoinFile), "{broken"));
    // Should a refresh go out, the run ends before its reply comes.
    proxy->Drop("POST", "/v1/token", FaultProxy::Forwarded, 1);
    Restart();
    ASSERT_TRUE(PumpUntil([] { return engine::Application::QuitRequested(); }));
    EXPECT_TRUE(engine::Debug::Contains("saved data was changed outside the game. Quiting game"));
    // A request already handed to the network would still go out as the process ends.
    EXPECT_FALSE(PumpUntil([&] { return proxy->Count("POST", "/v1/token") > refreshes; }, 2))
        << "the ending run spent the refresh token";

    // The start after that signs in by itself.
    proxy->Clear();
    engine::Application::ClearQuit();
    Restart();
    ASSERT_TRUE(Play("until-scene Menu\nuntil-text \"" + known.name + "\"\n")) << transcript;
}

}  // namespace
