// The route scene's edge cases: the loader's frames and texts, the first sub-scene for each
// mode and saved ride, the spawn by mode, streaming and its failures, the time-scale holds.
#include <gtest/gtest.h>

#include <map>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/driving/GameUIController.h"
#include "game/driving/PassengerHandler.h"
#include "game/driving/PlayerSpawner.h"
#include "game/driving/SceneLoader.h"
#include "game/driving/ScenePartLoader.h"
#include "game/driving/SettingsQIRO.h"
#include "game/driving/SpeedChecker.h"
#include "game/driving/TripDriver.h"
#include "packages/vehicle/Vehicle.h"
#include "tests/scenes/drive_fixture.h"

using namespace engine;
using namespace game;

namespace {

class DriveEdges : public citybus::test::DriveTest {};

TEST_F(DriveEdges, LoaderClimbsAQuarterAFrameAndServesOneRequest) {
    SceneManager::RegisterScene("Target", [](Scene) {});
    GlobalData::SELECTED_TERMINAL_NAME = "Ardenmoor Central";
    GameObject* go = GameObject::Create("loader");
    auto* loader = go->AddComponent<SceneLoader>();
    GameObject* panel = GameObject::Create("panel");
    panel->SetActive(false);
    auto* bar = GameObject::Create("bar")->AddComponent<Slider>();
    auto* text = GameObject::Create("text")->AddComponent<Text>();
    GameObject* panel2 = GameObject::Create("panel2");
    panel2->SetActive(false);
    loader->LoadAdditiveTargetedScene("Target", panel, bar, text);
    EXPECT_TRUE(panel->activeSelf());
    loader->LoadAdditiveTargetedScene("Target", panel2, bar, text);  // the loader has its request
    EXPECT_FALSE(panel2->activeSelf());
    std::vector<float> shown;
    for (int i = 0; i < 5; ++i) {
        MainLoop::Step();
        shown.push_back(bar->value());
    }
    EXPECT_EQ(shown, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.f, 1.f}));
    EXPECT_EQ(text->text, "Loading.....100%");
    MainLoop::Step(2);
    EXPECT_FALSE(panel->activeSelf()) << "hidden once the scene is in";
    EXPECT_EQ(LoadedScenes().back(), "Target");

    // The single-scene text names the terminal and truncates the percent.
    loader->UpdateSceneLoadProgress(0.999f, GlobalData::SELECTED_TERMINAL_NAME, bar, text);
    EXPECT_EQ(text->text, "Loading Ardenmoor Central.....99%");
    loader->UpdateSceneLoadProgress(0.5f, GlobalData::SELECTED_TERMINAL_NAME, nullptr, text);
    EXPECT_EQ(text->text, "Loading Ardenmoor Central.....99%") << "no bar, no change";
}

TEST_F(DriveEdges, AnUnknownSceneNeverHangsTheLoader) {
    auto* loader = GameObject::Create("loader")->AddComponent<SceneLoader>();
    std::string failed;
    bool ran = false;
    loader->LoadAdditiveTargetedScene("Nowhere", nullptr, nullptr, nullptr, [&] { ran = true; },
                                      [&](const std::string& n) { failed = n; });
    MainLoop::Step(3);
    EXPECT_EQ(failed, "Nowhere");
    EXPECT_FALSE(ran);
}

// The hub's choice of the first sub-scene, by mode and saved ride.
struct FirstCase {
    const char* name;
    GameMode mode;
    bool saved, fastTravel;
    int defaultIndex, currentIndex, additionalIndex;  // -1: empty
    std::vector<int> loadedInOrder;                   // sub-scene indices, in load order
    std::vector<std::string> texts;                   // loading texts seen, in order
};

TEST_F(DriveEdges, FirstSubSceneForEveryModeAndSavedRide) {
    const std::vector<FirstCase> cases = {
        {"career", GameMode::Career, false, false, 1, -1, -1, {0}, {}},
        {"career after fast travel", GameMode::Career, false, true, 1, -1, -1, {1}, {}},
        {"saved in the default one", GameMode::Career, true, false, 0, 0, 0, {0}, {}},
        {"saved with nothing current", GameMode::Career, true, false, 0, -1, 1, {0, 1}, {"Loading Additional Files"}},
        {"saved between two", GameMode::Career, true, false, 0, 1, 2, {1, 2, 0},
         {"Loading Additional Files", "Loading Saved Files", "Applying Saved Files"}},
        {"saved in another, alone", GameMode::Career, true, false, 0, 1, 1, {1, 0}, {"Loading Saved Files", "Applying Saved Files"}},
        {"saved in another beside the default", GameMode::Career, true, false, 0, 1, 0, {1, 0}, {"Loading Additional Files"}},
        {"free roaming without a default", GameMode::FreeRoaming, false, false, -1, -1, -1, {0}, {}},
        {"event with its default", GameMode::Other, false, false, 2, -1, -1, {2}, {}},
        {"race", GameMode::Multiplayer, false, false, 0, -1, -1, {}, {}},
    };
    for (const FirstCase& c : cases) {
        SCOPED_TRACE(c.name);
        MainLoop::Reset();
        vehicle::VehicleManager::Reset();
        scenes::RegisterScenes();
        const Route& r = Select(1, 1);  // Brynhollow -> Quellport: four sub-scenes
        auto name = [&](int i) { return i < 0 ? std::string() : r.subScenesNames[static_cast<size_t>(i)]; };
        GlobalData::GAME_MODE_TYPE = c.mode;
        GlobalData::fastTravel = c.fastTravel;
        GlobalData::DEFAULT_SUBSCENE = name(c.defaultIndex);
        GlobalData::CURRENT_SUBSCENE = name(c.currentIndex);
        GlobalData::ADITIONAL_SUBSCENE = name(c.additionalIndex);
        GlobalData::loadingInProgress = c.saved;
        auto* save = GameObject::Create("GameSaveLoad")->AddComponent<GameSaveLoad>();
        save->HasSavedData = c.saved;
        save->LoadedData = GameSaveLoad::SaveDataInGame{};
        std::vector<std::string> loaded, texts;
        bool clearedBeforeUnload = true;
        std::map<int, std::string> names;
        SceneManager::sceneLoaded.push_back([&](Scene s, LoadSceneMode) {
            loaded.push_back(s.name());
            names[s.handle()] = s.name();
        });
        SceneManager::sceneUnloaded.push_back([&](Scene s) {
            if (names[s.handle()] == GlobalData::DEFAULT_SUBSCENE && GlobalData::loadingInProgress)
                clearedBeforeUnload = false;
        });
        SceneManager::LoadScene(r.motherSceneName);
        MainLoop::RunUntil([&] {
            if (auto* gc = GameController::instance.get(); gc && gc->gameUIController && gc->gameUIController->loadingTxt) {
                const std::string& t = gc->gameUIController->loadingTxt->text;
                if (t.rfind("Loading.....", 0) != 0 && (texts.empty() || texts.back() != t)) texts.push_back(t);
            }
            return false;
        }, 4.0);
        std::vector<std::string> want = {r.motherSceneName};
        for (int i : c.loadedInOrder) want.push_back(name(i));
        EXPECT_EQ(loaded, want);
        EXPECT_EQ(texts, c.texts);
        if (c.mode == GameMode::Multiplayer)
            EXPECT_EQ(GlobalData::loadingInProgress, c.saved) << "a race leaves the flag alone";
        else
            EXPECT_FALSE(GlobalData::loadingInProgress);
        EXPECT_TRUE(clearedBeforeUnload) << "the spawner is released before the default one goes again";
        GlobalData::fastTravel = false;
        SceneManager::sceneLoaded.clear();
        SceneManager::sceneUnloaded.clear();
    }
}

TEST_F(DriveEdges, AnUnknownSubSceneEndsTheRideWithAMessageAndLetsTheGameRun) {
    const Route& r = Select(0, 0);
    GlobalData::loadingInProgress = true;
    auto* save = GameObject::Create("GameSaveLoad")->AddComponent<GameSaveLoad>();
    save->HasSavedData = true;
    save->LoadedData = GameSaveLoad::SaveDataInGame{};
    GlobalData::DEFAULT_SUBSCENE = r.subScenesNames[0];
    GlobalData::CURRENT_SUBSCENE = "NoSuchPart";
    SceneManager::LoadScene(r.motherSceneName);
    MainLoop::RunFor(1.0);
    auto* gc = GameController::instance.get();
    ASSERT_NE(gc, nullptr);
    EXPECT_TRUE(gc->rideAborted());
    EXPECT_FALSE(GlobalData::loadingInProgress);
    EXPECT_EQ(Time::timeScale, 1.f);
    EXPECT_NE(gc->gameUIController->loadingTxt->text.find("Could not load NoSuchPart"), std::string::npos);
    EXPECT_TRUE(MainLoop::RunUntil([] { return SceneManager::GetActiveScene().name() == "Menu"; }, 5.0));
}

TEST_F(DriveEdges, StreamingVolumesLoadOnceOnlyForTheBusAndKeepCountPerVehicle) {
    const Route& r = Select(0, 0);
    SceneManager::LoadScene(r.motherSceneName);
    MainLoop::RunFor(1.0);
    auto volumes = FindObjectsOfType<ScenePartLoader>(true);
    ScenePartLoader* second = nullptr;
    for (auto* v : volumes)
        if (v->gameObject()->name == r.subScenesNames[1]) second = v;
    ASSERT_NE(second, nullptr);
    ASSERT_FALSE(second->isLoaded);

    // A traffic car (another layer) streams nothing.
    GameObject* car = GameObject::Create("car");
    car->transform()->set_position(second->transform()->position());
    car->AddComponent<Rigidbody>()->isKinematic = true;
    car->AddComponent<BoxCollider>();
    MainLoop::Step(3);
    EXPECT_FALSE(second->loadInFlight());
    EXPECT_FALSE(second->isLoaded);

    // A two-collider bus: its first collider in starts one load, freezing the game until it is in.
    GameObject* bus = GameObject::Create("bus");
    bus->layer = 8;
    bus->transform()->set_position(second->transform()->position());
    bus->AddComponent<Rigidbody>()->isKinematic = true;
    for (float z : {-3.f, 3.f}) {
        GameObject* part = GameObject::Create("part", bus->transform());
        part->layer = 8;
        part->transform()->set_localPosition({0, 0, z});
        part->AddComponent<BoxCollider>();
    }
    std::vector<std::string> loaded;
    SceneManager::sceneLoaded.push_back([&](Scene s, LoadSceneMode) { loaded.push_back(s.name()); });
    MainLoop::Step();
    EXPECT_TRUE(second->loadInFlight());
    EXPECT_EQ(Time::timeScale, 0.f);
    EXPECT_EQ(GlobalData::ADITIONAL_SUBSCENE, "") << "not named before it is there";
    second->LoadScene();  // the bus comes back while the load is in flight
    MainLoop::Step(6);
    EXPECT_EQ(loaded, std::vector<std::string>{r.subScenesNames[1]});
    EXPECT_TRUE(second->isLoaded);
    EXPECT_EQ(Time::timeScale, 1.f);
    EXPECT_EQ(GlobalData::ADITIONAL_SUBSCENE, r.subScenesNames[1]);

    // Leaving during a crane repair keeps it; the last collider out after that unloads it.
    GameController::instance->isRepairRunning = true;
    bus->transform()->set_position({5000, 0, -5000});
    MainLoop::Step(3);
    EXPECT_TRUE(second->isLoaded);
    EXPECT_EQ(GlobalData::CURRENT_SUBSCENE, "");
    GameController::instance->isRepairRunning = false;
    bus->transform()->set_position(second->transform()->position());
    MainLoop::Step(3);
    bus->transform()->set_position({5000, 0, -5000});
    MainLoop::Step(3);
    EXPECT_FALSE(second->isLoaded);
    EXPECT_EQ(GlobalData::CURRENT_SUBSCENE, r.subScenesNames[1]);
}

TEST_F(DriveEdges, AStreamEndingDuringAPauseLeavesTheGamePaused) {
    TimeScaleOwner::Hold(TimeScaleOwner::kPause);
    TimeScaleOwner::Hold(TimeScaleOwner::kStreaming);
    TimeScaleOwner::Release(TimeScaleOwner::kStreaming);
    EXPECT_EQ(Time::timeScale, 0.f);
    TimeScaleOwner::Release(TimeScaleOwner::kStreaming);  // a release without a hold changes nothing
    EXPECT_EQ(Time::timeScale, 0.f);
    TimeScaleOwner::Release(TimeScaleOwner::kPause);
    EXPECT_EQ(Time::timeScale, 1.f);
}

TEST_F(DriveEdges, BarricadesAndBlockersFollowTheSelectedRoute) {
    struct Case {
        GameMode mode;
        bool barricadeStays;
    };
    for (const Case& c : {Case{GameMode::Career, false}, Case{GameMode::Other, false}, Case{GameMode::FreeRoaming, true},
                          Case{GameMode::Mission, true}}) {
        MainLoop::Reset();
        scenes::RegisterScenes();
        const Route& r = Select(0, 0);
        GlobalData::GAME_MODE_TYPE = c.mode;
        SceneManager::LoadScene(r.motherSceneName);
        MainLoop::Step(2);
        GameObject* barricade = nullptr;
        for (auto* b : FindObjectsOfType<Barricade>(true))
            if (b->gameObject()->name == r.subScenesNames[1]) barricade = b->gameObject();
        ASSERT_NE(barricade, nullptr);
        EXPECT_EQ(barricade->activeSelf(), c.barricadeStays) << ToString(c.mode);
        auto blockers = FindObjectsOfType<BlockerView>(true);
        ASSERT_FALSE(blockers.empty());
        EXPECT_FALSE(blockers.front()->gameObject()->activeSelf()) << "the route's own road is open";
    }
}

}  // namespace
