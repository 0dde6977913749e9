#pragma once
// The way the autopilot drives: a polyline along the middle of the lane to keep, from the spawn
// to the destination, with the speed limit of each stretch and the points where the bus stops.
//
// The route's road data gives it: one point per lane-centre vertex in driving order (a few
// metres apart on bends, further on straights), `speedLimit` the limit from that point to the
// next, `stop` set on the point where the bus's own position (its transform) should halt at a
// bus stop (the source stop, the destination, any break point), which is where its door stands
// at the stop's door point. The last point ends the drive; it need not be a stop.
#include <vector>

#include "engine/core/Math.h"

namespace vehicle {

struct PathPoint {
    engine::Vector3 position;
    float speedLimit = 50.f;  // km/h
    bool stop = false;
};

// The queries find their stretch by a binary search over the points' distances along the path,
// indexed on the first query after points were added or removed (points moved in place after a
// query are not seen). Every car and the autopilot ask them on every step, on paths of
// thousands of points.
struct DrivePath {
    std::vector<PathPoint> points;

    float Length() const;
    // The distance along the path of the point nearest to `p`, measured on the ground plane,
    // among the stretch from `fromDistance` to `fromDistance + window` (so a path that passes a
    // place twice is followed in order).
    float Project(engine::Vector3 p, float fromDistance = 0.f, float window = 1e9f) const;
    // The point `distance` along the path (clamped to its ends) and its segment's limit.
    engine::Vector3 PointAt(float distance) const;
    float SpeedLimitAt(float distance) const;
    // Distances along the path of the stop points, in order.
    std::vector<float> StopDistances() const;

private:
    // The distance along the path of each point.
    const std::vector<float>& Starts() const;
    mutable std::vector<float> starts_;
};

}  // namespace vehicle
