#pragma once
// Walks its object over the built walkable surfaces to a destination at `speed`, turning to face
// the way it goes. The path is found at once (no pending state) and followed corner by corner;
// the remaining distance is what is left of it, 0 on arrival. While disabled or stopped it stays
// put; enabled again it continues from where it stands.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class NavMeshAgent : public MonoBehaviour {
public:
    float speed = 3.5f;            // units per second
    float angularSpeed = 720.f;    // degrees per second of turning
    float stoppingDistance = 0.f;  // arrives this far before the destination
    bool updateRotation = true;

    // False, with no path, when the destination or the agent is off every surface or the two
    // are not connected.
    bool SetDestination(Vector3 target);
    Vector3 destination() const { return destination_; }
    void ResetPath();
    bool hasPath() const { return !corners_.empty(); }
    bool pathPending() const { return false; }
    const std::vector<Vector3>& path() const { return corners_; }

    // Along the path from where the agent stands; 0 without a path.
    float remainingDistance() const;
    bool isStopped = false;
    Vector3 velocity() const { return velocity_; }
    // Whether it stands on a built surface.
    bool isOnNavMesh() const;

    // Puts it at `position` (snapped onto a surface when one is near), dropping the path.
    bool Warp(Vector3 position);

    void Update() override;
    void OnDisable() override { velocity_ = {}; }

protected:
    // The corners from `from` to `to`, the first where the walk starts; false when there is no
    // way. The walkable surfaces answer it; the test double draws its own.
    virtual bool Plan(Vector3 from, Vector3 to, std::vector<Vector3>& corners) const;

private:
    Vector3 destination_;
    std::vector<Vector3> corners_;  // still to reach, nearest first
    Vector3 velocity_;
};

}  // namespace engine
