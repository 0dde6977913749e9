/*
 * Presses, drags and tilts the on-screen driving controls and checks the inputs that reach the
 * player's vehicle. A pointer event changes the control it lands on; on the next main loop step
 * the panel reads the controls of the current mode, combines them into one set of inputs and hands
 * that to the manager's active vehicle. Tests therefore step the loop between touching a control
 * and reading the panel. The mode and the sensitivities are static settings of the manager, so a
 * test that depends on them sets them first.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "packages/vehicle/Joystick.h"
#include "packages/vehicle/MobileControls.h"
#include "packages/vehicle/SteeringWheel.h"
#include "packages/vehicle/TouchButton.h"
#include "packages/vehicle/VehicleDouble.h"
#include "tests/packages/vehicle_fixture.h"

using namespace engine;
using vehicle::MobileController;
using vehicle::MobileControls;
using vehicle::VehicleManager;

namespace {

// A controls panel on a canvas as a scene would set it up: each control a rectangle of its own.
class VehicleControls : public citybus::test::VehicleTest {
protected:
    void SetUp() override {
        VehicleTest::SetUp();
        // Pointer events are sent through the current event system, so one must exist before a
        // test touches a control.
        GameObject::Create("events")->AddComponent<EventSystem>();
        GameObject* canvas = GameObject::Create("controls canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        panel = canvas->AddComponent<MobileControls>();
        panel->gasButton = Control<vehicle::TouchButton>("gas", canvas, {300, -200});
        panel->brakeButton = Control<vehicle::TouchButton>("brake", canvas, {150, -200});
        panel->leftButton = Control<vehicle::TouchButton>("left", canvas, {-400, -200});
        panel->rightButton = Control<vehicle::TouchButton>("right", canvas, {-250, -200});
        // Only the steering buttons ramp up and down with the sensitivity; the pedals are left
        // without it and go straight to 1.
        panel->leftButton->useButtonSensitivity = panel->rightButton->useButtonSensitivity = true;
        panel->steeringWheel = Control<vehicle::SteeringWheel>("wheel", canvas, {-300, -150}, 200);
        panel->joystick = Control<vehicle::Joystick>("stick", canvas, {0, -150}, 200);
        // The double becomes the player's vehicle by being created, which is how the panel finds
        // it without being given a pointer.
        bus = Instantiate([](GameObject& g) { g.AddComponent<vehicle::VehicleDouble>(); })
                  ->GetComponent<vehicle::VehicleDouble>();
    }

    // Builds the rectangle first and adds the control last, so whatever the control reads of its
    // size and place on creation is already final. The returned pointer belongs to the game
    // object.
    template <class T>
    static T* Control(const char* name, GameObject* parent, Vector2 at, float size = 100) {
        GameObject* go = GameObject::Create(name, parent->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->set_sizeDelta({size, size});
        rt->set_anchoredPosition(at);
        return go->AddComponent<T>();
    }

    // Where a control's centre is on the 1920 x 1080 screen.
    static Vector2 Centre(Vector2 anchored) { return {960 + anchored.x, 540 + anchored.y}; }

    static EventSystem* Events() { return EventSystem::current(); }

    // Both pointers belong to objects in the world and end with it, so they must not be used after
    // a main loop reset.
    MobileControls* panel = nullptr;
    vehicle::VehicleDouble* bus = nullptr;
};

TEST_F(VehicleControls, PedalsAndSteeringButtonsAsAFingerPressesThem) {
    VehicleManager::SetMobileController(0);
    // Steering moves by 3 a second: 6 frames at 60 a second give 0.3, and full lock takes 20
    // frames.
    VehicleManager::UIButtonSensitivity = 3.f;
    Events()->PointerDown(panel->gasButton->gameObject(), Centre({300, -200}));
    Events()->PointerDown(panel->rightButton->gameObject(), Centre({-250, -200}));
    MainLoop::Step(6);  // 0.1 s
    EXPECT_EQ(panel->inputs().throttle, 1.f) << "a pedal is down at once";
    EXPECT_NEAR(panel->inputs().steer, 0.3f, 0.02f) << "steering climbs at the button sensitivity";
    EXPECT_EQ(bus->inputs, panel->inputs()) << "handed to the player's vehicle";
    // Three times what full lock needs, so reading exactly 1 also shows that the climb stops
    // there.
    MainLoop::Step(60);
    EXPECT_EQ(panel->inputs().steer, 1.f);
    Events()->PointerUp(panel->rightButton->gameObject(), Centre({-250, -200}));
    Events()->PointerUp(panel->gasButton->gameObject(), Centre({300, -200}));
    // 12 frames are 0.2 s, which takes 0.6 off the full 1 and leaves 0.4.
    MainLoop::Step(12);
    EXPECT_NEAR(panel->inputs().steer, 0.4f, 0.02f) << "and falls back at the same rate";
    EXPECT_EQ(panel->inputs().throttle, 0.f);
    EXPECT_TRUE(panel->leftButton->gameObject()->activeSelf());
    EXPECT_FALSE(panel->steeringWheel->gameObject()->activeSelf()) << "only the mode's steering control shows";
}

TEST_F(VehicleControls, EachModeSteersFromItsOwnControl) {
    struct Row {
        int mode;
        float expected;
    };
    // The same hands in every mode: right button held, tilt of 0.3, wheel turned a quarter round.
    for (Row r : {Row{0, 1.f}, Row{1, 0.6f}, Row{2, 0.25f}}) {
        SCOPED_TRACE(r.mode);
        VehicleManager::SetMobileController(r.mode);
        // The tilt is multiplied by this: 0.3 x 2 gives the 0.6 expected in mode 1.
        VehicleManager::gyroSensitivity = 2.f;
        panel->steeringWheel->steerAngleMaximum = 360;
        panel->steeringWheel->Init();
        MainLoop::Step();  // the mode's controls show
        // Held in every mode on purpose. A mode that listened to the buttons by mistake would read
        // 1 instead of its own value.
        panel->rightButton->Press();
        panel->tilt = 0.3f;
        Vector2 c = Centre({-300, -150});
        if (r.mode == 2) {
            // Grabbed at the top and dragged to the right-hand side, the wheel turns 90 of its 360
            // degrees, which gives 0.25.
            Events()->PointerDown(panel->steeringWheel->gameObject(), c + Vector2{0, 80});
            Events()->Drag(panel->steeringWheel->gameObject(), c + Vector2{80, 0});  // clockwise: right
        }
        MainLoop::Step(60);
        EXPECT_NEAR(panel->inputs().steer, r.expected, 1e-3f);
        panel->rightButton->Release();
        if (r.mode == 2) Events()->PointerUp(panel->steeringWheel->gameObject(), c + Vector2{80, 0});
        panel->tilt = 0.f;
        // Letting go does not straighten the steering at once; the second leaves time for the way
        // back to exactly 0.
        MainLoop::Step(60);
        EXPECT_EQ(panel->inputs().steer, 0.f) << "hands off: straight again";
    }
    // The loop ended in mode 2, so merely keeping the old mode would fail as well.
    VehicleManager::SetMobileController(7);
    EXPECT_EQ(VehicleManager::mobileController, MobileController::TouchScreen) << "an unknown stored mode";
}

TEST_F(VehicleControls, ANewRunStartsWithTheDefaultSettingsAndNoVehicle) {
    VehicleManager::SetMobileController(MobileController::SteeringWheel);
    // Each setting is moved off its default first, otherwise a reset that did nothing would pass.
    VehicleManager::gyroSensitivity = 3.5f;
    VehicleManager::UIButtonSensitivity = 9.f;
    ASSERT_EQ(VehicleManager::activePlayerVehicle(), bus);
    MainLoop::Reset();
    EXPECT_EQ(VehicleManager::mobileController, MobileController::TouchScreen);
    EXPECT_EQ(VehicleManager::gyroSensitivity, 2.f);
    EXPECT_EQ(VehicleManager::UIButtonSensitivity, 3.f);
    EXPECT_EQ(VehicleManager::activePlayerVehicle(), nullptr);
}

TEST_F(VehicleControls, WheelTurnsNoFurtherThanItsMaximum) {
    vehicle::SteeringWheel* w = panel->steeringWheel;
    w->steerAngleMaximum = 90;
    w->Init();
    // Grabbed so that the last check means something: Init has to let go of a wheel that was
    // really held.
    w->Grab();
    w->Turn(500.f);
    EXPECT_EQ(w->angle(), 90.f);
    EXPECT_EQ(w->input(), 1.f);
    // From 90 this would lead to -910, and it stops at -90, an input of -1.
    w->Turn(-1000.f);
    EXPECT_EQ(w->input(), -1.f);
    w->Init();
    EXPECT_EQ(w->angle(), 0.f);
    EXPECT_FALSE(w->held()) << "a new spawn starts with the wheel let go";
}

TEST_F(VehicleControls, JoystickFollowsTheFingerWithinItsRange) {
    VehicleManager::SetMobileController(0);
    vehicle::Joystick* j = panel->joystick;
    // With a range of 100, a finger 50 to the right of the centre reads 0.5.
    j->handleRange = 100.f;
    Vector2 c = Centre({0, -150});
    Events()->PointerDown(j->gameObject(), c + Vector2{50, 0});
    // Read without a step in between, since the event itself updates the stick; only the panel
    // needs a frame to pick it up.
    EXPECT_NEAR(j->inputHorizontal(), 0.5f, 1e-4f);
    Events()->Drag(j->gameObject(), c + Vector2{0, 300});
    EXPECT_NEAR(j->inputVertical(), 1.f, 1e-4f) << "clamped to the range";
    EXPECT_NEAR(j->inputHorizontal(), 0.f, 1e-4f);
    MainLoop::Step();
    EXPECT_EQ(panel->inputs().throttle, 1.f) << "pushed up: gas";
    // This offset is exactly 100 long, so it is not clamped and reads -0.6 and -0.8. The panel
    // turns the negative vertical part into 0.8 of brake.
    Events()->Drag(j->gameObject(), c + Vector2{-60, -80});
    MainLoop::Step();
    EXPECT_NEAR(panel->inputs().steer, -0.6f, 1e-3f);
    EXPECT_NEAR(panel->inputs().brake, 0.8f, 1e-3f) << "pulled down: brake";
    Events()->PointerUp(j->gameObject(), c);
    EXPECT_EQ(j->inputHorizontal(), 0.f);
    EXPECT_FALSE(j->held());
}

TEST_F(VehicleControls, LockedBusIgnoresTheControls) {
    VehicleManager::SetMobileController(0);
    bus->followInputs = true;
    bus->maximumSpeed = 36.f;
    bus->canControl = false;
    panel->gasButton->Press();
    MainLoop::frameDelta = 0.02f;
    MainLoop::Step(50);
    EXPECT_EQ(bus->transform()->position().z, 0.f);
    // The gas button is still down; the lock shows in the applied inputs, not in the control.
    EXPECT_EQ(bus->appliedInputs().throttle, 0.f);
    bus->canControl = true;
    // The gas is still held, so unlocking alone sets the bus moving: one second at 36, which is 10
    // m/s, covers 10 m.
    MainLoop::Step(50);
    EXPECT_NEAR(bus->transform()->position().z, 10.f, 0.3f);
}

}  // namespace
