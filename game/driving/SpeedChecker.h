#pragma once
// The speedometer and the count of seconds driven above the bus's speed limit. Disabled in the
// scene until the spawner enables it once the bus exists.
#include "engine/Engine.h"
#include "engine/ui/Text.h"

namespace vehicle {
class Vehicle;
}

namespace game {

class SpeedChecker : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Text> speedText;
    engine::Color warningTextColor = engine::Color(1.f, 0.f, 0.f, 1.f);
    int overSpeedDriveTime = 0;
    engine::Color baseTextColor;
    engine::Ref<vehicle::Vehicle> carController;
    float maximumOverSpeedDriveTimeLimit = 0.f;
    int maximumSpeedLimit = 0;
    engine::Coroutine blinking;
    bool blinkingStarted = false;

    void Start() override;
    void FixedUpdate() override;
    void OnDisable() override;

    bool IsSafeDrive() const { return maximumOverSpeedDriveTimeLimit >= static_cast<float>(overSpeedDriveTime); }
    int GetOverSpeedDuration() const { return overSpeedDriveTime; }
    void SetOverSpeedDuration(int value) { overSpeedDriveTime = value; }
    void StopAllBlinkingCoroutine();

    // The speed the checker reads each step; the bus's by default.
    float CurrentSpeed() const;

private:
    engine::Routine Count();
};

}  // namespace game
