#pragma once
// Triangle geometry in an object's local space. The headless engine never draws it; the window's
// renderer does, and scene builders describe roads, ground and bus bodies with it.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Bounds.h"

namespace engine {

enum class PrimitiveType { Sphere, Capsule, Cylinder, Cube, Plane, Quad };

class Mesh {
public:
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;    // one per vertex, or empty until recalculated
    std::vector<Vector2> uv;         // one per vertex, or empty
    std::vector<int> triangles;      // three vertex indices a face, clockwise seen from its front
    // Where each material slot's faces begin in `triangles` (ascending, multiples of 3, the first
    // 0); empty: every face is the first slot's.
    std::vector<int> subMeshStarts;

    // Face normals averaged per vertex; shared vertices come out smooth, split ones flat.
    void RecalculateNormals();
    void RecalculateBounds();
    Bounds bounds() const { return bounds_; }
    // False when an index points past the vertices, the per-vertex lists differ in length or the
    // slots' starts are out of order.
    bool IsValid() const;

    // The engine's shared primitive shapes: a unit cube, a 10 x 10 ground plane facing up, a unit
    // quad facing -Z, a sphere of radius 0.5, and a cylinder and capsule 2 high and 0.5 wide.
    static std::shared_ptr<const Mesh> Primitive(PrimitiveType type);

    // Coarser copies of the round primitives (sphere, capsule, cylinder) for a renderer to draw
    // where they cover few pixels: level 0 is Primitive(type) itself, each further level has
    // fewer segments round its axis (and fewer rings on a rounded end), the same size, pivot and
    // outward winding. Shapes with no round side have level 0 alone; past the last level, null.
    static std::shared_ptr<const Mesh> PrimitiveLevel(PrimitiveType type, int level);
    // The segments round the axis at a level: how many corners the shape's outline has there.
    static int PrimitiveSegments(int level);
    static constexpr int kPrimitiveLevels = 5;

    // A box of `size` around `center`, as a box collider of the same values encloses.
    static std::shared_ptr<Mesh> Box(Vector3 size, Vector3 center = {});

    // A flat strip along a centre line (roads, lanes): `width` wide, lying on the line's height,
    // its texture's v running with the distance along the line.
    static std::shared_ptr<Mesh> Strip(const std::vector<Vector3>& centreLine, float width);

private:
    Bounds bounds_;
};

}  // namespace engine
