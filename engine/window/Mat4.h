#pragma once
// Column-major 4x4 matrices as OpenGL takes them; only what the renderer needs.
#include <array>
#include <cmath>

#include "engine/core/Math.h"

namespace engine::gfx {

struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += at(i, k) * o.at(k, j);
                r.at(i, j) = s;
            }
        return r;
    }

    static Mat4 TRS(Vector3 t, Quaternion q, Vector3 s) {
        Mat4 r;
        Vector3 cx = q * Vector3{1, 0, 0}, cy = q * Vector3{0, 1, 0}, cz = q * Vector3{0, 0, 1};
        r.at(0, 0) = cx.x * s.x; r.at(1, 0) = cx.y * s.x; r.at(2, 0) = cx.z * s.x;
        r.at(0, 1) = cy.x * s.y; r.at(1, 1) = cy.y * s.y; r.at(2, 1) = cy.z * s.y;
        r.at(0, 2) = cz.x * s.z; r.at(1, 2) = cz.y * s.z; r.at(2, 2) = cz.z * s.z;
        r.at(0, 3) = t.x; r.at(1, 3) = t.y; r.at(2, 3) = t.z;
        return r;
    }

    // World to eye space of a camera at `pos` looking along its +Z: the eye looks down -Z, as
    // OpenGL expects, which mirrors the left-handed world into a right-handed view.
    static Mat4 View(Vector3 pos, Quaternion rot) {
        Quaternion inv = rot.Inverse();
        Mat4 r = TRS({}, inv, {1, 1, 1});
        Vector3 t = inv * (pos * -1.f);
        r.at(0, 3) = t.x; r.at(1, 3) = t.y; r.at(2, 3) = t.z;
        for (int c = 0; c < 4; ++c) r.at(2, c) = -r.at(2, c);
        return r;
    }

    static Mat4 Perspective(float fovYDegrees, float aspect, float n, float f) {
        Mat4 r;
        float t = 1.f / std::tan(fovYDegrees * Mathf::Deg2Rad * 0.5f);
        r.m = {};
        r.at(0, 0) = t / aspect;
        r.at(1, 1) = t;
        r.at(2, 2) = (f + n) / (n - f);
        r.at(2, 3) = 2 * f * n / (n - f);
        r.at(3, 2) = -1;
        return r;
    }

    static Mat4 Orthographic(float halfHeight, float aspect, float n, float f) {
        Mat4 r;
        r.at(0, 0) = 1.f / (halfHeight * aspect);
        r.at(1, 1) = 1.f / halfHeight;
        r.at(2, 2) = -2.f / (f - n);
        r.at(2, 3) = -(f + n) / (f - n);
        return r;
    }
};

}  // namespace engine::gfx
