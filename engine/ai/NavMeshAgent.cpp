#include "engine/ai/NavMeshAgent.h"

#include <cmath>

#include "engine/ai/NavMeshSurface.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

// How far off a surface an agent or a destination may be and still be put onto it.
constexpr float kSnap = 2.f;

}  // namespace

bool NavMeshAgent::Plan(Vector3 from, Vector3 to, std::vector<Vector3>& corners) const {
    for (NavMeshSurface* s : NavMeshSurface::ActiveSurfaces())
        if (s->CalculatePath(from, to, corners, kSnap)) return true;
    return false;
}

bool NavMeshAgent::SetDestination(Vector3 target) {
    destination_ = target;
    corners_.clear();
    std::vector<Vector3> path;
    if (!Plan(transform()->position(), target, path) || path.empty()) return false;
    // The first corner is where the agent stands, snapped onto the surface.
    corners_.assign(path.begin() + 1, path.end());
    if (corners_.empty()) corners_.push_back(path.front());
    return true;
}

void NavMeshAgent::ResetPath() {
    corners_.clear();
    velocity_ = {};
}

float NavMeshAgent::remainingDistance() const {
    if (corners_.empty()) return 0.f;
    float d = 0.f;
    Vector3 at = transform()->position();
    for (Vector3 c : corners_) {
        d += Vector3::Distance(at, c);
        at = c;
    }
    return d;
}

bool NavMeshAgent::isOnNavMesh() const {
    Vector3 p;
    for (NavMeshSurface* s : NavMeshSurface::ActiveSurfaces())
        if (s->SamplePosition(transform()->position(), p, 0.5f)) return true;
    return false;
}

bool NavMeshAgent::Warp(Vector3 position) {
    ResetPath();
    Vector3 p;
    for (NavMeshSurface* s : NavMeshSurface::ActiveSurfaces())
        if (s->SamplePosition(position, p, kSnap)) {
            transform()->set_position(p);
            return true;
        }
    transform()->set_position(position);
    return false;
}

void NavMeshAgent::Update() {
    velocity_ = {};
    if (isStopped || corners_.empty()) return;
    float budget = speed * Time::deltaTime;
    if (budget <= 0.f) return;
    Transform* t = transform();
    Vector3 at = t->position(), start = at;
    Vector3 heading;
    while (budget > 0.f && !corners_.empty()) {
        Vector3 next = corners_.front();
        float left = remainingDistance();
        bool last = corners_.size() == 1;
        // The last stretch ends `stoppingDistance` short of the destination.
        Vector3 goal = next;
        if (last && stoppingDistance > 0.f && left > 0.f) {
            float keep = std::fmin(stoppingDistance, left);
            goal = Vector3::MoveTowards(next, at, keep);
        }
        float d = Vector3::Distance(at, goal);
        if (d > 1e-6f) heading = (goal - at) / d;
        if (d <= budget) {
            at = goal;
            budget -= d;
            corners_.erase(corners_.begin());
            if (last) corners_.clear();
        } else {
            at = at + (goal - at) * (budget / d);
            budget = 0.f;
        }
        t->set_position(at);
    }
    if (Time::deltaTime > 0.f) velocity_ = (at - start) / Time::deltaTime;
    if (updateRotation && (heading.x != 0.f || heading.z != 0.f)) {
        float yaw = std::atan2(heading.x, heading.z) * Mathf::Rad2Deg;
        Quaternion want = Quaternion::Euler(0.f, yaw, 0.f);
        float angle = Quaternion::Angle(t->rotation(), want);
        float step = angularSpeed * Time::deltaTime;
        t->set_rotation(angle <= step || angle == 0.f ? want : Quaternion::Slerp(t->rotation(), want, step / angle));
    }
}

}  // namespace engine
