#pragma once
// A walkable area built with Recast from the solid colliders around it (boxes: pavements, stop
// platforms, floors), and queried with Detour. Building is explicit (BuildNavMesh), as a scene
// editor bakes it; agents walk on any enabled surface that has been built.
//
// Geometry: static, solid box colliders on `layerMask`, either below this object (Children) or
// anywhere inside the `center`/`size` box around it (Volume, clipped to it). Bodies with a
// Rigidbody (buses, cars) never count. Sphere and capsule colliders are not walked on.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Bounds.h"

namespace engine {

class NavMeshSurface : public Behaviour {
public:
    enum class CollectObjects { Children, Volume };

    CollectObjects collectObjects = CollectObjects::Children;
    Vector3 center;                 // Volume: in this object's space
    Vector3 size{40, 10, 40};
    int layerMask = ~0;

    float agentRadius = 0.3f;
    float agentHeight = 1.8f;
    float agentMaxSlope = 45.f;     // degrees
    float agentMaxClimb = 0.4f;     // step height
    float voxelSize = 0.1f;         // the finest detail; larger areas use coarser cells

    NavMeshSurface();
    ~NavMeshSurface() override;

    // Builds from the colliders as they are now. False (and nothing to walk on) when no
    // walkable polygon came out.
    bool BuildNavMesh();
    void RemoveData();
    bool hasData() const;
    Bounds navMeshBounds() const;

    // The nearest walkable point within `maxDistance` (horizontally; vertically twice that).
    bool SamplePosition(Vector3 near, Vector3& onMesh, float maxDistance) const;
    // The corner points of the shortest walk from `from` to `to`, both ends snapped onto the
    // mesh within `snap`; false when either end is off it or they are not connected.
    bool CalculatePath(Vector3 from, Vector3 to, std::vector<Vector3>& corners, float snap = 2.f) const;

    // Every enabled surface with data, in the order the surfaces were made.
    static std::vector<NavMeshSurface*> ActiveSurfaces();

private:
    struct Data;
    std::unique_ptr<Data> data_;
};

}  // namespace engine
