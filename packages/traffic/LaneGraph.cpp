#include "packages/traffic/LaneGraph.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace traffic {

namespace {

float Flat(engine::Vector3 a, engine::Vector3 b) {
    float dx = b.x - a.x, dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

int LaneGraph::AddLane(vehicle::DrivePath path) {
    if (path.points.size() < 2) throw std::invalid_argument("a traffic lane needs two points");
    // Summed in the order DrivePath sums them, so both give the same distances.
    std::vector<float> starts(path.points.size(), 0.f);
    float start = 0.f;
    for (size_t i = 1; i < path.points.size(); ++i) {
        start += Flat(path.points[i - 1].position, path.points[i].position);
        starts[i] = start;
    }
    starts_.push_back(std::move(starts));
    lengths_.push_back(path.Length());
    lanes_.push_back({std::move(path), {}});
    return laneCount() - 1;
}

int LaneGraph::AddLane(const std::vector<engine::Vector3>& points, float speedLimitKmh) {
    vehicle::DrivePath path;
    for (const engine::Vector3& p : points) path.points.push_back({p, speedLimitKmh, false});
    return AddLane(std::move(path));
}

engine::Vector3 LaneGraph::PointAt(int laneIndex, float meters) const {
    const auto& pts = lane(laneIndex).path.points;
    const std::vector<float>& starts = starts_[static_cast<size_t>(laneIndex)];
    // The first stretch whose end is at or past the distance.
    auto it = std::lower_bound(starts.begin() + 1, starts.end(), meters);
    if (it == starts.end()) return pts.back().position;
    size_t i = static_cast<size_t>(it - starts.begin());
    float len = Flat(pts[i - 1].position, pts[i].position);
    float t = len > 0.f ? std::fmax(0.f, meters - starts[i - 1]) / len : 0.f;
    return engine::Vector3::Lerp(pts[i - 1].position, pts[i].position, t);
}

float LaneGraph::SpeedLimitAt(int laneIndex, float meters) const {
    const auto& pts = lane(laneIndex).path.points;
    const std::vector<float>& starts = starts_[static_cast<size_t>(laneIndex)];
    auto it = std::upper_bound(starts.begin() + 1, starts.end(), meters);
    if (it == starts.end()) return pts.back().speedLimit;
    return pts[static_cast<size_t>(it - starts.begin()) - 1].speedLimit;
}

float LaneGraph::Project(int laneIndex, engine::Vector3 p, float fromMeters, float window) const {
    const auto& pts = lane(laneIndex).path.points;
    const std::vector<float>& starts = starts_[static_cast<size_t>(laneIndex)];
    float best = fromMeters, bestSq = 1e30f;
    auto first = std::lower_bound(starts.begin() + 1, starts.end(), fromMeters);
    for (size_t i = static_cast<size_t>(first - starts.begin()); i < pts.size(); ++i) {
        float start = starts[i - 1];
        if (start > fromMeters + window) break;
        engine::Vector3 a = pts[i - 1].position, b = pts[i].position;
        float len = Flat(a, b);
        float t = 0.f;
        if (len > 0.f) t = ((p.x - a.x) * (b.x - a.x) + (p.z - a.z) * (b.z - a.z)) / (len * len);
        t = std::fmin(std::fmax(t, 0.f), 1.f);
        float d = start + t * len;
        if (d >= fromMeters - 1e-3f) {
            float qx = a.x + (b.x - a.x) * t - p.x, qz = a.z + (b.z - a.z) * t - p.z;
            float sq = qx * qx + qz * qz;
            if (sq < bestSq) {
                bestSq = sq;
                best = d;
            }
        }
    }
    return best;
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
