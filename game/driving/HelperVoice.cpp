#include "game/driving/HelperVoice.h"

#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "packages/traffic/TrafficSpawner.h"

namespace game {

using namespace engine;

void HelperVoice::OnTriggerEnter(Collider* other) {
    if (!other || isCoolingDown) return;
    int layer = other->gameObject()->layer;
    if (layer != traffic::TrafficSpawner::VehicleLayer && layer != LayerMask::NameToLayer("TrafficCar")) return;
    isCoolingDown = true;
    if (audioClip) {
        if (auto* source = carAudio.get()) source->PlayOneShot(audioClip);
        SetOthers(false);
    }
    Invoke("EndCooldown", triggerCooldown, [this] { EndCooldown(); });
}

void HelperVoice::EndCooldown() {
    isCoolingDown = false;
    SetOthers(true);
}

void HelperVoice::SetOthers(bool on) {
    if (GameObject* s = otherSensor1.get()) s->SetActive(on);
    if (GameObject* s = otherSensor2.get()) s->SetActive(on);
}

}  // namespace game
