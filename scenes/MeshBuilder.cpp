#include "scenes/MeshBuilder.h"

#include <cmath>

namespace scenes {

using namespace engine;

int MeshBuilder::Vertex(Vector3 p, Vector3 n, Vector2 uv) {
    mesh_.vertices.push_back(p);
    mesh_.normals.push_back(n);
    mesh_.uv.push_back(uv);
    return static_cast<int>(mesh_.vertices.size()) - 1;
}

MeshBuilder& MeshBuilder::NextSlot() {
    if (mesh_.subMeshStarts.empty()) mesh_.subMeshStarts.push_back(0);
    mesh_.subMeshStarts.push_back(static_cast<int>(mesh_.triangles.size()));
    return *this;
}

MeshBuilder& MeshBuilder::Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 normal, const UvMap& uv) {
    const Vector2 square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Vector3 corners[] = {a, b, c, d};
    int i[4];
    for (int k = 0; k < 4; ++k) i[k] = Vertex(corners[k], normal, uv ? uv(corners[k]) : square[k]);
    // Wound as the engine's meshes are for their front: flip the order when the corners turn the other way.
    bool flip = Vector3::Dot(Vector3::Cross(b - a, c - a), normal) < 0;
    if (flip) mesh_.triangles.insert(mesh_.triangles.end(), {i[0], i[2], i[1], i[0], i[3], i[2]});
    else mesh_.triangles.insert(mesh_.triangles.end(), {i[0], i[1], i[2], i[0], i[2], i[3]});
    return *this;
}

MeshBuilder& MeshBuilder::Box(Vector3 c, Vector3 s, const UvMap& uv) {
    const Vector3 h = s * 0.5f;
    auto p = [&](float x, float y, float z) { return Vector3(c.x + x * h.x, c.y + y * h.y, c.z + z * h.z); };
    Quad(p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1), {1, 0, 0}, uv);
    Quad(p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1), p(-1, -1, -1), {-1, 0, 0}, uv);
    Quad(p(-1, 1, -1), p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1), {0, 1, 0}, uv);
    Quad(p(-1, -1, 1), p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), {0, -1, 0}, uv);
    Quad(p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1), p(-1, -1, 1), {0, 0, 1}, uv);
    Quad(p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1), p(1, -1, -1), {0, 0, -1}, uv);
    return *this;
}

MeshBuilder& MeshBuilder::CylinderX(Vector3 c, float r, float w, int sides) {
    const float half = w * 0.5f;
    auto ring = [&](int k) {
        float a = 2.f * Mathf::PI * static_cast<float>(k) / static_cast<float>(sides);
        return Vector3(0, std::cos(a) * r, std::sin(a) * r);
    };
    for (int k = 0; k < sides; ++k) {
        Vector3 p0 = ring(k), p1 = ring(k + 1);
        Vector3 n = ((p0 + p1) * 0.5f).normalized();
        Quad(c + Vector3(-half, p0.y, p0.z), c + Vector3(half, p0.y, p0.z), c + Vector3(half, p1.y, p1.z),
             c + Vector3(-half, p1.y, p1.z), n);
    }
    for (float side : {-1.f, 1.f}) {
        Vector3 n(side, 0, 0);
        int centre = Vertex(c + Vector3(side * half, 0, 0), n, {0.5f, 0.5f});
        for (int k = 0; k < sides; ++k) {
            Vector3 p0 = ring(k), p1 = ring(k + 1);
            int a = Vertex(c + Vector3(side * half, p0.y, p0.z), n, {0.5f + p0.z / (2 * r), 0.5f + p0.y / (2 * r)});
            int b = Vertex(c + Vector3(side * half, p1.y, p1.z), n, {0.5f + p1.z / (2 * r), 0.5f + p1.y / (2 * r)});
            mesh_.triangles.insert(mesh_.triangles.end(), {centre, a, b});
        }
    }
    return *this;
}

MeshBuilder& MeshBuilder::CylinderY(Vector3 base, float r, float height, int sides) {
    auto ring = [&](int k) {
        float a = 2.f * Mathf::PI * static_cast<float>(k) / static_cast<float>(sides);
        return Vector3(std::cos(a) * r, 0, std::sin(a) * r);
    };
    const Vector3 up(0, height, 0);
    for (int k = 0; k < sides; ++k) {
        Vector3 p0 = base + ring(k), p1 = base + ring(k + 1);
        Quad(p0, p1, p1 + up, p0 + up, ((ring(k) + ring(k + 1)) * 0.5f).normalized());
    }
    int top = Vertex(base + up, Vector3::up(), {0.5f, 0.5f});
    for (int k = 0; k < sides; ++k) {
        int a = Vertex(base + ring(k) + up, Vector3::up(), {0, 0});
        int b = Vertex(base + ring(k + 1) + up, Vector3::up(), {1, 0});
        mesh_.triangles.insert(mesh_.triangles.end(), {top, b, a});
    }
    return *this;
}

MeshBuilder& MeshBuilder::ConeY(Vector3 base, float r, float height, int sides) {
    const Vector3 tip = base + Vector3(0, height, 0);
    for (int k = 0; k < sides; ++k) {
        float a0 = 2.f * Mathf::PI * static_cast<float>(k) / static_cast<float>(sides);
        float a1 = 2.f * Mathf::PI * static_cast<float>(k + 1) / static_cast<float>(sides);
        Vector3 p0 = base + Vector3(std::cos(a0) * r, 0, std::sin(a0) * r);
        Vector3 p1 = base + Vector3(std::cos(a1) * r, 0, std::sin(a1) * r);
        float mid = 0.5f * (a0 + a1);
        Vector3 n = Vector3(std::cos(mid) * height, r, std::sin(mid) * height).normalized();
        int i0 = Vertex(p0, n, {0, 0}), i1 = Vertex(p1, n, {1, 0}), i2 = Vertex(tip, n, {0.5f, 1});
        mesh_.triangles.insert(mesh_.triangles.end(), {i0, i2, i1});
    }
    return *this;
}

namespace {

// The horizontal direction across a line at point i, to its right.
Vector3 Across(const std::vector<Vector3>& line, std::size_t i) {
    Vector3 dir = i + 1 < line.size() ? line[i + 1] - line[i] : line[i] - line[i - 1];
    if (i > 0 && i + 1 < line.size()) dir = line[i + 1] - line[i - 1];
    return Vector3::Cross(Vector3::up(), Vector3(dir.x, 0, dir.z)).normalized();
}

}  // namespace

MeshBuilder& MeshBuilder::Ribbon(const std::vector<Vector3>& line, float width, float lift) {
    if (line.size() < 2) return *this;
    float along = 0;
    const Vector3 up(0, lift, 0);
    int first = static_cast<int>(mesh_.vertices.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (i > 0) along += Vector3::Distance(line[i], line[i - 1]);
        Vector3 side = Across(line, i) * (width * 0.5f);
        Vertex(line[i] - side + up, Vector3::up(), {0, along / width});
        Vertex(line[i] + side + up, Vector3::up(), {1, along / width});
    }
    for (int i = 0; i + 1 < static_cast<int>(line.size()); ++i) {
        int a = first + 2 * i, b = a + 1, c = a + 3, d = a + 2;
        mesh_.triangles.insert(mesh_.triangles.end(), {a, c, b, a, d, c});
    }
    return *this;
}

MeshBuilder& MeshBuilder::Wall(const std::vector<Vector3>& line, float bottom, float top) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        Vector3 a = line[i], b = line[i + 1];
        Vector3 n = Vector3::Cross(Vector3::up(), Vector3(b.x - a.x, 0, b.z - a.z)).normalized();
        Quad(Vector3(a.x, a.y + bottom, a.z), Vector3(b.x, b.y + bottom, b.z), Vector3(b.x, b.y + top, b.z),
             Vector3(a.x, a.y + top, a.z), n);
    }
    return *this;
}

std::shared_ptr<Mesh> MeshBuilder::Build() const {
    auto m = std::make_shared<Mesh>(mesh_);
    m->RecalculateBounds();
    return m;
}

}  // namespace scenes
