#pragma once
// Moves the engine's colliders and bodies into Bullet before a step or a query, and the bodies'
// results back into their transforms after a step. Private to engine/physics.
#include <cstdint>

#include "engine/physics/PhysicsState.h"

namespace engine {

class Transform;

class BulletSync {
public:
    explicit BulletSync(PhysicsState& state);

    // Every collider and body as its component and transform say now.
    void Sync();
    // Sync, and fresh bounding boxes for the broadphase; inside a query batch only when the
    // world may have changed since the batch's last sync.
    void SyncForQuery();
    // Drag and the forces added since the last step.
    void ApplyForces(float dt);
    // Poses and velocities of the moving bodies back into their components after a step.
    void ReadResults();

    void RemoveStandalone(ColliderState& c);
    // Empties a body's compound so none of its shapes is referenced; the next sync rebuilds it.
    void DropShape(BodyState& b);
    // Pairs are filtered when Bullet first finds them; re-adding everything filters them again.
    void Refilter();
    // Rebuilds the broadphase's trees once many objects have come or gone since they were built.
    void KeepTreesBalanced();

private:
    BodyState* AttachedBody(const Transform* t) const;
    void SyncCollider(ColliderState& c);
    void SyncBody(BodyState& b);
    void WriteBack(BodyState& b);
    // The transform's world pose into the state's cache, unless it stands as last read.
    void ReadPose(ColliderState& c);
    void ReadPose(BodyState& b);
    bool PlaceStands(const ColliderState& c, const BodyState& b) const;

    PhysicsState& s_;
    std::uint64_t syncedBatch_ = 0;  // the query batch the last query sync served; 0: none
    std::uint64_t syncedEdits_ = 0;
    std::uint64_t bodiesFoundAt_ = ~std::uint64_t{0};  // SceneEdits count bodyOf was built at
    int builtLeaves_[2] = {0, 0};  // leaves of each broadphase tree when last rebuilt
};

}  // namespace engine
