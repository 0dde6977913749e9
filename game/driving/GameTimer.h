#pragma once
// The ride clock; while it runs the bus gets dirtier a little every 15 s.
#include "engine/Engine.h"

namespace game {

class GameTimer : public engine::MonoBehaviour {
public:
    bool isGameRuning = false;
    float timeSinceRideStarted = 0.f;
    float t = 0.f;

    static constexpr float kDirtTickSeconds = 15.f;
    static constexpr float kDirtPerTick = 0.005f;

    void Start() override;
    void Update() override;

    void StartGameTimer() { isGameRuning = true; }
    void PauseGameTimer() { isGameRuning = false; }
    float StopGameTimer() {
        isGameRuning = false;
        return timeSinceRideStarted;
    }
    float GetTimeSinceRideStarted() const { return timeSinceRideStarted; }
    void SetTime(float value) { timeSinceRideStarted = value; }
};

}  // namespace game
