#include "packages/traffic/LaneGraph.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace traffic {

int LaneGraph::AddLane(vehicle::DrivePath path) {
    if (path.points.size() < 2) throw std::invalid_argument("a traffic lane needs two points");
    // Indexed here, so that the queries after it only read.
    lengths_.push_back(path.Length());
    lanes_.push_back({std::move(path), {}});
    return laneCount() - 1;
}

int LaneGraph::AddLane(const std::vector<engine::Vector3>& points, float speedLimitKmh) {
    vehicle::DrivePath path;
    for (const engine::Vector3& p : points) path.points.push_back({p, speedLimitKmh, false});
    return AddLane(std::move(path));
}

engine::Vector3 LaneGraph::PointAt(int laneIndex, float meters) const { return lane(laneIndex).path.PointAt(meters); }

float LaneGraph::SpeedLimitAt(int laneIndex, float meters) const { return lane(laneIndex).path.SpeedLimitAt(meters); }

float LaneGraph::Project(int laneIndex, engine::Vector3 p, float fromMeters, float window) const {
    return lane(laneIndex).path.Project(p, fromMeters, window);
}

void LaneGraph::Connect(int fromLane, int toLane) {
    lane(toLane);
    lanes_.at(static_cast<size_t>(fromLane)).next.push_back(toLane);
}

int LaneGraph::AddStretch(int laneIndex, float fromMeters, float toMeters, bool closed) {
    lane(laneIndex);
    if (toMeters < fromMeters) std::swap(fromMeters, toMeters);
    stretches_.push_back({laneIndex, fromMeters, toMeters, closed});
    return static_cast<int>(stretches_.size()) - 1;
}

void LaneGraph::SetStretchClosed(int stretch, bool closed) { stretches_.at(static_cast<size_t>(stretch)).closed = closed; }

bool LaneGraph::IsStretchClosed(int stretch) const { return stretches_.at(static_cast<size_t>(stretch)).closed; }

float LaneGraph::NextClosedStretch(int laneIndex, float meters) const {
    float best = -1.f;
    for (const Stretch& s : stretches_) {
        if (!s.closed || s.lane != laneIndex || s.from < meters) continue;
        if (best < 0.f || s.from < best) best = s.from;
    }
    return best;
}

LaneGraph::Place LaneGraph::Nearest(engine::Vector3 p) const {
    Place best;
    float bestSq = 1e30f;
    for (int i = 0; i < laneCount(); ++i) {
        float m = Project(i, p);
        engine::Vector3 q = PointAt(i, m);
        float dx = q.x - p.x, dz = q.z - p.z, sq = dx * dx + dz * dz;
        if (sq < bestSq) {
            bestSq = sq;
            best = {i, m, std::sqrt(sq)};
        }
    }
    return best;
}

}  // namespace traffic
