/*
 * Builds triangle meshes in code: the stock shapes, coarser versions of the round ones, boxes and
 * flat strips along a line. The builders push points through AddVertex and faces through
 * AddTriangle, which picks the winding from an outward direction, so they need not order corners
 * by hand. The round shapes are profiles handed to Lathe, which derives normals once its faces
 * exist. Primitive and PrimitiveLevel keep finished meshes in static maps and share them as const,
 * so code that wants to alter one copies it first, as Box does.
 */
#include "engine/media/Mesh.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace engine {

namespace {

// Left unnormalised: its length is twice the triangle's area, which weights the sums in
// RecalculateNormals, and it is zero for a triangle that covers nothing.
Vector3 FaceNormal(Vector3 a, Vector3 b, Vector3 c) { return Vector3::Cross(b - a, c - a); }

// One triangle, wound so that its front faces `outward`.
void AddTriangle(Mesh& m, int a, int b, int c, Vector3 outward) {
    // A dot of zero keeps the given order, so a triangle without area passes through unchanged.
    // The three vertices must already be in the mesh.
    if (Vector3::Dot(FaceNormal(m.vertices[a], m.vertices[b], m.vertices[c]), outward) < 0) std::swap(b, c);
    m.triangles.insert(m.triangles.end(), {a, b, c});
}

// Grows the three arrays together, since IsValid wants normals and uv either empty or as long as
// vertices. Returns the new vertex's index.
int AddVertex(Mesh& m, Vector3 p, Vector3 n, Vector2 t) {
    m.vertices.push_back(p);
    m.normals.push_back(n);
    m.uv.push_back(t);
    return static_cast<int>(m.vertices.size()) - 1;
}

// A flat quad a-b-c-d (in order round its edge) with its own vertices, so edges stay sharp.
void AddQuad(Mesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n) {
    int i0 = AddVertex(m, a, n, {0, 0});
    int i1 = AddVertex(m, b, n, {1, 0});
    int i2 = AddVertex(m, c, n, {1, 1});
    int i3 = AddVertex(m, d, n, {0, 1});
    AddTriangle(m, i0, i1, i2, n);
    AddTriangle(m, i0, i2, i3, n);
}

std::shared_ptr<Mesh> Cube() {
    auto m = std::make_shared<Mesh>();
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (float s : {-1.f, 1.f}) {
            // Places a face corner: the fixed axis gets s * h and the next two, cyclically, get u
            // and v. With axis 1 and s = 1, p(u, v) is (v, 0.5, u).
            auto p = [&](float u, float v) {
                float c[3];
                c[axis] = s * h;
                c[(axis + 1) % 3] = u;
                c[(axis + 2) % 3] = v;
                return Vector3{c[0], c[1], c[2]};
            };
            float nc[3] = {0, 0, 0};
            nc[axis] = s;
            AddQuad(*m, p(-h, -h), p(h, -h), p(h, h), p(-h, h), {nc[0], nc[1], nc[2]});
        }
    return m;
}

// Neighbouring cells share vertices, so 10 cells a side make 11 * 11 = 121 vertices and 200
// triangles. `cells` must be at least 1, as it is a divisor.
std::shared_ptr<Mesh> Grid(float size, int cells, bool facingUp) {
    auto m = std::make_shared<Mesh>();
    const Vector3 n = facingUp ? Vector3{0, 1, 0} : Vector3{0, 0, -1};
    auto at = [&](float u, float v) { return facingUp ? Vector3{u, 0, v} : Vector3{u, v, 0}; };
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            float u = static_cast<float>(i) / cells, v = static_cast<float>(j) / cells;
            AddVertex(*m, at((u - 0.5f) * size, (v - 0.5f) * size), n, {u, v});
        }
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            // A row holds cells + 1 vertices. With 10 cells, the cell at i = 0, j = 1 has corners
            // 11, 12, 23 and 22.
            int a = j * (cells + 1) + i, b = a + 1, c = a + cells + 2, d = a + cells + 1;
            AddTriangle(*m, a, b, c, n);
            AddTriangle(*m, a, c, d, n);
        }
    return m;
}

// A surface of revolution round Y: rings of (radius, height) from bottom to top, closed by caps
// where a ring's radius is zero.
std::shared_ptr<Mesh> Lathe(const std::vector<std::pair<float, float>>& profile, int segments) {
    auto m = std::make_shared<Mesh>();
    const int rings = static_cast<int>(profile.size());
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * Mathf::PI * s / segments;
            auto [radius, y] = profile[r];
            AddVertex(*m, {radius * std::cos(a), y, radius * std::sin(a)}, {}, {static_cast<float>(s) / segments,
                          static_cast<float>(r) / (rings - 1)});
        }
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            int a = r * (segments + 1) + s, b = a + 1, c = a + segments + 2, d = a + segments + 1;
            float mid = 2 * Mathf::PI * (s + 0.5f) / segments;
            // The outward side is taken at the middle of the segment. For a cylinder's bottom cap
            // the radius grows from 0 to 0.5, so y becomes -1 and the cap faces down; the top cap
            // gets 1 and the straight side 0.
            Vector3 out{std::cos(mid), 0, std::sin(mid)};
            // Degenerate quads at the poles still need their outward side from the ring's slope.
            out.y = profile[r + 1].first < profile[r].first ? 1.f : (profile[r + 1].first > profile[r].first ? -1.f : 0.f);
            AddTriangle(*m, a, b, c, out);
            AddTriangle(*m, a, c, d, out);
        }
    // The vertices went in with empty normals; this must follow the triangle loops because it sums
    // over the faces.
    m->RecalculateNormals();
    return m;
}

// Segments round the axis and rings a quarter circle of a rounded end, per level of detail.
constexpr int kSegments[Mesh::kPrimitiveLevels] = {24, 16, 12, 8, 6};
// The first entries, 24 and 8, equal the default arguments of Cylinder and RoundEnded, which
// Primitive uses. Change them together, or PrimitiveSegments(0) no longer matches the level 0
// shapes.
constexpr int kQuarterRings[Mesh::kPrimitiveLevels] = {8, 6, 4, 3, 2};

std::shared_ptr<Mesh> Cylinder(int segments = 24) {
    auto m = Lathe({{0.f, -1.f}, {0.5f, -1.f}, {0.5f, 1.f}, {0.f, 1.f}}, segments);
    return m;
}

// `exact`: the poles meet at one point and a ball has one equator ring, so the faces there that
// cover nothing are seen as such (the shared primitives keep the shape they always had).
std::shared_ptr<Mesh> RoundEnded(float halfStraight, int segments = 24, int steps = 8, bool exact = false) {
    std::vector<std::pair<float, float>> profile;
    for (int i = 0; i <= steps; ++i) {  // lower hemisphere
        float a = -Mathf::PI / 2 + (Mathf::PI / 2) * i / steps;
        profile.push_back({exact && i == 0 ? 0.f : 0.5f * std::cos(a), -halfStraight + 0.5f * std::sin(a)});
    }
    // Both loops produce a ring at a = 0, and the gap between the two is the straight side. In a
    // ball they coincide, so `exact` starts at 1: with 6 steps that leaves 7 + 6 = 13 rings.
    for (int i = exact && halfStraight == 0.f ? 1 : 0; i <= steps; ++i) {  // upper hemisphere
        float a = (Mathf::PI / 2) * i / steps;
        profile.push_back({exact && i == steps ? 0.f : 0.5f * std::cos(a), halfStraight + 0.5f * std::sin(a)});
    }
    return Lathe(profile, segments);
}

}  // namespace

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3{});
    // Large faces pull a shared vertex's normal harder than small ones. Vertices at one position
    // with separate indices are not averaged together. Indices are not range-checked here.
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        int a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        Vector3 n = FaceNormal(vertices[a], vertices[b], vertices[c]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (auto& n : normals) n = n.normalized();
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds_ = {};
        return;
    }
    // Starts from a real vertex, not zero, so a mesh away from the origin does not get bounds
    // stretched to include it.
    Vector3 lo = vertices[0], hi = vertices[0];
    for (const auto& v : vertices) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    bounds_ = Bounds((lo + hi) * 0.5f, hi - lo);
}

bool Mesh::IsValid() const {
    if (triangles.size() % 3 != 0) return false;
    if (!normals.empty() && normals.size() != vertices.size()) return false;
    if (!uv.empty() && uv.size() != vertices.size()) return false;
    for (int i : triangles)
        if (i < 0 || static_cast<std::size_t>(i) >= vertices.size()) return false;
    int before = 0;
    for (std::size_t k = 0; k < subMeshStarts.size(); ++k) {
        int s = subMeshStarts[k];
        // Starts may repeat or equal the triangle count, which marks an empty submesh: with 12
        // indices {0, 6, 6, 12} passes, while {0, 4} fails. A negative start fails against
        // `before` ahead of the unsigned cast.
        if ((k == 0 && s != 0) || s < before || s % 3 != 0 || static_cast<std::size_t>(s) > triangles.size()) return false;
        before = s;
    }
    return true;
}

std::shared_ptr<const Mesh> Mesh::Primitive(PrimitiveType type) {
    // Built once, on the first call. A type without an entry makes at() throw.
    static const std::map<PrimitiveType, std::shared_ptr<const Mesh>> shapes = [] {
        std::map<PrimitiveType, std::shared_ptr<Mesh>> made{
            {PrimitiveType::Cube, Cube()},
            {PrimitiveType::Plane, Grid(10.f, 10, true)},
            {PrimitiveType::Quad, Grid(1.f, 1, false)},
            {PrimitiveType::Sphere, RoundEnded(0.f)},
            {PrimitiveType::Cylinder, Cylinder()},
            {PrimitiveType::Capsule, RoundEnded(0.5f)},
        };
        std::map<PrimitiveType, std::shared_ptr<const Mesh>> out;
        for (auto& [k, m] : made) {
            // Bounds are set while the mesh is still mutable; the map handed out holds const
            // pointers.
            m->RecalculateBounds();
            out[k] = m;
        }
        return out;
    }();
    return shapes.at(type);
}

std::shared_ptr<const Mesh> Mesh::PrimitiveLevel(PrimitiveType type, int level) {
    if (level == 0) return Primitive(type);
    const bool round = type == PrimitiveType::Sphere || type == PrimitiveType::Capsule || type == PrimitiveType::Cylinder;
    // Null tells the caller there is no such level. The check also keeps the at() below from
    // missing, since levels 1 and up are stored for just these three types.
    if (!round || level < 0 || level >= kPrimitiveLevels) return nullptr;
    static const std::map<std::pair<PrimitiveType, int>, std::shared_ptr<const Mesh>> levels = [] {
        std::map<std::pair<PrimitiveType, int>, std::shared_ptr<const Mesh>> made;
        for (int l = 1; l < kPrimitiveLevels; ++l) {
            std::shared_ptr<Mesh> shapes[] = {RoundEnded(0.f, kSegments[l], kQuarterRings[l], true),
                                              RoundEnded(0.5f, kSegments[l], kQuarterRings[l], true), Cylinder(kSegments[l])};
            const PrimitiveType types[] = {PrimitiveType::Sphere, PrimitiveType::Capsule, PrimitiveType::Cylinder};
            for (int i = 0; i < 3; ++i) {
                shapes[i]->RecalculateBounds();
                made[{types[i], l}] = shapes[i];
            }
        }
        return made;
    }();
    return levels.at({type, level});
}

// Out-of-range levels are clamped, unlike in PrimitiveLevel: -3 answers 24.
int Mesh::PrimitiveSegments(int level) { return kSegments[std::clamp(level, 0, kPrimitiveLevels - 1)]; }

std::shared_ptr<Mesh> Mesh::Box(Vector3 size, Vector3 center) {
    auto m = std::make_shared<Mesh>(*Primitive(PrimitiveType::Cube));
    // The cube has side 1, so `size` is the full extent: size (2, 4, 6) at centre (0, 1, 0) moves
    // corner (-0.5, -0.5, -0.5) to (-1, -1, -3). The copied normals and winding hold for positive
    // sizes.
    for (auto& v : m->vertices) v = Vector3::Scale(v, size) + center;
    m->RecalculateBounds();
    return m;
}

std::shared_ptr<Mesh> Mesh::Strip(const std::vector<Vector3>& line, float width) {
    auto m = std::make_shared<Mesh>();
    if (line.size() < 2) return m;
    float along = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        Vector3 dir = (i + 1 < line.size() ? line[i + 1] - line[i] : line[i] - line[i - 1]);
        // An inner point takes its direction from both neighbours, so the strip's edges turn
        // evenly at a bend; the end points have just one segment to follow.
        if (i > 0 && i + 1 < line.size()) dir = line[i + 1] - line[i - 1];
        // Height is dropped from the direction, which keeps the strip level across its width on a
        // slope.
        Vector3 side = Vector3::Cross(Vector3::up(), Vector3{dir.x, 0, dir.z}).normalized() * (width * 0.5f);
        if (i > 0) along += Vector3::Distance(line[i], line[i - 1]);
        // Dividing by width, which must not be zero, keeps the texture square: a strip 2 wide
        // reaches v = 2 after 4 units.
        AddVertex(*m, line[i] - side, Vector3::up(), {0, along / width});
        AddVertex(*m, line[i] + side, Vector3::up(), {1, along / width});
    }
    for (int i = 0; i + 1 < static_cast<int>(line.size()); ++i) {
        // Point i owns vertices 2i and 2i + 1, so segment 1 joins 2, 3, 5 and 4.
        int a = 2 * i, b = a + 1, c = a + 3, d = a + 2;
        AddTriangle(*m, a, b, c, Vector3::up());
        AddTriangle(*m, a, c, d, Vector3::up());
    }
    m->RecalculateBounds();
    return m;
}

}  // namespace engine
