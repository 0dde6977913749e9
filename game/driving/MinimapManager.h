#pragma once
// The game's thin layer over the minimap: binds it to the spawned bus, picks the route's
// destination marker and switches the route line on and off.
#include <vector>

#include "engine/Engine.h"

namespace game {

class MinimapManager : public engine::MonoBehaviour {
public:
    std::vector<engine::Ref<engine::Transform>> possiableDestinations;
    engine::Ref<engine::Transform> cam;

    // The route between the bus and the destination, as the minimap draws it.
    engine::Ref<engine::Transform> startingPoint;
    engine::Ref<engine::Transform> destinationPoint;
    bool routeShown = false;
    bool following = false;

    void Start() override { SetDestination(); }
    void Setup(engine::Transform* bus);
    void Setup(engine::Transform* bus, engine::Transform* destination);
    void SetDestination();
    // Only in a race or while passengers ride.
    void ShowRoutes();
    void StopShowingRoutes();
    void Helper();
};

}  // namespace game
