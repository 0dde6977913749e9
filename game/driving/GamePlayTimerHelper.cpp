#include "game/driving/GamePlayTimerHelper.h"

#include <algorithm>
#include <cmath>

#include "engine/core/NumberFormat.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "packages/vehicle/Vehicle.h"

namespace game {

using namespace engine;

std::string GamePlayTimerHelper::Format(float seconds) {
    double whole = std::floor(std::max(seconds, 0.f));
    double minutes = std::floor(whole / 60.0);
    double rest = std::floor(whole - minutes * 60.0);
    return NumberFormat::Composite("{0:00}:{1:00}", minutes, rest);
}

void GamePlayTimerHelper::Update() {
    timer += Time::deltaTime;
    if (t < 0) {
        UpdateText();
        t = 1.f;
    } else {
        t -= Time::deltaTime;
    }
}

void GamePlayTimerHelper::StartTimer() { set_enabled(true); }

void GamePlayTimerHelper::StopTimer() {
    Debug::Log("Time: " + std::to_string(static_cast<long long>(std::nearbyint(timer))));
    set_enabled(false);
}

void GamePlayTimerHelper::ResetTimer() {
    timer = 0.f;
    UpdateText();
}

void GamePlayTimerHelper::UpdateText() {
    if (timerText) timerText->text = Format(timer);
}

void MissionStartAndFinishHandler::OnTriggerEnter(Collider* other) {
    if (other->gameObject()->tag != vehicle::Vehicle::BodyTag) return;
    auto* v = other->GetComponentInParent<vehicle::Vehicle>();
    if (!v) return;
    if (auto* rb = v->Rigid()) rb->set_velocity(Vector3());
    v->KillEngine();
}

}  // namespace game
