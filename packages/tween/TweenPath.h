#pragma once
// A path through points, walked at constant speed: straight segments, or a Catmull-Rom curve
// sampled `resolution` times per segment.
#include <vector>

#include "engine/core/Math.h"

namespace tween {

enum class PathType { Linear, CatmullRom };

class TweenPath {
public:
    TweenPath(const std::vector<engine::Vector3>& points, PathType type, int resolution = 10);

    // t in 0..1 of the path's length.
    engine::Vector3 PointAt(float t) const;
    // Where to look from PointAt(t): the point lookAhead further on, or along the last segment.
    engine::Vector3 LookTargetAt(float t, float lookAhead) const;
    float Length() const { return cumulative_.empty() ? 0.f : cumulative_.back(); }
    const std::vector<engine::Vector3>& Polyline() const { return polyline_; }

private:
    std::vector<engine::Vector3> polyline_;
    std::vector<float> cumulative_;  // length from the start to each polyline point
};

}  // namespace tween
