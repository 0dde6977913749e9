#include "game/driving/WashingMachine.h"

#include "engine/physics/Collider.h"
#include "game/driving/BusController.h"
#include "packages/tween/Tweens.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleManager.h"

namespace game {

using namespace engine;

void WashingMachine::Start() {
    if (col) col->set_enabled(false);
}

bool WashingMachine::running() const { return col && col->enabled(); }

void WashingMachine::StartMachine(bool isSpecialWash) {
    dirtRemoveValue = isSpecialWash ? 1.0f : 0.3f;
    tween::Tween::Ptr* handles[] = {&rotateTweener1, &rotateTweener2};
    for (size_t i = 0; i < 2 && i < foamObject.size(); ++i) {
        auto& handle = *handles[i];
        if (handle) handle->Kill();
        if (!foamObject[i]) continue;
        handle = tween::Tweens::LocalRotate(foamObject[i]->transform(), Vector3(0.f, 360.f, 0.f), brushSpeed,
                                            tween::RotateMode::LocalAxisAdd);
        handle->SetEase(tween::Ease::Linear)->SetLoops(-1, tween::LoopType::Restart);
    }
    if (col) col->set_enabled(true);
    CancelInvoke("StopMatchine");
    Invoke("StopMatchine", machineOnDuration, [this] { StopMatchine(); });
}

void WashingMachine::OnTriggerEnter(Collider* other) {
    if (!other || other->layer() != kBusLayer || !running()) return;
    if (auto* v = vehicle::VehicleManager::activePlayerVehicle())
        if (auto* bus = v->GetComponent<BusController>()) bus->RemoveDirt(dirtRemoveValue);
    Bubbles(true);
    col->set_enabled(false);
}

void WashingMachine::StopMatchine() {
    if (col) col->set_enabled(false);
    for (auto* handle : {&rotateTweener1, &rotateTweener2}) {
        if (*handle) (*handle)->Kill();
        handle->reset();
    }
    Bubbles(false);
}

void WashingMachine::Bubbles(bool on) {
    for (auto& b : bubbleParticles)
        if (b) b->SetActive(on);
}

void WashingMachine::OnDestroy() {
    for (auto* handle : {&rotateTweener1, &rotateTweener2})
        if (*handle) (*handle)->Kill();
}

}  // namespace game
