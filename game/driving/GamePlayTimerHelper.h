#pragma once
// A stopwatch text started, stopped and reset by scene events; refreshed about once a second.
#include <string>

#include "engine/Engine.h"
#include "engine/ui/Text.h"

namespace game {

class GamePlayTimerHelper : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Text> timerText;
    float timer = 0.f;
    float t = 0.f;

    void Update() override;
    void StartTimer();
    // Logs the time and stops.
    void StopTimer();
    void ResetTimer();
    void UpdateText();

    // "mm:ss" of whole minutes and seconds, both rounded down.
    static std::string Format(float seconds);
};

// The stop volume of a mission: the bus that drives in stands still with its engine off.
class MissionStartAndFinishHandler : public engine::MonoBehaviour {
public:
    void OnTriggerEnter(engine::Collider* other) override;
    void ShowMissionFinishedUI() {}
};

}  // namespace game
