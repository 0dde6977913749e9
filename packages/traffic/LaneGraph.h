#pragma once
// The lanes traffic drives on: each a polyline in driving order with its speed limit per stretch,
// and where a lane ends, the lanes it runs on into. Stretches of a lane can be closed (a level
// crossing whose gates are down, a road block): cars stop before a closed stretch and drive on
// when it opens; a car already inside it drives out.
#include <vector>

#include "engine/core/Math.h"
#include "packages/vehicle/DrivePath.h"

namespace traffic {

struct TrafficLane {
    vehicle::DrivePath path;
    std::vector<int> next;  // lanes a car may take at the end; none: the car leaves the traffic
};

class LaneGraph {
public:
    // Returns the new lane's index. A lane needs two points (std::invalid_argument otherwise).
    int AddLane(vehicle::DrivePath path);
    int AddLane(const std::vector<engine::Vector3>& points, float speedLimitKmh);
    // Unknown lanes throw std::out_of_range.
    void Connect(int fromLane, int toLane);

    int laneCount() const { return static_cast<int>(lanes_.size()); }
    const TrafficLane& lane(int index) const { return lanes_.at(static_cast<size_t>(index)); }
    float Length(int index) const { return lengths_.at(static_cast<size_t>(index)); }

    // The lane's path queries.
    engine::Vector3 PointAt(int laneIndex, float meters) const;
    float SpeedLimitAt(int laneIndex, float meters) const;
    float Project(int laneIndex, engine::Vector3 p, float fromMeters = 0.f, float window = 1e9f) const;

    // A stretch from `fromMeters` to `toMeters` along a lane; returns its handle. Opens unless told.
    int AddStretch(int laneIndex, float fromMeters, float toMeters, bool closed = false);
    // Unknown handles throw std::out_of_range.
    void SetStretchClosed(int stretch, bool closed);
    bool IsStretchClosed(int stretch) const;
    // Where the first closed stretch ahead of `meters` on the lane begins; negative when the lane
    // is open from there to its end. A stretch the point is already inside does not count.
    float NextClosedStretch(int laneIndex, float meters) const;

    // The lane and distance along it nearest to `p` (ground plane); lane -1 for an empty graph.
    struct Place {
        int lane = -1;
        float meters = 0.f;
        float distance = 0.f;  // from `p` to the lane
    };
    Place Nearest(engine::Vector3 p) const;

private:
    struct Stretch {
        int lane = 0;
        float from = 0.f, to = 0.f;
        bool closed = false;
    };
    std::vector<TrafficLane> lanes_;
    std::vector<float> lengths_;
    std::vector<Stretch> stretches_;
};

}  // namespace traffic
