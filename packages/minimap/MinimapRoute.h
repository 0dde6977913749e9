#pragma once
// The minimap's route calculator: while it runs, it finds the drive from the starting point to
// the destination point on the road graph every `recalculateInterval` seconds (the bus moves)
// and the minimap shows the line. Without a graph, a start or a destination there is no line.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}

namespace minimap {

class RoadGraph;

class MinimapRoute : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Transform> startingPoint;
    engine::Ref<engine::Transform> destinationPoint;
    std::shared_ptr<const RoadGraph> roadGraph;
    float recalculateInterval = 0.5f;
    // How the line is drawn for the minimap camera: a flat ribbon on `lineLayer` (a layer the
    // player's camera leaves out) just above the road. A negative layer draws nothing.
    int lineLayer = -1;
    float lineWidth = 6.f;
    float lineHeight = 1.f;
    engine::Color lineColor = engine::Color(0.15f, 0.55f, 1.f, 1.f);

    // Finds the line at once and keeps it up to date; shown until StopCalculation.
    void StartCalculation();
    void StopCalculation();
    bool isCalculating() const { return calculating_; }
    bool isShown() const { return calculating_ && !line_.empty(); }

    // The line shown (start, road points, destination); empty while stopped or unreachable.
    const std::vector<engine::Vector3>& route() const { return line_; }
    float routeLength() const;
    int calculations() const { return calculations_; }

    void Update() override;
    void OnDestroy() override;

private:
    void Calculate();
    void Draw();
    engine::Ref<engine::GameObject> drawn_;
    bool calculating_ = false;
    float sinceLast_ = 0.f;
    int calculations_ = 0;
    std::vector<engine::Vector3> line_;
};

}  // namespace minimap
