#include "engine/core/GameObject.h"

#include "engine/core/World.h"

namespace engine {

GameObject::GameObject(std::string objectName) { name = std::move(objectName); }
GameObject::~GameObject() = default;

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
    return World::Get().CreateGameObject(name, parent);
}

void GameObject::Attach(std::unique_ptr<Component> c) { World::Get().Attach(this, std::move(c)); }

std::vector<Component*> GameObject::GetAllComponents() const {
    std::vector<Component*> out;
    for (const auto& c : components_)
        if (!c->destroyQueued()) out.push_back(c.get());
    return out;
}

void GameObject::SetActive(bool value) { World::Get().SetActive(this, value); }

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (!t->gameObject()->activeSelf_) return false;
    return true;
}

Scene GameObject::scene() const { return Scene(World::Get().SceneOf(this)); }

GameObject* GameObject::Find(const std::string& name) {
    for (GameObject* g : World::Get().AllGameObjects(false))
        if (g->name == name) return g;
    return nullptr;
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
    for (GameObject* g : World::Get().AllGameObjects(false))
        if (g->tag == tag) return g;
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    for (GameObject* g : World::Get().AllGameObjects(false))
        if (g->tag == tag) out.push_back(g);
    return out;
}

GameObject* Instantiate(const Prefab& prefab, Transform* parent) {
    World& w = World::Get();
    w.BeginBuild();
    GameObject* go = GameObject::Create("New Game Object", parent);
    World::Guard(nullptr, "Instantiate", [&] { if (prefab) prefab(*go); });
    w.EndBuild();
    return go;
}

GameObject* Instantiate(const Prefab& prefab, Vector3 position, Quaternion rotation, Transform* parent) {
    // The pose is placed inside the batch, so Awake already sees it.
    return Instantiate(
        [&](GameObject& go) {
            if (prefab) prefab(go);
            go.transform()->SetPositionAndRotation(position, rotation);
        },
        parent);
}

// ---------------------------------------------------------------- Component

Transform* Component::transform() const { return gameObject_->transform(); }
const std::string& Component::tag() const { return gameObject_->tag; }
bool Component::CompareTag(const std::string& t) const { return gameObject_->tag == t; }

void Behaviour::set_enabled(bool value) { World::Get().SetEnabled(this, value); }
bool Behaviour::isActiveAndEnabled() const { return enabled_ && gameObject()->activeInHierarchy(); }

MonoBehaviour::~MonoBehaviour() = default;

Coroutine MonoBehaviour::StartCoroutine(Routine routine) { return World::Get().Start(this, std::move(routine)); }
void MonoBehaviour::StopCoroutine(const Coroutine& routine) {
    if (routine.State()) World::Get().Stop(routine.State());
}
void MonoBehaviour::StopAllCoroutines() { World::Get().StopAll(this); }

void MonoBehaviour::Invoke(const std::string& methodName, float time, std::function<void()> method) {
    World::Get().AddInvoke(this, methodName, time, -1.f, std::move(method));
}
void MonoBehaviour::InvokeRepeating(const std::string& methodName, float time, float repeatRate,
                                    std::function<void()> method) {
    World::Get().AddInvoke(this, methodName, time, repeatRate, std::move(method));
}
void MonoBehaviour::CancelInvoke() { World::Get().CancelInvoke(this, nullptr); }
void MonoBehaviour::CancelInvoke(const std::string& methodName) { World::Get().CancelInvoke(this, &methodName); }
bool MonoBehaviour::IsInvoking() const { return World::Get().IsInvoking(this, nullptr); }
bool MonoBehaviour::IsInvoking(const std::string& methodName) const {
    return World::Get().IsInvoking(this, &methodName);
}

// ---------------------------------------------------------------- Transform

Vector3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::set_position(Vector3 world) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
}

Quaternion Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::set_rotation(Quaternion world) {
    localRotation_ = parent_ ? parent_->rotation().Inverse() * world : world;
}

Vector3 Transform::lossyScale() const {
    return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector3 p = rotation() * Vector3::Scale(lossyScale(), local) + position();
    return p;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector3 d = rotation().Inverse() * (world - position());
    Vector3 s = lossyScale();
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
