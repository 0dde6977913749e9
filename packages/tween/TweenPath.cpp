/*
 * Turns a list of points into sampled positions once, at construction, and afterwards only reads
 * them. The constructor stores the samples and, index for index, the length travelled up to each
 * one. PointAt searches those lengths to turn a fraction of the path into a position, and
 * LookTargetAt compares two such positions to find a direction.
 */
#include "packages/tween/TweenPath.h"

#include <algorithm>

namespace tween {

using engine::Vector3;

namespace {

// Runs from p1 at t = 0 to p2 at t = 1, so neighbouring segments meet at the given points; p0 and
// p3 only shape the tangents.
Vector3 CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return (p1 * 2.f + (p2 - p0) * t + (p0 * 2.f - p1 * 5.f + p2 * 4.f - p3) * t2 + (p1 * 3.f - p0 - p2 * 3.f + p3) * t3) * 0.5f;
}

}  // namespace

TweenPath::TweenPath(const std::vector<Vector3>& points, PathType type, int resolution) {
    if (type == PathType::Linear || points.size() < 3) {
        polyline_ = points;
    } else {
        const int steps = std::max(1, resolution);
        const std::size_t n = points.size();
        polyline_.push_back(points.front());
        for (std::size_t i = 0; i + 1 < n; ++i) {
            // The first and last segments lack an outer neighbour, so the end point stands in for
            // it.
            Vector3 p0 = points[i == 0 ? 0 : i - 1], p1 = points[i], p2 = points[i + 1];
            Vector3 p3 = points[i + 2 < n ? i + 2 : n - 1];
            // Starts at 1 because s = 0 would repeat the previous sample. Three points at
            // resolution 10 give 1 + 2 * 10 = 21 samples.
            for (int s = 1; s <= steps; ++s) polyline_.push_back(CatmullRom(p0, p1, p2, p3, static_cast<float>(s) / steps));
        }
    }
    float total = 0.f;
    for (std::size_t i = 0; i < polyline_.size(); ++i) {
        if (i > 0) total += Vector3::Distance(polyline_[i - 1], polyline_[i]);
        cumulative_.push_back(total);
    }
}

Vector3 TweenPath::PointAt(float t) const {
    if (polyline_.empty()) return {};
    if (polyline_.size() == 1 || Length() <= 0.f) return polyline_.front();
    const float d = std::clamp(t, 0.f, 1.f) * Length();
    // With lengths 0, 3, 7 and t = 0.5, d is 3.5, the search stops at index 2 and k is 0.5 / 4 =
    // 0.125. At d = 0 it stops at index 0, which is raised to 1 so that i - 1 exists.
    auto it = std::lower_bound(cumulative_.begin(), cumulative_.end(), d);
    std::size_t i = static_cast<std::size_t>(std::max<std::ptrdiff_t>(1, it - cumulative_.begin()));
    if (i >= polyline_.size()) return polyline_.back();
    const float seg = cumulative_[i] - cumulative_[i - 1];
    const float k = seg > 0.f ? (d - cumulative_[i - 1]) / seg : 0.f;
    return Vector3::LerpUnclamped(polyline_[i - 1], polyline_[i], k);
}

Vector3 TweenPath::LookTargetAt(float t, float lookAhead) const {
    const Vector3 here = PointAt(t);
    const Vector3 ahead = PointAt(std::min(1.f, t + std::max(lookAhead, 0.0001f)));
    if ((ahead - here).sqrMagnitude() > 1e-8f) return ahead;
    // At the end of the path both points coincide, so the direction comes from the last segment
    // that has a usable length, skipping repeated points.
    for (std::size_t i = polyline_.size(); i-- > 1;) {
        Vector3 dir = polyline_[i] - polyline_[i - 1];
        if (dir.sqrMagnitude() > 1e-8f) return here + dir.normalized();
    }
    return here + Vector3::forward();
}

}  // namespace tween
