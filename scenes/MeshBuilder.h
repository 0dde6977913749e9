#pragma once
// Low-poly meshes made of flat faces, one material slot after another: the bus bodies, the road's
// markings and kerbs, the shelters, houses, trees and lamps along the routes.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/media/Mesh.h"

namespace scenes {

class MeshBuilder {
public:
    using UvMap = std::function<engine::Vector2(engine::Vector3)>;

    // The faces added from here on belong to the next material slot (the first needs no call).
    MeshBuilder& NextSlot();
    // A flat face a-b-c-d in order round its edge, facing `normal`; `uv` maps a corner to its
    // texture place (none: the face's own 0..1 square).
    MeshBuilder& Quad(engine::Vector3 a, engine::Vector3 b, engine::Vector3 c, engine::Vector3 d,
                      engine::Vector3 normal, const UvMap& uv = nullptr);
    // A box along the axes; `uv` as for a quad, for every face.
    MeshBuilder& Box(engine::Vector3 center, engine::Vector3 size, const UvMap& uv = nullptr);
    // A disc-ended cylinder lying along x (a wheel, a drum): `sides` flat faces round.
    MeshBuilder& CylinderX(engine::Vector3 center, float radius, float width, int sides);
    // An upright cylinder (a pole, a trunk) from `base` up `height`.
    MeshBuilder& CylinderY(engine::Vector3 base, float radius, float height, int sides);
    // A pointed cone from `base` up `height` (a fir's crown).
    MeshBuilder& ConeY(engine::Vector3 base, float radius, float height, int sides);
    // A flat band `width` wide along a line, lifted `lift` off it, facing up.
    MeshBuilder& Ribbon(const std::vector<engine::Vector3>& line, float width, float lift);
    // A wall along a line from its height `bottom` to `top` (a kerb's face).
    MeshBuilder& Wall(const std::vector<engine::Vector3>& line, float bottom, float top);

    std::shared_ptr<engine::Mesh> Build() const;

private:
    int Vertex(engine::Vector3 p, engine::Vector3 n, engine::Vector2 uv);
    engine::Mesh mesh_;
};

}  // namespace scenes
