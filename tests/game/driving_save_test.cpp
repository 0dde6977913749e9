// The ride save: its file format, what counts as a save, and deleting it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/FileUtil.h"
#include "engine/ui/Button.h"
#include "game/driving/GameSaveLoad.h"
#include "game/driving/SceneLoader.h"
#include "game/menu/GameSaveLoadHelper.h"
#include "game/menu/MenuController.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "game/player/catalog/CatalogLoader.h"
#include "tests/game/player_support.h"

using namespace game;

namespace {

class RideSave : public citybus::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        citybus::test::ResetPlayerState();
        Global::ownedBuses = {OwnBus{"bus1", "", "-a"}};
        save = engine::GameObject::Create("GameSaveLoad")->AddComponent<GameSaveLoad>();
        engine::MainLoop::Step();
    }
    void TearDown() override {
        EngineTest::TearDown();
        citybus::test::ResetPlayerState();
    }
    // A ride on the first route of the first terminal, as the catalogue has it.
    static GameSaveLoad::SaveDataInGame Valid() {
        auto catalogue = CatalogLoader::Terminals();
        const auto& t = catalogue->terminals.front();
        const auto& r = t.availableRoutes.front();
        GameSaveLoad::SaveDataInGame d;
        d.SELECTED_TERMINAL_NAME = t.terminalName;
        d.SELECTED_ROUTE_NAME = r.routeName;
        d.SELECTED_TERMINAL_ID = t.terminalId;
        d.SELECTED_ROUTE_ID = r.routeId;
        d.DISTANCE_BTW_TERMINAL_ROUTE = r.distance;
        d.PLAY_TIME = r.travelTime;
        d.DEFAULT_SUBSCENE = r.subScenesNames[0];
        d.SELECTED_MOTHER_SCENE_NAME = r.motherSceneName;
        d.CURRENT_SUBSCENE = r.subScenesNames[0];
        d.ADITIONAL_SUBSCENE = r.subScenesNames[1];
        d.busPosY = 11.f;
        d.busRotY = 270.f;
        d.busFuel = 41.3f;
        d.busID = "bus1";
        d.timeSinceRideStarted = 100.f;
        d.inPassengerMission = true;
        d.overSpeedDuration = 5;
        return d;
    }
    static void Write(const std::string& text) { ASSERT_TRUE(engine::WriteFileAtomic(GameSaveLoad::SavePath(), text)); }
    GameSaveLoad* save = nullptr;
};

TEST_F(RideSave, FieldsInTheirOrderWithShortestFloats) {
    auto d = Valid();
    d.BUSACCELERATION = 0.1f;
    std::string json = GameSaveLoad::ToJson(d);
    const char* keys[] = {"SELECTED_TERMINAL", "SELECTED_ROUTE", "SELECTED_TERMINAL_NAME", "SELECTED_ROUTE_NAME",
                          "SELECTED_TERMINAL_ID", "SELECTED_ROUTE_ID", "DISTANCE_BTW_TERMINAL_ROUTE", "PLAY_TIME",
                          "DEFAULT_SUBSCENE", "SELECTED_MOTHER_SCENE_NAME", "CURRENT_SUBSCENE", "ADITIONAL_SUBSCENE",
                          "SPAWN_POINT_INDEX", "BUSACCELERATION", "BUSTOTALRUN", "currentWeatherMode",
                          "GAME_MODE_TYPE", "busPosX", "busPosY", "busPosZ", "busRotX", "busRotY", "busRotZ",
                          "busFuel", "busID", "timeSinceRideStarted", "inPassengerMission", "overSpeedDuration"};
    size_t at = 0;
    for (const char* k : keys) {
        size_t found = json.find(std::string("\"") + k + "\":", at);
        ASSERT_NE(found, std::string::npos) << k << " in order in " << json;
        at = found + 1;
    }
    auto parsed = engine::Json::parse(json);
    EXPECT_EQ(parsed.size(), 28u);
    EXPECT_NE(json.find("\"BUSACCELERATION\":0.1,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"busFuel\":41.3,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"inPassengerMission\":true"), std::string::npos);
    auto back = GameSaveLoad::FromJson(json);
    EXPECT_EQ(back.busFuel, 41.3f);
    EXPECT_EQ(back.BUSACCELERATION, 0.1f);
    EXPECT_EQ(back.ADITIONAL_SUBSCENE, d.ADITIONAL_SUBSCENE);
}

TEST_F(RideSave, AFileThatDoesNotDescribeARideOfThisGameIsNoSave) {
    auto base = Valid();
    struct Case {
        const char* why;
        std::function<void(GameSaveLoad::SaveDataInGame&)> spoil;
    };
    for (const Case& c : std::vector<Case>{
             {"terminal past the catalogue", [](auto& d) { d.SELECTED_TERMINAL = 99; }},
             {"negative route", [](auto& d) { d.SELECTED_ROUTE = -1; }},
             {"another route's mother scene", [](auto& d) { d.SELECTED_MOTHER_SCENE_NAME = "Elsewhere"; }},
             {"a sub-scene not on the route", [](auto& d) { d.CURRENT_SUBSCENE = "../../etc"; }},
             {"a bus not owned", [](auto& d) { d.busID = "bus6"; }},
         }) {
        auto d = base;
        c.spoil(d);
        Write(GameSaveLoad::ToJson(d));
        EXPECT_FALSE(save->LoadFromJson()) << c.why;
        EXPECT_FALSE(save->HasSavedData) << c.why;
    }
    for (const char* text : {"", "not json", "[]", "{\"SELECTED_TERMINAL\":0}",
                             "{\"SELECTED_TERMINAL\":\"zero\"}"}) {
        Write(text);
        EXPECT_FALSE(save->LoadFromJson()) << text;
    }
    Write(GameSaveLoad::ToJson(base));
    EXPECT_TRUE(save->LoadFromJson());
    EXPECT_TRUE(save->HasSavedData);
    EXPECT_EQ(save->busPos.y, 11.f);
}

// The menu's saved-ride buttons, wired by the helper, on a menu hub with its loader.
TEST_F(RideSave, TheMenuChecksContinuesThroughItsLoaderAndCancels) {
    using namespace engine;
    std::string loadedScene;
    SceneManager::RegisterScene(Valid().SELECTED_MOTHER_SCENE_NAME, [&](Scene s) { loadedScene = s.name(); });
    GameObject* hubGo = GameObject::Create("MenuCanvas");
    auto* hub = hubGo->AddComponent<MenuController>();
    hub->sceneLoader = hubGo->AddComponent<SceneLoader>();
    hub->sceneLoadingPanel = GameObject::Create("LoadingPanel", hubGo->transform());
    hub->sceneLoadingPanel->SetActive(false);
    auto* helper = hubGo->AddComponent<GameSaveLoadHelper>();
    helper->continueGamePopup = GameObject::Create("ContinuePopup", hubGo->transform());
    helper->continueGamePopup->SetActive(false);
    auto button = [&](const char* name) { return GameObject::Create(name, hubGo->transform())->AddComponent<Button>(); };
    helper->savedGameDataCheckBtn = button("SavedRide");
    helper->gameContinueBtn = button("Continue");
    helper->cancelBtn = button("Cancel");
    hub->gameSaveLoadHelper = helper;
    MainLoop::Step();

    ASSERT_TRUE(helper->savedGameDataCheckBtn->Click());
    EXPECT_FALSE(helper->continueGamePopup->activeSelf()) << "no saved ride: no popup";

    Write(GameSaveLoad::ToJson(Valid()));
    ASSERT_TRUE(helper->savedGameDataCheckBtn->Click());
    EXPECT_TRUE(helper->continueGamePopup->activeSelf());
    ASSERT_TRUE(helper->cancelBtn->Click());
    EXPECT_FALSE(std::filesystem::exists(GameSaveLoad::SavePath()));
    EXPECT_FALSE(save->HasSavedData);
    EXPECT_EQ(GlobalData::PLAY_TIME, 0);
    EXPECT_FALSE(save->LoadFromJson());

    Write(GameSaveLoad::ToJson(Valid()));
    ASSERT_TRUE(helper->savedGameDataCheckBtn->Click());
    ASSERT_TRUE(helper->gameContinueBtn->Click());
    EXPECT_TRUE(GlobalData::loadingInProgress);
    EXPECT_EQ(GlobalData::ADITIONAL_SUBSCENE, Valid().ADITIONAL_SUBSCENE);
    EXPECT_EQ(GlobalData::PLAY_TIME, Valid().PLAY_TIME);
    EXPECT_EQ(GlobalData::SELECTED_MOTHER_SCENE_NAME, Valid().SELECTED_MOTHER_SCENE_NAME);
    EXPECT_TRUE(hub->sceneLoadingPanel->activeSelf()) << "the menu's loading panel while the ride loads";
    EXPECT_TRUE(MainLoop::RunUntil([&] { return !loadedScene.empty(); }, 5));
    EXPECT_EQ(loadedScene, Valid().SELECTED_MOTHER_SCENE_NAME);
    EXPECT_TRUE(save->HasSavedData) << "the ride is continued, not dropped";
}

}  // namespace
