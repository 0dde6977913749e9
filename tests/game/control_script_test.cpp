#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "engine/core/Time.h"
#include "engine/ui/UI.h"
#include "game/headless/ControlScriptCommands.h"
#include "game/headless/InputScript.h"
#include "game/headless/StickScriptCommands.h"
#include "packages/vehicle/Joystick.h"
#include "packages/vehicle/MobileControls.h"
#include "packages/vehicle/SteeringWheel.h"
#include "packages/vehicle/TouchButton.h"
#include "packages/vehicle/VehicleDouble.h"
#include "packages/vehicle/VehicleManager.h"
#include "tests/support/EngineTest.h"

using namespace engine;
using game::InputScript;
using game::ScriptError;

namespace {

// The driving canvas of a route scene: gas pedal and steering wheel, and a bus that goes as
// fast as the gas is pressed.
class ControlScript : public citybus::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        game::RegisterControlScriptCommands();
        InputScript::widgetLimitSeconds = 0.2;
        GameObject::Create("Events")->AddComponent<EventSystem>();
        GameObject* canvas = GameObject::Create("Controls");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        controls = canvas->AddComponent<vehicle::MobileControls>();
        controls->gasButton = Widget<vehicle::TouchButton>("Gas", canvas, {700, -300});
        controls->steeringWheel = Widget<vehicle::SteeringWheel>("Wheel", canvas, {-700, -300});
        controls->steeringWheel->steerAngleMaximum = 360;
        bus = Instantiate([](GameObject& g) { g.AddComponent<vehicle::VehicleDouble>(); })
                  ->GetComponent<vehicle::VehicleDouble>();
        bus->followInputs = true;
        bus->maximumSpeed = 36.f;  // 10 m/s with the gas held
    }
    void TearDown() override {
        InputScript::widgetLimitSeconds = InputScript::kDefaultLimitSeconds;
        EngineTest::TearDown();
    }

    template <class T>
    static T* Widget(const char* name, GameObject* parent, Vector2 at) {
        GameObject* go = GameObject::Create(name, parent->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->set_sizeDelta({200, 200});
        rt->set_anchoredPosition(at);
        go->AddComponent<Image>();  // what a finger lands on
        return go->AddComponent<T>();
    }

    bool Play(const std::string& text) {
        InputScript script(out);
        script.Load(text);
        return script.Run();
    }

    std::ostringstream out;
    vehicle::MobileControls* controls = nullptr;
    vehicle::VehicleDouble* bus = nullptr;
};

TEST_F(ControlScript, HoldingTheGasDrivesTheBusForThatLong) {
    ASSERT_TRUE(Play("hold Controls/Gas 2\nwait 1\n")) << out.str();
    EXPECT_NEAR(bus->transform()->position().z, 20.f, 0.5f) << "2 s at 10 m/s, then it stands";
    EXPECT_FALSE(controls->gasButton->pressing()) << "the finger is lifted at the end";
    EXPECT_FALSE(Play("hold Controls/Nowhere 1\n"));
    EXPECT_NE(out.str().find("no shown object at Controls/Nowhere"), std::string::npos) << out.str();
}

// A notice over the whole screen: no command that holds a finger on a control reaches through
// it, each names what stands in front, and none presses what lies under it.
TEST_F(ControlScript, NoFingerReachesAControlUnderANotice) {
    game::RegisterStickScriptCommands();
    auto* stick = Widget<vehicle::Joystick>("Stick", controls->gameObject(), {0, -300});
    GameObject* popups = GameObject::Create("Popups");
    popups->AddComponent<RectTransform>();
    popups->AddComponent<Canvas>()->sortingOrder = 10;
    GameObject* notice = GameObject::Create("Notice", popups->transform());
    notice->AddComponent<RectTransform>()->FillParent();
    notice->AddComponent<Image>();
    for (const char* line : {"hold Controls/Gas 1\n", "swipe Controls/Gas 50\n", "stick Controls/Stick 1 0 1\n"}) {
        SCOPED_TRACE(line);
        out.str("");
        EXPECT_FALSE(Play(line));
        EXPECT_NE(out.str().find("covered by Popups/Notice"), std::string::npos) << out.str();
        EXPECT_FALSE(controls->gasButton->pressing());
        EXPECT_FALSE(stick->held());
    }
    notice->SetActive(false);
    out.str("");
    EXPECT_TRUE(Play("stick Controls/Stick 1 0 0.5\nhold Controls/Gas 0.5\n")) << out.str();
}

TEST_F(ControlScript, TiltAndWheelSteerInTheirModes) {
    vehicle::VehicleManager::SetMobileController(vehicle::MobileController::Gyro);
    ASSERT_TRUE(Play("tilt -0.25\nwait 0.1\n")) << out.str();
    EXPECT_NEAR(controls->inputs().steer, -0.5f, 1e-4f) << "tilt times the default sensitivity of 2";

    vehicle::VehicleManager::SetMobileController(vehicle::MobileController::SteeringWheel);
    struct Probe : MonoBehaviour {
        vehicle::MobileControls* controls = nullptr;
        float most = 0.f;
        void LateUpdate() override { most = std::max(most, controls->inputs().steer); }
    };
    auto* probe = GameObject::Create("probe")->AddComponent<Probe>();
    probe->controls = controls;
    ASSERT_TRUE(Play("wait 0.1\nwheel 90 0.5\nwait 1\n")) << out.str();
    EXPECT_NEAR(probe->most, 0.25f, 0.01f) << "a quarter turn of a 360 degree wheel, held";
    EXPECT_EQ(controls->inputs().steer, 0.f) << "let go, it springs back";
}

TEST_F(ControlScript, BadArgumentsAreRefusedBeforeAnythingRuns) {
    for (const char* bad : {"tilt 2", "tilt left", "hold Controls/Gas", "hold Controls/Gas -1", "wheel 90", "wheel x 1"})
        EXPECT_THROW(Play(bad), ScriptError) << bad;
    Object::Destroy(controls->gameObject());
    MainLoop::Step();
    EXPECT_FALSE(Play("tilt 0.5\n"));
    EXPECT_NE(out.str().find("no driving controls are shown"), std::string::npos);
}

}  // namespace
