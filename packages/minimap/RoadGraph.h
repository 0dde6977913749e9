#pragma once
// The route's roads as a graph for the minimap's route line: junctions and lane points as nodes,
// drivable stretches as edges weighted by their length. Routes are found with A* (Boost.Graph)
// under the straight-line distance, so the line follows the roads, not the crow.
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace minimap {

class RoadGraph {
public:
    RoadGraph();
    ~RoadGraph();
    RoadGraph(const RoadGraph&) = delete;
    RoadGraph& operator=(const RoadGraph&) = delete;

    int AddNode(engine::Vector3 position);
    // A stretch driven both ways unless `oneWay` (then only from `a` to `b`). Its length is the
    // distance between the two nodes unless given. Unknown nodes throw std::out_of_range.
    void AddEdge(int a, int b, bool oneWay = false, float length = -1.f);

    std::size_t nodeCount() const;
    engine::Vector3 position(int node) const;
    // The node nearest to `p` on the ground plane; -1 for an empty graph.
    int NearestNode(engine::Vector3 p) const;

    // The nodes of the shortest drive from one node to another, both included; empty when the
    // second cannot be reached (or either is unknown).
    std::vector<int> FindPath(int from, int to) const;
    // The drive between two places: the place, the nearest node to it, the road to the node
    // nearest to the destination, the destination. Empty when the roads do not connect them.
    std::vector<engine::Vector3> FindRoute(engine::Vector3 from, engine::Vector3 to) const;
    static float Length(const std::vector<engine::Vector3>& polyline);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace minimap
