/*
 * Implements the scene object as a thin front for World, which handles creation, attachment and
 * activation. Searches walk World's list of active objects, so with duplicate names or tags the
 * single-result ones return the first in that order. Instantiate wraps creation and the prefab
 * call in a build batch.
 */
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
    // Components already queued for destruction are still in the list but are left out of the
    // result.
    for (const auto& c : components_)
        if (!c->destroyQueued()) out.push_back(c.get());
    return out;
}

void GameObject::SetActive(bool value) { World::Get().SetActive(this, value); }

bool GameObject::activeInHierarchy() const {
    // One inactive ancestor is enough: a child whose own flag is true still reports false.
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
    // Must be paired with EndBuild below; the prefab adds its components between the two.
    w.BeginBuild();
    GameObject* go = GameObject::Create("New Game Object", parent);
    // An empty prefab is skipped and yields a bare object.
    World::Guard(nullptr, "Instantiate", [&] { if (prefab) prefab(*go); });
    w.EndBuild();
    return go;
}

GameObject* Instantiate(const Prefab& prefab, Vector3 position, Quaternion rotation, Transform* parent) {
    // The pose is placed inside the batch, so Awake already sees it.
    return Instantiate(
        [&](GameObject& go) {
            if (prefab) prefab(go);
            // Set after the prefab has run, so this pose replaces one the prefab chose.
            go.transform()->SetPositionAndRotation(position, rotation);
        },
        parent);
}

}  // namespace engine
