#pragma once
// The cockpit dashboard: six sliding switches (door, side door, air conditioning, fan, wipers,
// camera style), the temperature, fan-speed and transparency steppers, and the cab buttons; and
// the start button that starts the engine after the spawn.
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/media/Delegate.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace vehicle {
class Vehicle;
}

namespace game {

struct DashboardSwitch {
    engine::Ref<engine::RectTransform> handle;
    engine::Color activeColor = engine::Color(0.2f, 0.8f, 0.3f, 1.f);
    engine::Ref<engine::Image> background;
    engine::Ref<engine::Toggle> toggle;
    engine::Ref<engine::Text> status;
    engine::Vector2 handlePosition;
    engine::Color defaultColor;
};

class BusUiController : public engine::MonoBehaviour {
public:
    DashboardSwitch door, sideDoor, acSwitch, fanSwitch, wiperSwitch, fpsSwitch;
    // The door's toggle, reached by the passenger handler.
    engine::Ref<engine::Toggle> doorToggle;
    engine::Ref<engine::Text> acTempStatus, fanTempStatus, uiStatus;
    std::vector<engine::Ref<engine::Button>> buttons, fButtons;
    int ac = 22;
    int fan = 3;
    float ui = 1.f;
    engine::Ref<engine::CanvasGroup> canvasGroup;
    engine::Ref<engine::RectTransform> TabUI, DashboardUI;
    engine::Delegate<bool> OnFanSwitchPress, OnACSwitchPress;

    void Start() override { SetupSwitches(); }
    void SetupSwitches();
    void OnSwitch(bool on);
    void OnSwitch2(bool on);
    void AcSwitch(bool on);
    void FanSwitch(bool on);
    void WiperSwitch(bool on);
    void FpsSwitch(bool on);
    void AcController(int number);
    void FanController(int number);
    void UiTransparent(float number);
    void DashUIMove(bool On);
    void TabUIMove(bool Off);

private:
    void Slide(DashboardSwitch& s, bool on, const char* onText, const char* offText, bool tweenText);
};

class InGameMenuController : public engine::MonoBehaviour {
public:
    engine::Ref<vehicle::Vehicle> targetedVehicle;
    // Before a road zone has reported the bus there is nothing to start.
    void StartTheBus();
};

// The road zone around the spawn that reports the bus to the start button.
class StartZone : public engine::MonoBehaviour {
public:
    void OnTriggerEnter(engine::Collider* other) override;
};

}  // namespace game
