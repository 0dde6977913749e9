/*
 * Composes rotations, turns vectors and converts to and from Euler angles. Euler chains three
 * AngleAxis turns through the product, eulerAngles takes that order apart again, and Angle and
 * Slerp measure closeness with Dot. Most of the formulas assume unit length, and the product does
 * not renormalize, so long chains can drift.
 */
#pragma once
// A rotation; Euler angles in degrees applied Z, then X, then Y.
#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/Vector3.h"

namespace engine {

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static Quaternion identity() { return {}; }
    // The right operand acts first: (a * b) * v equals a * (b * v).
    Quaternion operator*(const Quaternion& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    // Expands q * v * inverse(q) into two cross products, which holds for unit length only.
    Vector3 operator*(Vector3 v) const {
        Vector3 u{x, y, z};
        Vector3 t = Vector3::Cross(u, v) * 2.f;
        return v + t * w + Vector3::Cross(u, t);
    }
    bool operator==(const Quaternion& o) const = default;
    static Quaternion AngleAxis(float degrees, Vector3 axis) {
        Vector3 a = axis.normalized();
        // A quaternion stores half the angle: 90 degrees about Y gives y and w of about 0.7071.
        float h = degrees * Mathf::Deg2Rad * 0.5f, s = std::sin(h);
        return {a.x * s, a.y * s, a.z * s, std::cos(h)};
    }
    // Z first, then X, then Y, so yaw is applied last.
    static Quaternion Euler(float ex, float ey, float ez) {
        return AngleAxis(ey, Vector3::up()) * AngleAxis(ex, Vector3::right()) * AngleAxis(ez, Vector3::forward());
    }
    static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
    Quaternion Inverse() const {
        float n = x * x + y * y + z * z + w * w;
        // Dividing by the squared length also inverts non-unit values; all zeros gives identity.
        return n > 0 ? Quaternion{-x / n, -y / n, -z / n, w / n} : Quaternion{};
    }
    static Quaternion Inverse(const Quaternion& q) { return q.Inverse(); }
    // Angles in [0, 360).
    Vector3 eulerAngles() const {
        float sinX = 2.f * (w * x - y * z);
        float ex;
        float ey;
        float ez;
        // Within about 0.26 degrees of straight up or down, yaw and roll turn about the same axis
        // and cannot be told apart. The branch also keeps asin from an input that rounding pushed
        // past 1.
        if (std::fabs(sinX) >= 0.99999f) {  // gimbal lock: fold roll into yaw
            ex = std::copysign(90.f, sinX);
            ey = std::atan2(-2.f * (x * z - w * y), 1.f - 2.f * (y * y + z * z)) * Mathf::Rad2Deg;
            ez = 0.f;
        } else {
            ex = std::asin(sinX) * Mathf::Rad2Deg;
            ey = std::atan2(2.f * (x * z + w * y), 1.f - 2.f * (x * x + y * y)) * Mathf::Rad2Deg;
            ez = std::atan2(2.f * (x * y + w * z), 1.f - 2.f * (x * x + z * z)) * Mathf::Rad2Deg;
        }
        auto wrap = [](float a) {
            float r = std::fmod(a, 360.f);
            if (r < 0) r += 360.f;
            // Snaps a tiny negative such as -0.0001 to 0, where it would otherwise read 359.9999.
            return r >= 359.9995f ? 0.f : r;
        };
        return {wrap(ex), wrap(ey), wrap(ez)};
    }
    static float Dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float Angle(const Quaternion& a, const Quaternion& b) {
        // q and -q are the same rotation, hence fabs; the min keeps acos in its domain.
        float d = std::min(std::fabs(Dot(a, b)), 1.f);
        return d > 0.999999f ? 0.f : std::acos(d) * 2.f * Mathf::Rad2Deg;
    }
    static Quaternion Slerp(Quaternion a, Quaternion b, float t) {
        t = Mathf::Clamp01(t);
        float d = Dot(a, b);
        // Negating b keeps its rotation but takes the shorter arc.
        if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
        // Nearly equal rotations make sin(th) close to 0, so blend linearly and normalize instead
        // of dividing by it.
        if (d > 0.9995f) {
            Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
            float n = std::sqrt(Dot(r, r));
            return {r.x / n, r.y / n, r.z / n, r.w / n};
        }
        float th = std::acos(d), s = std::sin(th);
        float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
        return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
    }
};

}  // namespace engine
