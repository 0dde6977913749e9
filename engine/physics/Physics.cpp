#include "engine/physics/Physics.h"

#include <stdexcept>
#include <string>

#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {
bool HitsTriggers(QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
}
void CheckLayer(int layer) {
    if (layer < 0 || layer >= 32) throw std::invalid_argument("layer " + std::to_string(layer) + " is outside 0..31");
}
}  // namespace

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int layerMask,
                      QueryTriggerInteraction queryTriggers) {
    PhysicsWorld* w = PhysicsWorld::Existing();
    return w && w->Raycast(origin, direction, hitInfo, maxDistance, layerMask, HitsTriggers(queryTriggers));
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction queryTriggers) {
    RaycastHit ignored;
    return Raycast(origin, direction, ignored, maxDistance, layerMask, queryTriggers);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                            QueryTriggerInteraction queryTriggers) {
    PhysicsWorld* w = PhysicsWorld::Existing();
    if (!w) return {};
    return w->RaycastAll(origin, direction, maxDistance, layerMask, HitsTriggers(queryTriggers));
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, int layerMask,
                                              QueryTriggerInteraction queryTriggers) {
    PhysicsWorld* w = PhysicsWorld::Existing();
    if (!w) return {};
    return w->OverlapSphere(center, radius, layerMask, HitsTriggers(queryTriggers));
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    CheckLayer(layer1);
    CheckLayer(layer2);
    PhysicsWorld::Hook();
    auto& masks = PhysicsWorld::Settings().ignoreMasks;
    if (ignore) {
        masks[layer1] |= 1u << layer2;
        masks[layer2] |= 1u << layer1;
    } else {
        masks[layer1] &= ~(1u << layer2);
        masks[layer2] &= ~(1u << layer1);
    }
    if (PhysicsWorld* w = PhysicsWorld::Existing()) w->LayerMatrixChanged();
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    CheckLayer(layer1);
    CheckLayer(layer2);
    return ((PhysicsWorld::Settings().ignoreMasks[layer1] >> layer2) & 1u) != 0;
}

}  // namespace engine
