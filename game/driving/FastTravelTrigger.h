#pragma once
// The shortcut between the linked terminals: a career bus driving into the volume is carried into
// another route's mother scene with its fuel, ride time, over-speed time and passengers.
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace game {

class FastTravelTrigger : public engine::MonoBehaviour {
public:
    std::string motherSceneName;
    std::string subSceneName;
    engine::Vector3 spawnPos;
    engine::Vector3 spawnRot;  // Euler degrees
    std::vector<engine::Ref<engine::GameObject>> thingsToDisable;
    int busLayer = 8;
    bool useTrigger = true;

    struct Link {
        const char* terminalId;
        const char* routeId;
        int terminal, route;
    };
    // The shortcut's fixed links: all land on the hub terminal's routes.
    static constexpr Link kLinks[] = {
        {"qel", "xup", 6, 2},
        {"vom", "xup", 6, 2},
        {"xup", "vom", 6, 1},
        {"xup", "qel", 6, 0},
    };
    static const Link* LinkFor(const std::string& terminalId, const std::string& routeId);

    void Awake() override;
    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void ChangeScene();

private:
    void HideThings();
    bool changing_ = false;
};

}  // namespace game
