#include "packages/minimap/MinimapRoute.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "packages/minimap/RoadGraph.h"

namespace minimap {

void MinimapRoute::StartCalculation() {
    calculating_ = true;
    Calculate();
}

void MinimapRoute::StopCalculation() {
    calculating_ = false;
    line_.clear();
}

float MinimapRoute::routeLength() const { return RoadGraph::Length(line_); }

void MinimapRoute::Calculate() {
    sinceLast_ = 0.f;
    ++calculations_;
    line_.clear();
    engine::Transform* from = startingPoint.get();
    engine::Transform* to = destinationPoint.get();
    if (!roadGraph || !from || !to) return;
    line_ = roadGraph->FindRoute(from->position(), to->position());
}

void MinimapRoute::Update() {
    if (!calculating_) return;
    sinceLast_ += engine::Time::deltaTime;
    if (sinceLast_ >= recalculateInterval) Calculate();
}

}  // namespace minimap
