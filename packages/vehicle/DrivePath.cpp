#include "packages/vehicle/DrivePath.h"

#include <cmath>

namespace vehicle {

namespace {

float Flat(engine::Vector3 a, engine::Vector3 b) {
    float dx = b.x - a.x, dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

float DrivePath::Length() const {
    float total = 0.f;
    for (size_t i = 1; i < points.size(); ++i) total += Flat(points[i - 1].position, points[i].position);
    return total;
}

float DrivePath::Project(engine::Vector3 p, float fromDistance, float window) const {
    if (points.size() < 2) return 0.f;
    float best = fromDistance, bestSq = 1e30f, start = 0.f;
    for (size_t i = 1; i < points.size(); ++i) {
        engine::Vector3 a = points[i - 1].position, b = points[i].position;
        float len = Flat(a, b);
        float end = start + len;
        if (end >= fromDistance && start <= fromDistance + window) {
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
        start = end;
    }
    return best;
}

engine::Vector3 DrivePath::PointAt(float distance) const {
    if (points.empty()) return {};
    float start = 0.f;
    for (size_t i = 1; i < points.size(); ++i) {
        float len = Flat(points[i - 1].position, points[i].position);
        if (distance <= start + len) {
            float t = len > 0.f ? std::fmax(0.f, distance - start) / len : 0.f;
            return engine::Vector3::Lerp(points[i - 1].position, points[i].position, t);
        }
        start += len;
    }
    return points.back().position;
}

float DrivePath::SpeedLimitAt(float distance) const {
    if (points.empty()) return 0.f;
    float start = 0.f;
    for (size_t i = 1; i < points.size(); ++i) {
        float len = Flat(points[i - 1].position, points[i].position);
        if (distance < start + len) return points[i - 1].speedLimit;
        start += len;
    }
    return points.back().speedLimit;
}

std::vector<float> DrivePath::StopDistances() const {
    std::vector<float> out;
    float d = 0.f;
    for (size_t i = 0; i < points.size(); ++i) {
        if (i > 0) d += Flat(points[i - 1].position, points[i].position);
        if (points[i].stop) out.push_back(d);
    }
    return out;
}

}  // namespace vehicle
