#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

namespace {

struct WorldPose {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
};

}  // namespace

// The pose composed from the root down in one pass; each level repeats the arithmetic of the
// level above for every one of its three parts otherwise, which grows as 3^depth.
static WorldPose PoseOf(const Transform* t) {
    const Transform* chain[32];
    int n = 0;
    for (const Transform* a = t; a && n < 32; a = a->parent()) chain[n++] = a;
    const Transform* top = chain[n - 1];
    WorldPose w;
    if (top->parent()) {
        w = PoseOf(top->parent());  // deeper than the chain: the rest the slow way round
        w.position = w.rotation * Vector3::Scale(w.scale, top->localPosition()) + w.position;
        w.rotation = w.rotation * top->localRotation();
        w.scale = Vector3::Scale(w.scale, top->localScale());
    } else {
        w = {top->localPosition(), top->localRotation(), top->localScale()};
    }
    for (int i = n - 2; i >= 0; --i) {
        const Transform* c = chain[i];
        w.position = w.rotation * Vector3::Scale(w.scale, c->localPosition()) + w.position;
        w.rotation = w.rotation * c->localRotation();
        w.scale = Vector3::Scale(w.scale, c->localScale());
    }
    return w;
}

Vector3 Transform::position() const { return parent_ ? PoseOf(this).position : localPosition_; }

void Transform::set_position(Vector3 world) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
    Moved();
}

Quaternion Transform::rotation() const { return parent_ ? PoseOf(this).rotation : localRotation_; }

void Transform::set_rotation(Quaternion world) {
    localRotation_ = parent_ ? parent_->rotation().Inverse() * world : world;
    Moved();
}

Vector3 Transform::lossyScale() const { return parent_ ? PoseOf(this).scale : localScale_; }

Vector3 Transform::TransformPoint(Vector3 local) const {
    WorldPose w = PoseOf(this);
    return w.rotation * Vector3::Scale(w.scale, local) + w.position;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    WorldPose w = PoseOf(this);
    Vector3 d = w.rotation.Inverse() * (world - w.position);
    Vector3 s = w.scale;
    auto safe = [](float v, float k) { return k == 0.f ? 0.f : v / k; };
    return {safe(d.x, s.x), safe(d.y, s.y), safe(d.z, s.z)};
}

void Transform::LookAt(Vector3 worldTarget) {
    Vector3 dir = (worldTarget - position()).normalized();
    if (dir.sqrMagnitude() == 0.f) return;
    float yaw = std::atan2(dir.x, dir.z) * Mathf::Rad2Deg;
    float pitch = -std::asin(Mathf::Clamp(dir.y, -1.f, 1.f)) * Mathf::Rad2Deg;
    set_rotation(Quaternion::Euler(pitch, yaw, 0.f));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_ || newParent == this || (newParent && newParent->IsChildOf(this))) return;
    Vector3 p = position();
    Quaternion r = rotation();
    Vector3 s = lossyScale();
    World::Get().Reparent(this, newParent);
    if (worldPositionStays) {
        set_position(p);
        set_rotation(r);
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
        auto safe = [](float v, float k) { return k == 0.f ? v : v / k; };
        localScale_ = {safe(s.x, ps.x), safe(s.y, ps.y), safe(s.z, ps.z)};
        Moved();
    }
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) throw std::out_of_range("Transform child out of bounds");
    return children_[static_cast<size_t>(index)];
}

Transform* Transform::Find(const std::string& childName) const {
    for (Transform* c : children_)
        if (c->gameObject()->name == childName) return c;
    return nullptr;
}

int Transform::GetSiblingIndex() const {
    if (parent_) {
        const auto& sib = parent_->children_;
        return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
    }
    auto roots = gameObject()->scene().GetRootGameObjects();
    return static_cast<int>(std::find(roots.begin(), roots.end(), gameObject()) - roots.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

}  // namespace engine
