#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/media/Texture2D.h"
#include "game/player/DataManager.h"
#include "tests/game/player_support.h"

using game::Global;
using game::GlobalData;
using game::OwnBus;
using game::Props;

namespace {

class PlayerState : public citybus::test::PlayerStateTest {
protected:
    // A solid picture on disk, as the gallery would leave it.
    std::string WritePicture(const std::string& name, int w, int h, engine::Color c) {
        engine::Texture2D tex(w, h);
        std::vector<engine::Color> pixels(static_cast<std::size_t>(w * h), c);
        tex.SetPixels(pixels);
        auto png = tex.EncodeToPNG();
        std::string path = dataDir + "/" + name + ".png";
        engine::WriteFileAtomic(path, std::string(png.begin(), png.end()));
        return path;
    }
};

TEST_F(PlayerState, AddBusKeepsTheFirstEntryOfAnId) {
    Global::AddBus({"bus2", "bus2_s1", "-Nfirst"});
    Global::AddBus({"bus3", "bus3_s1", "-Nsecond"});
    Global::AddBus({"bus2", "bus2_s2", "-Nlater"});
    ASSERT_EQ(Global::ownedBuses.size(), 2u);
    EXPECT_EQ(Global::ownedBuses[0].busId, "bus2");
    EXPECT_EQ(Global::ownedBuses[0].pushID, "-Nfirst");
    EXPECT_EQ(Global::ownedBuses[0].selectedSkin, "bus2_s1");
    EXPECT_EQ(Global::ownedBuses[1].busId, "bus3");

    // Premium buses are a list of their own: the same id may sit in both.
    Global::AddPremiumBus({"bus2", "", "-Np"});
    Global::AddPremiumBus({"bus2", "x", "-Nq"});
    ASSERT_EQ(Global::ownedPremiumBuses.size(), 1u);
    EXPECT_EQ(Global::ownedPremiumBuses[0].pushID, "-Np");
}

TEST_F(PlayerState, AddItemChecksOnlyTheGivenList) {
    Global::AddItem({"horn_2", "-Na"}, Global::ownedHorns);
    Global::AddItem({"horn_2", "-Nb"}, Global::ownedHorns);
    Global::AddItem({"horn_2", "-Nc"}, Global::ownedCharms);
    Global::AddItem({"horn_1", "-Nd"}, Global::ownedHorns);
    ASSERT_EQ(Global::ownedHorns.size(), 2u);
    EXPECT_EQ(Global::ownedHorns[0].pushID, "-Na");
    EXPECT_EQ(Global::ownedHorns[1].itemId, "horn_1");
    ASSERT_EQ(Global::ownedCharms.size(), 1u);
    EXPECT_EQ(Global::ownedCharms[0].pushID, "-Nc");
}

TEST_F(PlayerState, TerminalsAndRoutesShareOneList) {
    Global::AddTerminal(game::TerminalRouteObject{"ard", "-N1"});
    Global::AddTerminal("qel");  // a route unlocked by id
    EXPECT_FALSE(engine::Debug::Contains("Terminal Already Exists"));
    Global::AddTerminal("ard");
    EXPECT_TRUE(engine::Debug::ContainsExact("Terminal Already Exists"));
    EXPECT_EQ(Global::ownedTerminals, (std::vector<std::string>{"ard", "qel"}));

    EXPECT_TRUE(Global::RouteExists("anything", "qel"));
    EXPECT_TRUE(Global::RouteExists("", "ard"));
    EXPECT_FALSE(Global::RouteExists("qel", "vom"));
    EXPECT_TRUE(Global::ownedRoutes.empty());
}

TEST_F(PlayerState, EveryTerminalCountsAsOwned) {
    for (const char* id : {"ard", "not-in-the-catalogue", ""}) EXPECT_TRUE(Global::TermninalExists(id)) << id;
}

TEST_F(PlayerState, AddRouteGroupsRoutesByTerminal) {
    Global::AddRoute("ard", "bry");
    Global::AddRoute("ard", game::TerminalRouteObject{"cos", "-N2"});
    Global::AddRoute("qel", "xup");
    Global::AddRoute("ard", "bry");
    EXPECT_TRUE(engine::Debug::ContainsExact("Route Already Exists"));
    ASSERT_EQ(Global::ownedRoutes.size(), 2u);
    EXPECT_EQ(Global::ownedRoutes[0].terminalId, "ard");
    EXPECT_EQ(Global::ownedRoutes[0].routes, (std::vector<std::string>{"bry", "cos"}));
    EXPECT_EQ(Global::ownedRoutes[1].terminalId, "qel");
    EXPECT_EQ(Global::ownedRoutes[1].routes, (std::vector<std::string>{"xup"}));
    EXPECT_TRUE(Global::ownedTerminals.empty());
}

TEST_F(PlayerState, FuelInPercentageIsContentOverCapacity) {
    struct Tank {
        float fuelTank;
        float fuelTankCapacity;
    };
    EXPECT_FLOAT_EQ(Global::FuelInPercentage(Tank{30.f, 120.f}), 25.f);
    EXPECT_FLOAT_EQ(Global::FuelInPercentage(Tank{120.f, 120.f}), 100.f);
}

TEST_F(PlayerState, ResetDataForgetsThePlayerButNotSpinsOrSeasonDate) {
    Global::user = game::UserData{};
    Global::user->Username = "kestrel";
    Global::zarvoUser->UID = "uid-1";
    Global::statistics->level = 4;
    Global::coins = 5000;
    Global::multiplayerTicket = 3;
    Global::dailySpin = 2;
    Global::seasonPassExpireDate = "01/09/2031";
    Global::hasSeasonPass = true;
    Global::customAdsEnabled = false;
    Global::AddBus({"bus1", "", ""});
    Global::AddPremiumBus({"prem1P", "", ""});
    for (auto* list : {&Global::ownedPaints, &Global::ownedSteering, &Global::ownedWheels, &Global::ownedHorns,
                       &Global::ownedLights, &Global::ownedCharms, &Global::ownedBumpers, &Global::ownedShield,
                       &Global::ownedFuels})
        Global::AddItem({"item", ""}, *list);
    Global::AddTerminal("ard");
    Global::AddRoute("ard", "bry");

    Global::ResetData();

    EXPECT_FALSE(Global::user.has_value());
    EXPECT_FALSE(Global::zarvoUser.has_value());
    EXPECT_FALSE(Global::statistics.has_value());
    EXPECT_EQ(Global::coins, 0);
    EXPECT_EQ(Global::multiplayerTicket, 0);
    EXPECT_FALSE(Global::hasSeasonPass);
    EXPECT_TRUE(Global::ownedBuses.empty());
    EXPECT_TRUE(Global::ownedPremiumBuses.empty());
    for (auto* list : {&Global::ownedPaints, &Global::ownedSteering, &Global::ownedWheels, &Global::ownedHorns,
                       &Global::ownedLights, &Global::ownedCharms, &Global::ownedBumpers, &Global::ownedShield,
                       &Global::ownedFuels})
        EXPECT_TRUE(list->empty());
    EXPECT_TRUE(Global::ownedTerminals.empty());
    EXPECT_TRUE(Global::ownedRoutes.empty());
    EXPECT_EQ(Global::dailySpin, 2);
    EXPECT_EQ(Global::seasonPassExpireDate, "01/09/2031");
    EXPECT_FALSE(Global::customAdsEnabled);
}

TEST_F(PlayerState, ResetDataDeletesTheLocalCache) {
    auto* cache = engine::GameObject::Create("DataManager")->AddComponent<game::DataManager>();
    cache->SaveCoin(900);
    ASSERT_TRUE(cache->PathExist(game::DataManager::kCoinFile));
    engine::Debug::Clear();

    Global::ResetData();

    EXPECT_FALSE(cache->PathExist(game::DataManager::kCoinFile));
    EXPECT_EQ(cache->GetCoin(), 0);
    EXPECT_TRUE(engine::Debug::ContainsExact("Saved cashed data deleted"));
}

TEST_F(PlayerState, SelectedBusDefaultsWithoutWritingThePreference) {
    EXPECT_EQ(GlobalData::GetSelectedBusID(), "bus1");
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("bs"));
    engine::PlayerPrefs::SetString("bs", "bus4");
    EXPECT_EQ(GlobalData::GetSelectedBusID(), "bus4");
}

TEST_F(PlayerState, DirtIsKeptPerSelectedBusAndCappedAtOne) {
    GlobalData::selectedBus = "bus3";
    EXPECT_FLOAT_EQ(GlobalData::GetDirtData(), 0.f);
    GlobalData::IncreaseDirt(0.4f);
    GlobalData::IncreaseDirt(0.4f);
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("_bsDirt" + std::string("bus3")), 0.8f);
    GlobalData::IncreaseDirt(0.5f);
    EXPECT_FLOAT_EQ(GlobalData::GetDirtData(), 1.f);

    GlobalData::selectedBus = "bus4";
    EXPECT_FLOAT_EQ(GlobalData::GetDirtData(), 0.f);
    GlobalData::SetDirtData(0.25f);
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("_bsDirtbus4"), 0.25f);
}

TEST_F(PlayerState, ResetGlobalDataClearsTheRideAndKeepsSelectionIdsAndMode) {
    GlobalData::currentWeatherMode = game::WeatherMode::Rain;
    GlobalData::SELECTED_TERMINAL_NAME = "Quellport Harbour";
    GlobalData::SELECTED_ROUTE_NAME = "Xuperra Heights";
    GlobalData::SELECTED_TERMINAL = 3;
    GlobalData::SELECTED_ROUTE = 1;
    GlobalData::fastTravel = true;
    GlobalData::tempFuelAmmount = 42;
    GlobalData::fastTravelPosition = {1, 2, 3};
    GlobalData::busSpawned = true;
    GlobalData::DEFAULT_SUBSCENE = "a";
    GlobalData::CURRENT_SUBSCENE = "b";
    GlobalData::ADITIONAL_SUBSCENE = "c";
    GlobalData::SELECTED_MOTHER_SCENE_NAME = "d";
    GlobalData::BUSTOTALRUNTIME = 75;
    GlobalData::overSpeedTime = 9;
    GlobalData::isInMission = true;
    // Kept:
    GlobalData::GAME_MODE_TYPE = game::GameMode::FreeRoaming;
    GlobalData::SELECTED_TERMINAL_ID = "qel";
    GlobalData::SELECTED_ROUTE_ID = "xup";
    GlobalData::DISTANCE_BTW_TERMINAL_ROUTE = 47;
    GlobalData::PLAY_TIME = 1920;
    GlobalData::TRAFFIC_FREQUENCY = 5;
    GlobalData::fastTravelRotation = {0, 90, 0};
    GlobalData::selectedBus = "bus2";
    GlobalData::selectedRegion = "eu";
    GlobalData::isTesting = true;
    GlobalData::isExclusive = true;
    GlobalData::playerIndex = 2;
    GlobalData::customSkins.push_back({"bus2", nullptr, nullptr});

    GlobalData::ResetGlobalData();

    EXPECT_EQ(GlobalData::currentWeatherMode, game::WeatherMode::Day);
    EXPECT_EQ(GlobalData::SELECTED_TERMINAL_NAME, "");
    EXPECT_EQ(GlobalData::SELECTED_ROUTE_NAME, "");
    EXPECT_EQ(GlobalData::SELECTED_TERMINAL, 0);
    EXPECT_EQ(GlobalData::SELECTED_ROUTE, 0);
    EXPECT_FALSE(GlobalData::fastTravel);
    EXPECT_EQ(GlobalData::tempFuelAmmount, 0);
    EXPECT_EQ(GlobalData::fastTravelPosition, engine::Vector3::zero());
    EXPECT_FALSE(GlobalData::busSpawned);
    for (auto* s : {&GlobalData::DEFAULT_SUBSCENE, &GlobalData::CURRENT_SUBSCENE, &GlobalData::ADITIONAL_SUBSCENE,
                    &GlobalData::SELECTED_MOTHER_SCENE_NAME})
        EXPECT_EQ(*s, "");
    EXPECT_EQ(GlobalData::BUSTOTALRUNTIME, 0);
    EXPECT_EQ(GlobalData::overSpeedTime, 0);
    EXPECT_FALSE(GlobalData::isInMission);

    EXPECT_EQ(GlobalData::GAME_MODE_TYPE, game::GameMode::FreeRoaming);
    EXPECT_EQ(GlobalData::SELECTED_TERMINAL_ID, "qel");
    EXPECT_EQ(GlobalData::SELECTED_ROUTE_ID, "xup");
    EXPECT_EQ(GlobalData::DISTANCE_BTW_TERMINAL_ROUTE, 47);
    EXPECT_EQ(GlobalData::PLAY_TIME, 1920);
    EXPECT_EQ(GlobalData::TRAFFIC_FREQUENCY, 5);
    EXPECT_EQ(GlobalData::fastTravelRotation, engine::Vector3(0, 90, 0));
    EXPECT_EQ(GlobalData::selectedBus, "bus2");
    EXPECT_EQ(GlobalData::selectedRegion, "eu");
    EXPECT_TRUE(GlobalData::isTesting);
    EXPECT_TRUE(GlobalData::isExclusive);
    EXPECT_EQ(GlobalData::playerIndex, 2);
    EXPECT_EQ(GlobalData::customSkins.size(), 1u);
}

TEST_F(PlayerState, RemoveCustomSkinDropsItsPicturesAndIgnoresBadIndices) {
    GlobalData::customSkins = {{"bus1", nullptr, nullptr}, {"bus2", nullptr, nullptr}};
    for (const char* id : {"bus1", "bus2"}) {
        engine::PlayerPrefs::SetString(std::string("btp_") + id, "/pics/body.png");
        engine::PlayerPrefs::SetString(std::string("gtp_") + id, "/pics/glass.png");
    }
    for (int bad : {-1, 2, 100}) GlobalData::RemoveCustomSkin(bad);
    EXPECT_EQ(GlobalData::customSkins.size(), 2u);

    GlobalData::RemoveCustomSkin(0);
    ASSERT_EQ(GlobalData::customSkins.size(), 1u);
    EXPECT_EQ(GlobalData::customSkins[0].cutsomSkinBusId, "bus2");
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("btp_bus1"));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("gtp_bus1"));
    EXPECT_TRUE(engine::PlayerPrefs::HasKey("btp_bus2"));
}

TEST_F(PlayerState, LoadImageWithOnlyAGlassPictureLeavesTheBodyEmpty) {
    engine::PlayerPrefs::SetString("gtp_bus5", WritePicture("glass", 6, 4, engine::Color(0, 0, 1)));
    GlobalData::LoadImage("bus5");
    ASSERT_EQ(GlobalData::customSkins.size(), 1u);
    const auto& s = GlobalData::customSkins[0];
    EXPECT_EQ(s.cutsomSkinBusId, "bus5");
    EXPECT_EQ(s.bodyTexture, nullptr);
    ASSERT_NE(s.glassTexture, nullptr);
    EXPECT_EQ(s.glassTexture->width(), 6);
    EXPECT_TRUE(s.glassTexture->mipmap());
    EXPECT_FALSE(s.glassTexture->isReadable());
    EXPECT_FALSE(s.glassTexture->linear());
}

TEST_F(PlayerState, LoadImageWithoutPicturesAddsNothing) {
    GlobalData::LoadImage("bus5");
    EXPECT_TRUE(GlobalData::customSkins.empty());
}

TEST_F(PlayerState, LoadImageReloadsOnlyThePicturesStillStored) {
    engine::PlayerPrefs::SetString("btp_bus2", WritePicture("body1", 4, 4, engine::Color(1, 0, 0)));
    engine::PlayerPrefs::SetString("gtp_bus2", WritePicture("glass1", 4, 4, engine::Color(0, 1, 0)));
    GlobalData::LoadImage("bus2");
    ASSERT_EQ(GlobalData::customSkins.size(), 1u);
    auto glassBefore = GlobalData::customSkins[0].glassTexture;
    ASSERT_NE(glassBefore, nullptr);

    engine::PlayerPrefs::SetString("btp_bus2", WritePicture("body2", 8, 2, engine::Color(1, 1, 0)));
    engine::PlayerPrefs::DeleteKey("gtp_bus2");
    GlobalData::LoadImage("bus2");

    ASSERT_EQ(GlobalData::customSkins.size(), 1u);
    EXPECT_EQ(GlobalData::customSkins[0].bodyTexture->width(), 8);
    EXPECT_EQ(GlobalData::customSkins[0].glassTexture, glassBefore);
}

TEST_F(PlayerState, LoadImageLimitsTheLongestSideAndSkipsVanishedPictures) {
    engine::PlayerPrefs::SetString("btp_bus3", WritePicture("wide", 4096, 8, engine::Color(1, 1, 1)));
    engine::PlayerPrefs::SetString("gtp_bus3", dataDir + "/deleted-from-gallery.png");
    GlobalData::LoadImage("bus3");
    ASSERT_EQ(GlobalData::customSkins.size(), 1u);
    ASSERT_NE(GlobalData::customSkins[0].bodyTexture, nullptr);
    EXPECT_EQ(GlobalData::customSkins[0].bodyTexture->width(), 2048);
    EXPECT_EQ(GlobalData::customSkins[0].glassTexture, nullptr);
}

TEST_F(PlayerState, UpdateBusCustomSkinsVisitsNormalThenPremiumBuses) {
    Global::AddBus({"bus2", "", ""});
    Global::AddBus({"bus1", "", ""});
    Global::AddPremiumBus({"prem1P", "", ""});
    for (const char* id : {"prem1P", "bus1", "bus2"})
        engine::PlayerPrefs::SetString(std::string("btp_") + id, WritePicture(id, 2, 2, engine::Color(1, 0, 1)));
    GlobalData::UpdateBusCustomSkins();
    ASSERT_EQ(GlobalData::customSkins.size(), 3u);
    EXPECT_EQ(GlobalData::customSkins[0].cutsomSkinBusId, "bus2");
    EXPECT_EQ(GlobalData::customSkins[1].cutsomSkinBusId, "bus1");
    EXPECT_EQ(GlobalData::customSkins[2].cutsomSkinBusId, "prem1P");
}

TEST(PlayerEnums, NamesAndValues) {
    struct Case {
        game::GameMode mode;
        int value;
        const char* name;
    };
    for (const Case& c : {Case{game::GameMode::Career, 0, "Career"}, Case{game::GameMode::FreeRoaming, 1, "FreeRoaming"},
                          Case{game::GameMode::Multiplayer, 2, "Multiplayer"}, Case{game::GameMode::Mission, 3, "Mission"},
                          Case{game::GameMode::Other, 4, "Other"}}) {
        EXPECT_EQ(static_cast<int>(c.mode), c.value);
        EXPECT_EQ(game::ToString(c.mode), c.name);
    }
    EXPECT_EQ(game::ToString(game::WeatherMode::Automatic), "Automatic");
    EXPECT_EQ(static_cast<int>(game::WeatherMode::Rain), 2);
}

}  // namespace
