// The crane repair in a route scene: placing the crane beside the bus, its hook and arm, the
// lift of an overturned bus with the joysticks, and what the player gets back when the crane
// finds no ground.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/CanvasGroup.h"
#include "game/driving/CraneController.h"
#include "game/driving/CraneHead.h"
#include "game/driving/CraneRapairingSystem.h"
#include "game/driving/GameUIController.h"
#include "game/driving/InfoView.h"
#include "game/driving/ScenePartLoader.h"
#include "game/headless/InputScript.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleCamera.h"
#include "scenes/InputCommands.h"
#include "tests/scenes/drive_fixture.h"

using namespace engine;
using namespace game;

namespace {

class Crane : public citybus::test::DriveTest {
protected:
    void SetUp() override {
        DriveTest::SetUp();
        scenes::RegisterInputCommands();
    }
    void Begin() {
        PlayerPrefs::SetString("bs", "bus1");
        Select(0, 0);
        SceneManager::LoadScene(GlobalData::SELECTED_MOTHER_SCENE_NAME);
        ASSERT_TRUE(MainLoop::RunUntil([] { return vehicle::VehicleManager::activePlayerVehicle() != nullptr; }, 30));
        MainLoop::RunFor(1.0);
        gc = GameController::instance.get();
        ASSERT_NE(gc, nullptr);
        ASSERT_TRUE(gc->craneController);
        controller = gc->craneController.get();
        crane = controller->crane.get();
        bus = vehicle::VehicleManager::activePlayerVehicle();
    }
    // Stands the bus at `at` (turned by `euler`), at rest.
    void PutBus(Vector3 at, Vector3 euler = {}) {
        bus->transform()->set_position(at);
        bus->transform()->set_rotation(Quaternion::Euler(euler));
        bus->Rigid()->set_velocity(Vector3());
        bus->Rigid()->set_angularVelocity(Vector3());
        MainLoop::RunFor(1.5);
    }
    bool Play(const std::string& script) {
        std::ostringstream out;
        InputScript s(out);
        s.Load(script);
        bool ok = s.Run();
        transcript += out.str();
        return ok;
    }
    std::string Message() const {
        return InfoView::instance && InfoView::instance->infoText ? InfoView::instance->infoText->text : "";
    }
    Button* Attach() const { return gc->gameUIController->attachToBusBtn.get(); }

    GameController* gc = nullptr;
    CraneController* controller = nullptr;
    CraneRapairingSystem* crane = nullptr;
    vehicle::Vehicle* bus = nullptr;
    std::string transcript;
};

// The terminal's ground is 60 m wide: 25 m right of its middle, 9 m further right is nothing; the
// crane stands 9 m to the left and swings right to the bus.
const Vector3 kNearTheEdge(25.f, 1.f, 60.f);

TEST_F(Crane, TheCraneStandsAtTheFirstProbeWithGroundAndTheBusStaysStopped) {
    Begin();
    PutBus(kNearTheEdge);
    const Vector3 at = bus->transform()->position();
    controller->CraneBtn();  // no ad object in this scene: the ad pays at once
    EXPECT_TRUE(gc->isRepairRunning);
    EXPECT_TRUE(crane->canControl);
    EXPECT_TRUE(crane->gameObject()->activeSelf());
    EXPECT_NEAR(crane->transform()->position().x, at.x - crane->offSetRange, 0.01f);
    EXPECT_NEAR(crane->transform()->position().z, at.z, 0.01f);
    EXPECT_NEAR(crane->transform()->position().y, 0.f, 0.05f) << "on the ground";
    EXPECT_EQ(vehicle::VehicleManager::activePlayerCamera()->cameraMode, vehicle::VehicleCamera::CameraMode::FIXED);
    EXPECT_FALSE(bus->engineRunning());
    EXPECT_FALSE(bus->canControl);
    EXPECT_TRUE(controller->cranePanelUI->activeSelf());
    EXPECT_EQ(gc->busControllerUI->alpha, 0.f);
    EXPECT_FALSE(gc->gameUIController->sceneLoadingPanel->activeSelf());
    MainLoop::RunFor(2.0);
    EXPECT_LT(bus->Rigid()->velocity().magnitude(), 0.5f);
}

TEST_F(Crane, WithNoGroundInReachThePlayerGetsTheFeeAndTheDrivingScreenBack) {
    Begin();
    // Held high over the terminal: every probe looks 5 m down into the air.
    bus->Rigid()->isKinematic = true;
    PutBus({0.f, 40.f, 60.f});
    Global::coins = 500;
    gc->gameUIController->craneServiceBtn->onClick.Invoke();
    controller->UseCraneCoin();
    EXPECT_EQ(Global::coins, 500.f) << "the fee came back";
    EXPECT_FALSE(gc->isRepairRunning);
    EXPECT_FALSE(crane->gameObject()->activeSelf());
    EXPECT_FALSE(controller->cranePanelUI->activeSelf());
    EXPECT_EQ(gc->busControllerUI->alpha, 1.f);
    EXPECT_TRUE(gc->busControllerUI->interactable);
    EXPECT_TRUE(bus->canControl);
    EXPECT_TRUE(bus->engineRunning());
    EXPECT_EQ(Message(), CraneController::kNoGround);
    // Nothing is left locked: the next repair can be bought.
    bus->Rigid()->isKinematic = false;
    PutBus(kNearTheEdge);
    controller->UseCraneCoin();
    EXPECT_TRUE(gc->isRepairRunning);
    EXPECT_EQ(Global::coins, 400.f);
}

// A bus is more than one collider: the hook feels it arrive with the first and leave with the last.
TEST_F(Crane, TheHookTouchesABusOfSeveralCollidersOnceAndLetsGoOnce) {
    Begin();
    GameObject* bumper = GameObject::Create("Bumper", bus->transform());
    bumper->layer = 8;
    bumper->tag = "BusBody";
    bumper->AddComponent<BoxCollider>()->size = {2.4f, 0.8f, 0.6f};
    bumper->transform()->set_localPosition({0.f, 0.6f, 6.f});
    PutBus(kNearTheEdge);
    controller->CraneBtn();
    ASSERT_TRUE(gc->isRepairRunning);
    CraneHead* head = crane->craneHead.get();
    EXPECT_FALSE(head->collidedWithBus);
    EXPECT_FALSE(Attach()->interactable);
    // Swung round to the bus (the crane stands on its left) and lowered onto it.
    ASSERT_TRUE(Play("stick GameUI/CranePanel/Swing 1 0 1.25\nstick GameUI/CranePanel/Arm 0 -1 0.3\nwait 0.2\n"))
        << transcript;
    Vector3 hook = crane->Connector->position();
    EXPECT_NEAR(hook.x, bus->transform()->position().x, 1.5f) << transcript;
    EXPECT_TRUE(head->collidedWithBus);
    EXPECT_TRUE(Attach()->interactable);
    EXPECT_NEAR(crane->craneFrontSide->localPosition().z, 0.f, 1e-4f) << "against the bus it stops at 0";
    ASSERT_TRUE(Play("stick GameUI/CranePanel/Arm 0 1 1\nwait 0.2\n")) << transcript;
    EXPECT_NEAR(crane->craneFrontSide->localPosition().z, crane->handOffSetMaxLimit, 1e-4f);
    EXPECT_FALSE(head->collidedWithBus);
    EXPECT_FALSE(Attach()->interactable);
    // Clear of the bus the arm goes down to its own limit.
    ASSERT_TRUE(Play("stick GameUI/CranePanel/Swing -1 0 1.25\nstick GameUI/CranePanel/Arm 0 -1 1\n")) << transcript;
    EXPECT_NEAR(crane->craneFrontSide->localPosition().z, crane->handOffSetMinLimit, 1e-4f);
    EXPECT_FALSE(head->collidedWithBus);
}

TEST_F(Crane, AnOverturnedBusIsLiftedStraightenedAndPutBackOnItsWheels) {
    Begin();
    PutBus(kNearTheEdge, {0.f, 0.f, 90.f});
    ASSERT_GT(std::fabs(bus->transform()->up().y), -1.f);
    ASSERT_LT(bus->transform()->up().y, 0.3f) << "the bus lies on its side";
    const auto cameraBefore = vehicle::VehicleManager::activePlayerCamera()->cameraMode;
    ASSERT_TRUE(Play("tap GameUI/ServicesButton\n"
                     "tap GameUI/ServicesPanel/Crane\n"
                     "tap GameUI/Popups/CranePopup/WatchAd\n"
                     "stick GameUI/CranePanel/Swing 1 0 1.25\n"
                     "stick GameUI/CranePanel/Arm 0 -1 0.3\n"
                     "tap GameUI/CranePanel/Attach\n"
                     "wait 1.5\n"))
        << transcript;
    EXPECT_TRUE(crane->busIsUnderCrane);
    EXPECT_TRUE(bus->Rigid()->isKinematic);
    // Attach again while it hangs: nothing changes.
    crane->AttachedToCrane();
    EXPECT_EQ(bus->transform()->parent(), crane->Connector.get());
    ASSERT_TRUE(Play("stick GameUI/CranePanel/Arm 0 1 0.5\n"
                     "tap GameUI/CranePanel/Straighten\n"
                     "stick GameUI/CranePanel/TurnBus 1 0 0.5\n"
                     "stick GameUI/CranePanel/Arm 0 -1 0.5\n"))
        << transcript;
    EXPECT_GT(bus->transform()->up().y, 0.99f) << "level on the hook";
    ASSERT_TRUE(Play("tap GameUI/CranePanel/EndRepair\nwait 3\n")) << transcript;
    EXPECT_FALSE(crane->busIsUnderCrane);
    EXPECT_EQ(bus->transform()->parent(), nullptr);
    EXPECT_FALSE(bus->Rigid()->isKinematic);
    EXPECT_GT(bus->transform()->up().y, 0.95f) << "on its wheels";
    EXPECT_TRUE(bus->canControl);
    EXPECT_TRUE(bus->engineRunning());
    EXPECT_FALSE(gc->isRepairRunning);
    EXPECT_FALSE(crane->gameObject()->activeSelf());
    EXPECT_FALSE(controller->cranePanelUI->activeSelf());
    EXPECT_EQ(gc->busControllerUI->alpha, 1.f);
    EXPECT_EQ(vehicle::VehicleManager::activePlayerCamera()->cameraMode, cameraBefore);
    EXPECT_EQ(crane->craneFrontSide->localPosition(), crane->initFrontHandPos);
    // And it drives off.
    ASSERT_TRUE(Play("hold GameUI/DrivingControls/Gas 3\n")) << transcript;
    EXPECT_GT(bus->speed(), 5.f) << transcript;
}

TEST_F(Crane, StraighteningWithoutABusOnTheHookOnlyLogs) {
    Begin();
    PutBus(kNearTheEdge, {0.f, 0.f, 90.f});
    const Quaternion before = bus->transform()->rotation();
    controller->CraneBtn();
    controller->ResetBusRotBtn();
    EXPECT_EQ(bus->transform()->rotation(), before);
}

// The crane holds the sub-scene the bus hung out of; once the bus is back on the road, a volume
// it no longer stands in lets its sub-scene go.
TEST_F(Crane, AVolumeTheBusWasSwungOutOfLetsItsSubSceneGoAfterTheRepair) {
    Begin();
    const std::string second = GlobalData::SELECTED_MOTHER_SCENE_NAME == "ArdenmoorToBrynhollow"
                                   ? CatalogLoader::Terminals()->terminals[0].availableRoutes[0].subScenesNames.at(1)
                                   : "";
    ASSERT_FALSE(second.empty());
    // A small volume of that sub-scene round the bus.
    GameObject* volume = GameObject::Create(second);
    volume->transform()->set_position(kNearTheEdge);
    auto* box = volume->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {4.f, 8.f, 4.f};
    auto* part = volume->AddComponent<ScenePartLoader>();
    PutBus(kNearTheEdge);
    ASSERT_TRUE(MainLoop::RunUntil([&] { return part->isLoaded; }, 10));
    controller->CraneBtn();
    ASSERT_TRUE(Play("stick GameUI/CranePanel/Swing 1 0 1.25\n"
                     "stick GameUI/CranePanel/Arm 0 -1 0.3\n"
                     "tap GameUI/CranePanel/Attach\n"
                     "wait 1.5\n"
                     "stick GameUI/CranePanel/Arm 0 1 0.3\n"
                     "stick GameUI/CranePanel/Swing -1 0 1\n"
                     "wait 0.5\n"))
        << transcript;
    EXPECT_GT(std::fabs(bus->transform()->position().x - kNearTheEdge.x), 4.f) << "out of the volume";
    EXPECT_TRUE(part->isLoaded) << "held while the crane holds the bus";
    ASSERT_TRUE(Play("stick GameUI/CranePanel/Arm 0 -1 0.3\ntap GameUI/CranePanel/EndRepair\nwait 2\n")) << transcript;
    EXPECT_FALSE(part->isLoaded);
    EXPECT_EQ(GlobalData::CURRENT_SUBSCENE, second);
}

}  // namespace
