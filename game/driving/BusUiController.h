#pragma once
// The cockpit dashboard: six sliding switches (door, side door, air conditioning, fan, wipers,
// camera style), the temperature, fan-speed and transparency steppers, and the cab buttons; the
// camera-view switch that moves the GPS screen into the cab; the high beam and the horn; and the
// start button that starts the engine after the spawn.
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
class VehicleSceneManager;
}

namespace game {

class BusController;
class BusSystem;

class BusUiController : public engine::MonoBehaviour {
public:
    engine::Ref<engine::RectTransform> doorRectTransform;
    engine::Color doorActiveColor = engine::Color(0.2f, 0.8f, 0.3f, 1.f);
    engine::Ref<engine::Image> doorBG;
    // Also reached by the passenger handler: the same toggle drives boarding and alighting.
    engine::Ref<engine::Toggle> doorToggle;
    engine::Ref<engine::Text> DoorStatus;
    engine::Vector2 doorHandlePosition;
    engine::Color doorDefaultColor;

    engine::Ref<engine::RectTransform> SDoorRectTransform;
    engine::Color SDoorActiveColor = engine::Color(0.2f, 0.8f, 0.3f, 1.f);
    engine::Ref<engine::Image> SDoorBG;
    engine::Ref<engine::Toggle> SDooerToggle;
    engine::Ref<engine::Text> SDoorStatus;
    engine::Vector2 SDoorHandlePosition;
    engine::Color SDdoorDefaultColor;

    engine::Ref<engine::RectTransform> acRectTransform;
    engine::Color acActiveColor = engine::Color(0.2f, 0.8f, 0.3f, 1.f);
    engine::Ref<engine::Image> acBG;
    engine::Ref<engine::Toggle> acToggle;
    engine::Ref<engine::Text> acStatus;
    engine::Ref<engine::Text> acTempStatus;
    std::vector<engine::Ref<engine::Button>> buttons;
    engine::Vector2 acHandlePosition;
    engine::Color acDefaultColor;
    int ac = 22;

    engine::Ref<engine::RectTransform> fanRectTransform;
    engine::Color fanActiveColor = engine::Color(0.2f, 0.8f, 0.3f, 1.f);
    engine::Ref<engine::Image> fanBG;
    engine::Ref<engine::Toggle> fanToggle;
    engine::Ref<engine::Text> fanStatus;
    engine::Ref<engine::Text> fanTempStatus;
    std::vector<engine::Ref<engine::Button>> fButtons;
    engine::Vector2 fanHandlePosition;
    engine::Color fanDefaultColor;
    int fan = 3;

    engine::Ref<engine::RectTransform> wpRectTransform;
    engine::Color wpActiveColor = engine::Color(0.2f, 0.8f, 0.3f, 1.f);
    engine::Ref<engine::Image> wpBG;
    engine::Ref<engine::Toggle> wpToggle;
    engine::Ref<engine::Text> wpStatus;
    engine::Vector2 wpHandlePosition;
    engine::Color wpDefaultColor;

    engine::Ref<engine::CanvasGroup> canvasGroup;
    engine::Ref<engine::Text> uiStatus;
    float ui = 1.f;

    engine::Ref<engine::RectTransform> fpsRectTransform;
    engine::Color fpsActiveColor = engine::Color(0.2f, 0.8f, 0.3f, 1.f);
    engine::Ref<engine::Image> fpsBG;
    engine::Ref<engine::Toggle> fpsToggle;
    engine::Ref<engine::Text> fpsStatus;
    engine::Vector2 fpsHandlePosition;
    engine::Color fpsDefaultColor;

    engine::Ref<vehicle::VehicleSceneManager> sceneManager;
    engine::Ref<engine::RectTransform> TabUI, DashboardUI;
    engine::Delegate<bool> OnFanSwitchPress, OnACSwitchPress;

    void Start() override { SetupSwitches(); }
    // Safe to run again (the tutorial does): each toggle keeps one listener of its own.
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
    struct Switch {
        engine::Ref<engine::RectTransform>& handle;
        engine::Color& activeColor;
        engine::Ref<engine::Image>& background;
        engine::Ref<engine::Toggle>& toggle;
        engine::Ref<engine::Text>& status;
        engine::Vector2& handlePosition;
        engine::Color& defaultColor;
    };
    Switch Door() { return {doorRectTransform, doorActiveColor, doorBG, doorToggle, DoorStatus, doorHandlePosition, doorDefaultColor}; }
    Switch SideDoor() {
        return {SDoorRectTransform, SDoorActiveColor, SDoorBG, SDooerToggle, SDoorStatus, SDoorHandlePosition, SDdoorDefaultColor};
    }
    Switch Ac() { return {acRectTransform, acActiveColor, acBG, acToggle, acStatus, acHandlePosition, acDefaultColor}; }
    Switch Fan() { return {fanRectTransform, fanActiveColor, fanBG, fanToggle, fanStatus, fanHandlePosition, fanDefaultColor}; }
    Switch Wiper() { return {wpRectTransform, wpActiveColor, wpBG, wpToggle, wpStatus, wpHandlePosition, wpDefaultColor}; }
    Switch Fps() { return {fpsRectTransform, fpsActiveColor, fpsBG, fpsToggle, fpsStatus, fpsHandlePosition, fpsDefaultColor}; }
    void Slide(const Switch& s, bool on, const char* onText, const char* offText, bool tweenText);
    BusController* ActiveBus() const;
    BusSystem* ActiveBusSystem() const;
};

// The camera-view switch, the high beam and the horn of the driving screen. On the object that
// also carries the dashboard whose tab panel it slides.
class UiController : public engine::MonoBehaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> DisableObjectsForFPS;
    engine::Ref<engine::RectTransform> gpsSystemUI;
    engine::Ref<engine::RectTransform> mainParentUI;

    // Called before the camera changes mode: leaving third person means going into the cab.
    void CheckCamera();
    void NoFps(bool On);
    void GpsTransfer(bool fps);
    void Beem(bool On);
    void Horn(bool On);
};

class InGameMenuController : public engine::MonoBehaviour {
public:
    engine::Ref<vehicle::Vehicle> targetedVehicle;
    // Before a road zone has reported the bus there is nothing to start.
    void StartTheBus();
};

// A road zone that reports the bus to the start button.
class StartZone : public engine::MonoBehaviour {
public:
    void OnTriggerEnter(engine::Collider* other) override;
};

}  // namespace game
