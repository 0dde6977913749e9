// The driving screen's hint line, the passengers' fan requests and the minimap of a career trip.
#include <gtest/gtest.h>

#include "engine/media/Camera.h"
#include "engine/media/RenderTexture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/UI.h"
#include "engine/ui/UITree.h"
#include "game/driving/BusUiController.h"
#include "game/driving/GameUIController.h"
#include "game/driving/InfoView.h"
#include "game/driving/MinimapManager.h"
#include "game/driving/PassengerFeedback.h"
#include "game/driving/PassengerHandler.h"
#include "game/driving/PlayerHint.h"
#include "game/driving/PlayerSpawner.h"
#include "game/driving/RouteWorld.h"
#include "game/driving/TabUI.h"
#include "game/driving/TripDriver.h"
#include "packages/minimap/RoadGraph.h"
#include "packages/vehicle/Autopilot.h"
#include "packages/vehicle/Vehicle.h"
#include "tests/scenes/drive_fixture.h"

using namespace engine;
using namespace game;

namespace {

class DriveHud : public citybus::test::DriveTest {
protected:
    GameController* Begin(int terminal, int route) {
        PlayerPrefs::SetString("bs", "bus1");
        Select(terminal, route);
        SceneManager::LoadScene(GlobalData::SELECTED_MOTHER_SCENE_NAME);
        EXPECT_TRUE(MainLoop::RunUntil([] { return vehicle::VehicleManager::activePlayerVehicle() != nullptr; }, 30));
        return GameController::instance.get();
    }
    // What the hint line shows; empty while its box is hidden.
    static std::string Hint() {
        GameObject* ui = GameObject::Find("GameUI");
        GameObject* box = ui ? FindChild(ui, "HintBox") : nullptr;
        if (!box || !box->activeInHierarchy()) return "";
        return FindChildComponent<Text>(ui, "HintBox/HintText")->text;
    }
    static std::string Bar() {
        GameObject* ui = GameObject::Find("GameUI");
        GameObject* bar = ui ? FindChild(ui, "MessageBar") : nullptr;
        if (!bar || !bar->activeInHierarchy()) return "";
        return FindChildComponent<Text>(ui, "MessageBar/InfoText")->text;
    }
    static void PutBus(Vector3 at) {
        auto* v = vehicle::VehicleManager::activePlayerVehicle();
        v->transform()->SetPositionAndRotation(at, Quaternion());
    }
};

TEST_F(DriveHud, TheHintLineLeadsFromTheEngineToBoardingOnItsOwnLine) {
    GameController* gc = Begin(1, 1);
    ASSERT_NE(gc, nullptr);
    MainLoop::RunFor(2.5);  // the player reads the first hint before pressing start
    TripDriver* driver = TripDriver::Attach();
    driver->pressMenuAtEnd = false;
    // Every text the line shows, in order, until the passengers are on board.
    std::vector<std::string> seen;
    ASSERT_TRUE(MainLoop::RunUntil([&] {
        std::string h = Hint();
        if (seen.empty() || seen.back() != h) seen.push_back(h);
        EXPECT_TRUE(h.empty() || Bar() != h) << "the hint is not the message bar's";
        auto* handler = gc->passengerHandler.get();
        return handler && handler->InMission() && !handler->processingPassengers && handler->allPassengers.size() == 6;
    }, 120));
    MainLoop::Step(2);
    seen.push_back(Hint());
    std::erase(seen, std::string());
    const std::vector<std::string> want = {"Start bus engine", "Goto pickup point", "Open door for passengers' to get in"};
    EXPECT_EQ(seen, want);
    auto* hint = gc->passengerHandler->currentBusStop->GetComponent<PlayerHint>();
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->hintShowingComplete);
    EXPECT_FALSE(hint->enabled()) << "done once the passengers are on board";
}

TEST_F(DriveHud, LeavingTheTerminalWithoutPassengersSendsThePlayerBack) {
    GameController* gc = Begin(1, 1);
    ASSERT_NE(gc, nullptr);
    MainLoop::RunFor(2.5);
    EXPECT_TRUE(gc->insideTerminal);
    EXPECT_EQ(Hint(), "Start bus engine");
    gc->gameUIController->busStartBtn->onClick.Invoke();
    EXPECT_EQ(Hint(), "Goto pickup point");
    gc->gameUIController->busStartBtn->onClick.Invoke();
    EXPECT_EQ(gc->gameUIController->busStartBtn->onClick.GetListenerCount(), 0) << "the hint's listener took itself off";

    auto world = RouteWorld::ForMotherScene(GlobalData::SELECTED_MOTHER_SCENE_NAME);
    PutBus(world->LanePoint(4, world->lanes.front().offset) + Vector3(0, 1, 0));
    MainLoop::RunFor(0.5);
    EXPECT_FALSE(gc->insideTerminal);
    EXPECT_EQ(Hint(), "go back to pickup point");
    MainLoop::RunFor(3.0);
    EXPECT_EQ(Hint(), "go back to pickup point");
    // Back into the zone before the 5 s are up: the hint stays until it is replaced.
    PutBus(world->spawn.position);
    MainLoop::RunFor(3.0);
    EXPECT_EQ(Hint(), "go back to pickup point");
    PutBus(world->LanePoint(4, world->lanes.front().offset) + Vector3(0, 1, 0));
    MainLoop::RunFor(5.5);
    EXPECT_EQ(Hint(), "") << "emptied 5 s after the last exit";
}

TEST_F(DriveHud, TheDestinationAsksForTheDoorAndATrafficCarChangesNoHint) {
    GameController* gc = Begin(1, 1);
    ASSERT_NE(gc, nullptr);
    const Route* route = gc->SelectedRoute();
    ASSERT_NE(route, nullptr);
    const std::string last = route->subScenesNames.back();
    SceneManager::LoadScene(last, LoadSceneMode::Additive);
    ASSERT_TRUE(MainLoop::RunUntil([&] { return SceneManager::GetSceneByName(last).isLoaded(); }, 10));
    MainLoop::RunFor(3.0);
    auto world = RouteWorld::ForMotherScene(GlobalData::SELECTED_MOTHER_SCENE_NAME);
    Vector3 stop = world->destinationStop.volume.center;
    std::string before = Hint();

    GameObject* car = GameObject::Create("Car");
    car->layer = 9;
    car->tag = "TrafficCars";
    car->AddComponent<BoxCollider>()->size = {2, 1.5f, 4};
    car->AddComponent<Rigidbody>()->isKinematic = true;
    car->transform()->set_position(stop);
    MainLoop::RunFor(0.5);
    EXPECT_EQ(Hint(), before) << "a traffic car in the stop";
    car->transform()->set_position(stop + Vector3(0, 0, 300));
    MainLoop::RunFor(0.5);
    EXPECT_EQ(Hint(), before) << "and leaving it";

    PutBus(Vector3(stop.x, 1.f, stop.z));
    MainLoop::RunFor(0.5);
    EXPECT_EQ(Hint(), "Open door for passengers' to get out");
    PutBus(Vector3(stop.x, 1.f, stop.z - 60.f));
    MainLoop::RunFor(0.5);
    EXPECT_EQ(Hint(), "") << "hidden once the bus leaves";
}

TEST_F(DriveHud, HintsStayHiddenOutsideCareerAndNameTheRouteInTheRandomRouteEvent) {
    struct Case {
        GameMode mode;
        std::string hint;
    };
    for (const Case& c : {Case{GameMode::FreeRoaming, ""}, Case{GameMode::Other, "Goto Quellport Harbour"}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        MainLoop::Reset();
        vehicle::VehicleManager::Reset();
        citybus::test::ResetPlayerState();
        scenes::RegisterScenes();
        SceneManager::RegisterScene("Menu", [](Scene) {});
        SpawnForwardCalls::otherEventBus = [] { return std::string("bus1"); };
        PlayerPrefs::SetString("bs", "bus1");
        Select(1, 1);
        GlobalData::GAME_MODE_TYPE = c.mode;
        SceneManager::LoadScene(GlobalData::SELECTED_MOTHER_SCENE_NAME);
        MainLoop::RunFor(4.0);
        EXPECT_EQ(Hint(), c.hint);
    }
}

TEST_F(DriveHud, RidingPassengersAskForTheFanAndRunOutOfPatience) {
    GameController* gc = Begin(1, 1);
    ASSERT_NE(gc, nullptr);
    auto* bus = vehicle::VehicleManager::activePlayerVehicle();
    auto* feedback = bus->GetComponent<PassengerFeedback>();
    ASSERT_NE(feedback, nullptr);
    feedback->fanOnDelay = {3, 4};
    feedback->fanOffDelay = {6, 7};
    feedback->passengerPatienceLimit = 4.f;
    MainLoop::RunFor(1.5);  // it listens from a second after it starts
    // Out on the road, where the message bar speaks; the fuel gauge's clearing passes aside.
    auto world = RouteWorld::ForMotherScene(GlobalData::SELECTED_MOTHER_SCENE_NAME);
    PutBus(world->LanePoint(4, world->lanes.front().offset) + Vector3(0, 1, 0));
    MainLoop::RunFor(0.5);
    ASSERT_FALSE(gc->insideTerminal);
    gc->tabUI->StopAllCoroutines();
    auto* handler = gc->passengerHandler.get();

    // Not riding: a request comes due and shows nothing.
    feedback->AskToTurnOnFan();
    EXPECT_EQ(Bar(), "");

    handler->SetInMission();
    handler->OnMissionStart.Invoke();
    MainLoop::RunFor(2.5);
    EXPECT_EQ(Bar(), "");
    MainLoop::RunFor(1.0);
    EXPECT_EQ(Bar(), "Turn On Fan") << "3 s after pickup with the fan off";
    EXPECT_NEAR(feedback->warnTime, 4.f, 1.01f);
    Debug::Clear();
    MainLoop::RunFor(5.0);
    EXPECT_TRUE(Debug::Contains("passengers ran out of patience"));

    // The fan switch answers: the next request is the other one, after its own delay, and a
    // second press cancels it.
    gc->busUiController->fanToggle->set_isOn(true);
    EXPECT_TRUE(feedback->isFanOn);
    MainLoop::RunFor(6.5);
    EXPECT_EQ(Bar(), "Turn OFF Fan");
    gc->busUiController->fanToggle->set_isOn(false);
    Debug::Clear();
    MainLoop::RunFor(2.0);
    EXPECT_FALSE(Debug::Contains("passengers ran out of patience")) << "the countdown stopped with the press";
    MainLoop::RunFor(1.5);
    EXPECT_EQ(Bar(), "Turn On Fan");
}

TEST_F(DriveHud, TheMinimapFollowsTheBusAndDrawsTheRouteOnlyWhilePassengersRide) {
    GameController* gc = Begin(1, 1);
    ASSERT_NE(gc, nullptr);
    MinimapManager* mm = gc->minimapManager.get();
    auto* bus = vehicle::VehicleManager::activePlayerVehicle();
    auto* cam = bus->GetComponentInChildren<minimap::MinimapCamera>(true);
    ASSERT_NE(cam, nullptr) << "the bus carries the minimap camera";
    MainLoop::Step(2);
    EXPECT_TRUE(cam->camera()->enabled());
    EXPECT_TRUE(mm->minimapRenderer->enabled());
    EXPECT_EQ(mm->minimapRenderer->texture(), cam->targetTexture());
    auto* view = FindChildComponent<RawImage>(GameObject::Find("GameUI"), "Minimap");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->texture, std::static_pointer_cast<Texture>(cam->targetTexture())) << "the HUD shows its picture";
    Vector3 above = cam->transform()->position(), at = bus->transform()->position();
    EXPECT_NEAR(above.x, at.x, 0.01f);
    EXPECT_NEAR(above.z, at.z, 0.01f);
    EXPECT_GT(above.y, at.y + 50.f);

    mm->ShowRoutes();
    EXPECT_FALSE(mm->routeShown()) << "no line before anyone boards";
    EXPECT_TRUE(mm->routes->route().empty());

    TripDriver* driver = TripDriver::Attach();
    driver->pressMenuAtEnd = false;
    ASSERT_TRUE(MainLoop::RunUntil([&] { return mm->routeShown(); }, 120));
    MainLoop::Step(2);
    const auto& line = mm->routes->route();
    ASSERT_GE(line.size(), 10u);
    auto world = RouteWorld::ForMotherScene(GlobalData::SELECTED_MOTHER_SCENE_NAME);
    Vector3 end = world->nodes.back();
    EXPECT_LT(Vector3::Distance(line.front(), bus->transform()->position()), 1.f) << "from the bus";
    EXPECT_LT(Vector3::Distance(line.back(), end), 1.f) << "to the destination marker";
    float straight = Vector3::Distance(Vector3(line.front().x, 0, line.front().z), end);
    float length = mm->routes->routeLength();
    EXPECT_GT(length, straight + 1.f) << "along the winding road, not as the crow flies";
    EXPECT_LT(length, world->roadMeters + 50.f);
    // Each road point of the line lies on a lane.
    for (size_t i = 2; i + 2 < line.size(); ++i) {
        float best = 1e9f;
        for (size_t n = 0; n < world->nodes.size(); ++n)
            for (const auto& lane : world->lanes)
                best = std::min(best, Vector3::Distance(line[i], world->LanePoint(n, lane.offset)));
        EXPECT_LT(best, 0.01f) << i;
    }
    GameObject* drawn = GameObject::Find("RouteLine");
    ASSERT_NE(drawn, nullptr) << "the line is drawn for the minimap camera";
    EXPECT_EQ(drawn->layer, 30);
    mm->StopShowingRoutes();
    EXPECT_TRUE(mm->routes->route().empty());
    EXPECT_EQ(GameObject::Find("RouteLine"), nullptr);
}

TEST_F(DriveHud, ARouteWithoutItsDestinationMarkerDrawsNoLine) {
    GameController* gc = Begin(1, 1);
    ASSERT_NE(gc, nullptr);
    MinimapManager* mm = gc->minimapManager.get();
    GlobalData::SELECTED_ROUTE_ID = "nowhere";
    mm->routes->destinationPoint = nullptr;
    mm->SetDestination();
    EXPECT_EQ(mm->routes->destinationPoint.get(), nullptr);
    gc->passengerHandler->SetInMission();
    mm->ShowRoutes();
    EXPECT_TRUE(mm->routeShown());
    EXPECT_TRUE(mm->routes->route().empty()) << "no end to draw to";
}

}  // namespace
