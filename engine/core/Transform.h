#pragma once
// Position, rotation and scale relative to a parent, with the children in sibling order.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Transform : public Component {
public:
    Vector3 localPosition() const { return localPosition_; }
    void set_localPosition(Vector3 v) { localPosition_ = v; Moved(); }
    Quaternion localRotation() const { return localRotation_; }
    void set_localRotation(Quaternion q) { localRotation_ = q; Moved(); }
    Vector3 localScale() const { return localScale_; }
    void set_localScale(Vector3 v) { localScale_ = v; Moved(); }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void set_localEulerAngles(Vector3 e) { set_localRotation(Quaternion::Euler(e)); }

    Vector3 position() const;
    void set_position(Vector3 world);
    Quaternion rotation() const;
    void set_rotation(Quaternion world);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void set_eulerAngles(Vector3 e) { set_rotation(Quaternion::Euler(e)); }
    Vector3 lossyScale() const;
    void SetPositionAndRotation(Vector3 p, Quaternion q) { set_position(p); set_rotation(q); }

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    void Translate(Vector3 delta) { set_position(position() + delta); }
    void Rotate(Vector3 eulers) { set_localRotation(localRotation_ * Quaternion::Euler(eulers)); }
    void LookAt(Vector3 worldTarget);

    Transform* parent() const { return parent_; }
    // worldPositionStays keeps the world pose, as the scene editor does when re-parenting.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform* root();
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    Transform* Find(const std::string& childName) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* other) const;

    // Every write to a local pose or a parent link takes the next number of one counter. A cache
    // of world poses keeps the counter's value from when it looked, and looks again only once
    // this object or one above it was written since.
    static std::uint64_t PoseClock() { return poseClock_; }
    bool MovedSince(std::uint64_t clock) const {
        for (const Transform* t = this; t; t = t->parent_)
            if (t->poseStamp_ > clock) return true;
        return false;
    }
    // As MovedSince, leaving out the writes to `skip` itself (those above it still count): a
    // pose kept relative to `skip` stands through them.
    bool MovedSinceExcept(std::uint64_t clock, const Transform* skip) const {
        for (const Transform* t = this; t; t = t->parent_)
            if (t != skip && t->poseStamp_ > clock) return true;
        return false;
    }

private:
    friend class GameObject;
    friend class World;
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    void Moved() { poseStamp_ = ++poseClock_; }
    static inline std::uint64_t poseClock_ = 0;
    std::uint64_t poseStamp_ = ++poseClock_;
};

}  // namespace engine
