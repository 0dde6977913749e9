#pragma once
// The game's thin layer over the minimap: binds it to the spawned bus, picks the route's
// destination marker and switches the route line on and off.
#include <vector>

#include "engine/Engine.h"
#include "packages/minimap/MinimapCamera.h"
#include "packages/minimap/MinimapItem.h"
#include "packages/minimap/MinimapRenderer.h"
#include "packages/minimap/MinimapRoute.h"

namespace game {

class MinimapManager : public engine::MonoBehaviour {
public:
    engine::Ref<minimap::MinimapRoute> routes;
    engine::Ref<engine::Transform> cam;  // the minimap turns with this (the player's camera)
    engine::Ref<minimap::MinimapRenderer> minimapRenderer;
    std::vector<engine::Ref<engine::Transform>> possiableDestinations;

    void Start() override { SetDestination(); }
    void Setup(minimap::MinimapCamera* minimapCamera, engine::Transform* bus);
    void Setup(minimap::MinimapCamera* minimapCamera, engine::Transform* bus, engine::Transform* destination);
    // The spawners hand over the bus alone: its template carries the minimap camera.
    void Setup(engine::Transform* bus);
    void Setup(engine::Transform* bus, engine::Transform* destination);
    void SetDestination();
    // Only in a race or while passengers ride.
    void ShowRoutes();
    void StopShowingRoutes();
    void Helper();
    void AddHighlightItem(minimap::MinimapItem* item);
    void RemoveHighlightItem(minimap::MinimapItem* item);

    bool routeShown() const { return routes && routes->isCalculating(); }
};

}  // namespace game
