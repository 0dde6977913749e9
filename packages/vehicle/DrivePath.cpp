#include "packages/vehicle/DrivePath.h"

#include <algorithm>
#include <cmath>

namespace vehicle {

namespace {

float Flat(engine::Vector3 a, engine::Vector3 b) {
    float dx = b.x - a.x, dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

const std::vector<float>& DrivePath::Starts() const {
    if (starts_.size() != points.size()) {
        starts_.assign(points.size(), 0.f);
        float start = 0.f;
        for (size_t i = 1; i < points.size(); ++i) {
            start += Flat(points[i - 1].position, points[i].position);
            starts_[i] = start;
        }
    }
    return starts_;
}

float DrivePath::Length() const {
    const std::vector<float>& starts = Starts();
    return starts.empty() ? 0.f : starts.back();
}

float DrivePath::Project(engine::Vector3 p, float fromDistance, float window) const {
    if (points.size() < 2) return 0.f;
    const std::vector<float>& starts = Starts();
    float best = fromDistance, bestSq = 1e30f;
    // From the first stretch that ends at or past the window's start.
    auto first = std::lower_bound(starts.begin() + 1, starts.end(), fromDistance);
    for (size_t i = static_cast<size_t>(first - starts.begin()); i < points.size(); ++i) {
        float start = starts[i - 1];
        if (start > fromDistance + window) break;
        engine::Vector3 a = points[i - 1].position, b = points[i].position;
        float len = Flat(a, b);
        float t = 0.f;
        if (len > 0.f) t = ((p.x - a.x) * (b.x - a.x) + (p.z - a.z) * (b.z - a.z)) / (len * len);
        t = std::fmin(std::fmax(t, 0.f), 1.f);
        float d = start + t * len;
        if (d >= fromDistance - 1e-3f) {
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

engine::Vector3 DrivePath::PointAt(float distance) const {
    if (points.empty()) return {};
    const std::vector<float>& starts = Starts();
    // The first stretch whose end is at or past the distance.
    auto it = std::lower_bound(starts.begin() + 1, starts.end(), distance);
    if (it == starts.end()) return points.back().position;
    size_t i = static_cast<size_t>(it - starts.begin());
    float len = Flat(points[i - 1].position, points[i].position);
    float t = len > 0.f ? std::fmax(0.f, distance - starts[i - 1]) / len : 0.f;
    return engine::Vector3::Lerp(points[i - 1].position, points[i].position, t);
}

float DrivePath::SpeedLimitAt(float distance) const {
    if (points.empty()) return 0.f;
    const std::vector<float>& starts = Starts();
    // The first stretch that ends past the distance.
    auto it = std::upper_bound(starts.begin() + 1, starts.end(), distance);
    if (it == starts.end()) return points.back().speedLimit;
    return points[static_cast<size_t>(it - starts.begin()) - 1].speedLimit;
}

std::vector<float> DrivePath::StopDistances() const {
    std::vector<float> out;
    const std::vector<float>& starts = Starts();
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].stop) out.push_back(starts[i]);
    return out;
}

}  // namespace vehicle
