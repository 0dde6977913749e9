#include "game/driving/SpeedChecker.h"

#include "engine/core/NumberFormat.h"
#include "game/driving/GameController.h"
#include "game/driving/GameSaveLoad.h"
#include "packages/vehicle/VehicleManager.h"
#include "packages/vehicle/Vehicle.h"

namespace game {

using namespace engine;

void SpeedChecker::Start() {
    if (speedText) baseTextColor = speedText->color;
    int travelTime = 0;
    if (auto* gc = GameController::instance.get())
        if (const Route* r = gc->SelectedRoute()) travelTime = r->travelTime;
    maximumOverSpeedDriveTimeLimit = static_cast<float>(travelTime * 25) / 100.f;
    carController = vehicle::VehicleManager::activePlayerVehicle();
    bool saved = GameSaveLoad::self && GameSaveLoad::self->HasSavedData && GameSaveLoad::self->LoadedData;
    overSpeedDriveTime = saved ? GameSaveLoad::self->LoadedData->overSpeedDuration : 0;
}

float SpeedChecker::CurrentSpeed() const {
    auto* v = carController.get();
    return v ? v->speed() : 0.f;
}

void SpeedChecker::FixedUpdate() {
    float speed = CurrentSpeed();
    if (speedText) speedText->text = NumberFormat::Format(speed, "0");
    if (speed > static_cast<float>(maximumSpeedLimit) && !blinkingStarted) {
        blinkingStarted = true;
        blinking = StartCoroutine(Count());
    } else if (speed <= static_cast<float>(maximumSpeedLimit) && blinkingStarted) {
        StopAllBlinkingCoroutine();
    }
}

Routine SpeedChecker::Count() {
    if (speedText) speedText->color = warningTextColor;
    while (blinkingStarted) {
        overSpeedDriveTime += 1;
        co_await WaitForSeconds(1.f);
    }
}

void SpeedChecker::StopAllBlinkingCoroutine() {
    StopCoroutine(blinking);
    if (speedText) speedText->color = baseTextColor;
    blinkingStarted = false;
}

void SpeedChecker::OnDisable() { StopAllBlinkingCoroutine(); }

}  // namespace game
