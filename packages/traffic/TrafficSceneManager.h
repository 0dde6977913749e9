#pragma once
// Runs a scene's traffic: once enabled with its spawner set, it makes the cars and starts them
// (unless the spawner has cars already), then steps the spawner on every physics step.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace traffic {

class TrafficSpawner;

class TrafficSceneManager : public engine::MonoBehaviour {
public:
    engine::Ref<TrafficSpawner> trafficSpawner;

    void Start() override;
    void FixedUpdate() override;

private:
    bool begun_ = false;
    void Begin();
};

}  // namespace traffic
