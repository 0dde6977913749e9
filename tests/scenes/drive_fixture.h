#pragma once
// A route scene started the way the menu hands over to a drive, for the career-drive tests.
#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "engine/ui/EventSystem.h"
#include "game/driving/GameController.h"
#include "game/driving/GameSaveLoad.h"
#include "game/driving/TimeScaleOwner.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "packages/vehicle/VehicleManager.h"
#include "scenes/RouteTraffic.h"
#include "scenes/StartupScene.h"
#include "tests/game/player_support.h"
#include "tests/support/EngineTest.h"
#include "tests/support/RouteChoice.h"

namespace citybus::test {

class DriveTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ResetPlayerState();
        vehicle::VehicleManager::Reset();
        game::TimeScaleOwner::ReleaseAll();
        game::GameController::abortSecondsBeforeMenu = 3.f;
        scenes::routeTrafficRuns = false;  // the drives here are timed on an empty road
        scenes::RegisterScenes();
        engine::SceneManager::RegisterScene("Menu", [](engine::Scene) { engine::GameObject::Create("MenuRoot"); });
        game::Global::ownedBuses = {game::OwnBus{"bus1", "", "-a"}, game::OwnBus{"bus5", "", "-b"}};
        KeepEventSystem();
    }
    // The start-up scene's event system, kept across loads, takes the player's taps.
    static void KeepEventSystem() {
        engine::GameObject* events = engine::GameObject::Create("EventSystem");
        events->AddComponent<engine::EventSystem>();
        engine::Object::DontDestroyOnLoad(events);
    }
    void TearDown() override {
        scenes::routeTrafficRuns = true;
        game::TimeScaleOwner::ReleaseAll();
        vehicle::VehicleManager::Reset();
        EngineTest::TearDown();
        ResetPlayerState();
    }

    static const game::Route& Select(int terminal, int route) { return ChooseRoute(terminal, route); }

    static std::vector<std::string> LoadedScenes() {
        std::vector<std::string> out;
        for (int i = 0; i < engine::SceneManager::sceneCount(); ++i)
            out.push_back(engine::SceneManager::GetSceneAt(i).name());
        return out;
    }
};

}  // namespace citybus::test
