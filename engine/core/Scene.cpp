/*
 * Looks the handle up in World's scene table on each query, so a kept Scene turns invalid once its
 * scene is unloaded, and then gives an empty name, -1 or no objects.
 */
#include "engine/core/Scene.h"

#include "engine/core/World.h"

namespace engine {

namespace {
const SceneData* Find(int handle) {
    auto& s = World::Get().scenes;
    auto it = s.find(handle);
    return it == s.end() ? nullptr : &it->second;
}
}  // namespace

bool Scene::IsValid() const { return Find(handle_) != nullptr; }
// Already true while the scene's builder runs, because the table entry is made before it.
bool Scene::isLoaded() const { return IsValid(); }
std::string Scene::name() const {
    const SceneData* d = Find(handle_);
    return d ? d->name : std::string();
}
int Scene::buildIndex() const {
    const SceneData* d = Find(handle_);
    return d ? d->buildIndex : -1;
}
std::vector<GameObject*> Scene::GetRootGameObjects() const {
    const SceneData* d = Find(handle_);
    if (!d) return {};
    std::vector<GameObject*> out;
    for (GameObject* g : d->roots)
        if (!g->destroyQueued()) out.push_back(g);
    return out;
}

}  // namespace engine
