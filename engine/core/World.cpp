#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/core/InvokeTimers.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/SceneEdits.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

namespace engine {

World& World::Get() {
    static World w;
    return w;
}

void World::Guard(const Component* c, const char* what, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        std::string where = c && c->gameObject() ? c->gameObject()->name : std::string("?");
        Debug::LogError(std::string(e.what()) + " (in " + what + " of " + where + ")");
    } catch (...) {
        Debug::LogError(std::string("unknown exception (in ") + what + ")");
    }
}

// ---------------------------------------------------------------- lifecycle steps

void World::Wake(MonoBehaviour* b) {
    if (b->awoken_) return;
    b->awoken_ = true;
    Guard(b, "Awake", [&] { b->Awake(); });
}

// `alive` is taken before any callback that might free the behaviour.
void World::Enable(MonoBehaviour* b, const std::shared_ptr<bool>& alive) {
    if (!*alive || !b->enabled_ || b->live_ || !b->gameObject()->activeInHierarchy()) return;
    b->live_ = true;
    Guard(b, "OnEnable", [&] { b->OnEnable(); });
}

void World::WakeAndEnable(MonoBehaviour* b) {
    auto alive = b->LifeToken();
    Wake(b);
    Enable(b, alive);
}

void World::Disable(MonoBehaviour* b) {
    if (!b->live_) return;
    b->live_ = false;
    Guard(b, "OnDisable", [&] { b->OnDisable(); });
}

void World::Retire(MonoBehaviour* b) {
    StopOwnedBy(b);  // OnDisable may have started something
    if (b->awoken_) Guard(b, "OnDestroy", [&] { b->OnDestroy(); });
    Forget(b);
}

// ---------------------------------------------------------------- objects

GameObject* World::CreateGameObject(const std::string& name, Transform* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(name));
    GameObject* go = owned.get();
    objects_.emplace(go, std::move(owned));
    auto t = std::unique_ptr<Transform>(new Transform());
    t->gameObject_ = go;
    t->name = name;
    go->transform_ = t.get();
    go->components_.push_back(std::move(t));
    if (parent) {
        go->transform_->parent_ = parent;
        parent->children_.push_back(go->transform_);
    } else {
        int scene = buildDepth_ > 0 && buildingScene != 0 ? buildingScene : activeScene;
        if (!scenes.count(scene)) scene = SceneManager::NewScene("Untitled");
        go->sceneHandle_ = scene;
        scenes[scene].roots.push_back(go);
    }
    return go;
}

int World::SceneOf(const GameObject* go) const {
    const Transform* t = go->transform();
    while (t->parent()) t = t->parent();
    return t->gameObject()->sceneHandle_;
}

void World::Attach(GameObject* go, std::unique_ptr<Component> c) {
    SceneEdits::Note();
    Component* raw = c.get();
    raw->gameObject_ = go;
    raw->name = go->name;
    go->components_.push_back(std::move(c));
    auto* mb = dynamic_cast<MonoBehaviour*>(raw);
    if (!mb) return;
    behaviours_.push_back(mb);
    pendingStart_.push_back(mb);
    if (buildDepth_ > 0) {
        pendingAwake_.push_back(mb);
        return;
    }
    if (go->activeInHierarchy()) WakeAndEnable(mb);
}

void World::BeginBuild() { ++buildDepth_; }

void World::EndBuild() {
    if (--buildDepth_ > 0) return;
    // Awake runs once the whole batch exists, so every field a builder set is in place.
    std::vector<MonoBehaviour*> batch;
    batch.swap(pendingAwake_);
    std::vector<std::shared_ptr<bool>> tokens;
    for (auto* b : batch) tokens.push_back(b->LifeToken());
    for (size_t i = 0; i < batch.size(); ++i) {
        MonoBehaviour* b = batch[i];
        if (!*tokens[i] || b->awoken_ || !b->gameObject()->activeInHierarchy()) continue;
        WakeAndEnable(b);
    }
}

void World::SetActive(GameObject* go, bool value) {
    if (go->activeSelf_ == value) return;
    SceneEdits::Note();
    bool wasActive = go->activeInHierarchy();
    go->activeSelf_ = value;
    bool nowActive = go->activeInHierarchy();
    if (!wasActive && nowActive) ActivateTree(go);
    if (wasActive && !nowActive) DeactivateTree(go);
}

void World::ActivateTree(GameObject* go) {
    if (!go->activeSelf_) return;
    auto token = go->LifeToken();
    for (size_t i = 0; i < go->components_.size() && *token; ++i) {
        auto* b = dynamic_cast<MonoBehaviour*>(go->components_[i].get());
        if (!b || b->destroyQueued()) continue;
        if (buildDepth_ > 0 && !b->awoken_) continue;  // the batch wakes it
        WakeAndEnable(b);
    }
    if (!*token) return;
    auto children = go->transform_->children_;
    for (Transform* ch : children) ActivateTree(ch->gameObject());
}

void World::DeactivateTree(GameObject* go) {
    for (auto& c : go->components_) {
        auto* b = dynamic_cast<MonoBehaviour*>(c.get());
        if (!b) continue;
        RoutineScheduler::Get().StopAll(b);
        Disable(b);
    }
    auto children = go->transform_->children_;
    for (Transform* ch : children)
        if (ch->gameObject()->activeSelf_) DeactivateTree(ch->gameObject());
}

void World::SetEnabled(Behaviour* b, bool value) {
    if (b->enabled_ == value) return;
    SceneEdits::Note();
    b->enabled_ = value;
    auto* mb = dynamic_cast<MonoBehaviour*>(b);
    if (!mb || !mb->awoken_ || !b->gameObject()->activeInHierarchy()) return;
    if (value) {
        Enable(mb, mb->LifeToken());
    } else {
        Disable(mb);
    }
}

void World::Reparent(Transform* t, Transform* newParent) {
    SceneEdits::Note();
    GameObject* go = t->gameObject();
    bool wasActive = go->activeInHierarchy();
    int scene = SceneOf(go);
    if (t->parent_) {
        auto& sib = t->parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), t), sib.end());
    } else if (scenes.count(go->sceneHandle_)) {
        auto& roots = scenes[go->sceneHandle_].roots;
        roots.erase(std::remove(roots.begin(), roots.end(), go), roots.end());
    }
    t->parent_ = newParent;
    t->Moved();
    if (newParent) {
        newParent->children_.push_back(t);
    } else {
        if (!scenes.count(scene)) scene = activeScene;
        go->sceneHandle_ = scene;
        scenes[scene].roots.push_back(go);
    }
    bool nowActive = go->activeInHierarchy();
    if (!wasActive && nowActive) ActivateTree(go);
    if (wasActive && !nowActive) DeactivateTree(go);
}

void World::MakePersistent(Object* obj) {
    GameObject* go = dynamic_cast<GameObject*>(obj);
    if (!go) {
        if (auto* c = dynamic_cast<Component*>(obj)) go = c->gameObject();
    }
    if (!go) return;
    Transform* root = go->transform();
    while (root->parent()) root = root->parent();
    GameObject* r = root->gameObject();
    if (r->sceneHandle_ == kPersistentScene) return;
    if (scenes.count(r->sceneHandle_)) {
        auto& roots = scenes[r->sceneHandle_].roots;
        roots.erase(std::remove(roots.begin(), roots.end(), r), roots.end());
    }
    if (!scenes.count(kPersistentScene)) {
        scenes[kPersistentScene] = SceneData{kPersistentScene, "DontDestroyOnLoad", -1, {}};
    }
    r->sceneHandle_ = kPersistentScene;
    scenes[kPersistentScene].roots.push_back(r);
}

void World::QueueDestroy(Object* obj, float delay) {
    SceneEdits::Note();
    if (delay > 0.f) {
        delayedDestroys_.push_back({obj, obj->LifeToken(), Time::time + delay});
        return;
    }
    if (obj->destroyQueued_) return;
    obj->destroyQueued_ = true;
    destroyQueue_.push_back({obj, obj->LifeToken(), 0});
}

void World::DestroyNow(Object* obj) {
    SceneEdits::Note();
    if (!obj || !obj->IsAlive()) return;
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        DestroyTree(go);
    } else if (auto* c = dynamic_cast<Component*>(obj)) {
        if (dynamic_cast<Transform*>(c)) {
            DestroyTree(c->gameObject());
        } else {
            DestroyComponent(c);
        }
    }
}

void World::StopOwnedBy(const Component* c) {
    if (auto* b = dynamic_cast<const MonoBehaviour*>(c)) {
        RoutineScheduler::Get().StopAll(b);
        InvokeTimers::Get().Cancel(b, nullptr);
    }
}

void World::Forget(MonoBehaviour* b) {
    std::replace(behaviours_.begin(), behaviours_.end(), b, static_cast<MonoBehaviour*>(nullptr));
    std::replace(pendingStart_.begin(), pendingStart_.end(), b, static_cast<MonoBehaviour*>(nullptr));
    std::replace(pendingAwake_.begin(), pendingAwake_.end(), b, static_cast<MonoBehaviour*>(nullptr));
}

void World::DestroyComponent(Component* c) {
    SceneEdits::Note();
    GameObject* go = c->gameObject();
    auto token = c->LifeToken();
    if (auto* b = dynamic_cast<MonoBehaviour*>(c)) {
        StopOwnedBy(b);
        Disable(b);
        Retire(b);
    }
    if (!*token) return;
    auto& comps = go->components_;
    auto it = std::find_if(comps.begin(), comps.end(), [&](auto& p) { return p.get() == c; });
    if (it != comps.end()) {
        std::unique_ptr<Component> doomed = std::move(*it);
        comps.erase(it);
        doomed->MarkDead();
    }
}

void World::DestroyTree(GameObject* go) {
    SceneEdits::Note();
    if (!objects_.count(go)) return;
    // Callbacks first, over the whole tree, while every object is still reachable.
    std::vector<GameObject*> tree;
    std::function<void(GameObject*)> collect = [&](GameObject* g) {
        tree.push_back(g);
        for (Transform* ch : g->transform_->children_) collect(ch->gameObject());
    };
    collect(go);
    for (GameObject* g : tree) {
        for (auto& c : g->components_) {
            auto* b = dynamic_cast<MonoBehaviour*>(c.get());
            if (!b) continue;
            StopOwnedBy(b);
            Disable(b);
        }
    }
    for (GameObject* g : tree) {
        for (size_t i = 0; i < g->components_.size(); ++i)
            if (auto* b = dynamic_cast<MonoBehaviour*>(g->components_[i].get())) Retire(b);
    }
    // Detach the top, then free bottom-up.
    Transform* t = go->transform_;
    if (t->parent_) {
        auto& sib = t->parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), t), sib.end());
        t->parent_ = nullptr;
    } else if (scenes.count(go->sceneHandle_)) {
        auto& roots = scenes[go->sceneHandle_].roots;
        roots.erase(std::remove(roots.begin(), roots.end(), go), roots.end());
    }
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        GameObject* g = *it;
        for (auto& c : g->components_) c->MarkDead();
        g->MarkDead();
        auto node = objects_.find(g);
        if (node != objects_.end()) {
            std::unique_ptr<GameObject> doomed = std::move(node->second);
            objects_.erase(node);
            doomed->transform_->children_.clear();
        }
    }
}

void World::QueueDueDestroys() {
    for (auto& d : delayedDestroys_) {
        if (*d.alive && Time::time + 1e-9 >= d.fireAt) {
            QueueDestroy(d.obj, 0);
            d.obj = nullptr;
        }
    }
    delayedDestroys_.erase(std::remove_if(delayedDestroys_.begin(), delayedDestroys_.end(),
                                          [](const DestroyEntry& d) { return !d.obj || !*d.alive; }),
                           delayedDestroys_.end());
}

void World::FlushDestroys() {
    while (!destroyQueue_.empty()) {
        std::vector<DestroyEntry> batch;
        batch.swap(destroyQueue_);
        for (auto& e : batch)
            if (*e.alive) DestroyNow(e.obj);
    }
}

std::vector<GameObject*> World::AllGameObjects(bool includeInactive) const {
    std::vector<GameObject*> out;
    std::function<void(GameObject*)> walk = [&](GameObject* g) {
        if (g->destroyQueued()) return;
        if (!includeInactive && !g->activeInHierarchy()) return;
        out.push_back(g);
        for (Transform* ch : g->transform_->children_) walk(ch->gameObject());
    };
    for (int h : loadOrder) {
        auto it = scenes.find(h);
        if (it == scenes.end()) continue;
        auto roots = it->second.roots;
        for (GameObject* g : roots) walk(g);
    }
    if (auto it = scenes.find(kPersistentScene); it != scenes.end()) {
        auto roots = it->second.roots;
        for (GameObject* g : roots) walk(g);
    }
    return out;
}

// ---------------------------------------------------------------- frame passes

void World::RunStarts() {
    // Components added by a Start run get their own Start in the same pass.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        MonoBehaviour* b = pendingStart_[i];
        if (!b) continue;
        if (b->started_) { pendingStart_[i] = nullptr; continue; }
        if (!b->live_) continue;  // waits until enabled
        if (b->destroyPending()) continue;  // goes at the end of the frame without starting
        b->started_ = true;
        pendingStart_[i] = nullptr;
        Guard(b, "Start", [&] { b->Start(); });
    }
    pendingStart_.erase(std::remove(pendingStart_.begin(), pendingStart_.end(), nullptr), pendingStart_.end());
}

void World::CallLive(void (MonoBehaviour::*fn)(), const char* what) {
    size_t count = behaviours_.size();
    for (size_t i = 0; i < count; ++i) {
        MonoBehaviour* b = behaviours_[i];
        // Only a queued destroy marks an object; with none queued no walk up the tree can find one.
        if (b && b->started_ && b->live_ && (destroyQueue_.empty() || !b->destroyPending()))
            Guard(b, what, [&] { (b->*fn)(); });
    }
}

void World::BroadcastApplication(const std::function<void(MonoBehaviour*)>& fn) {
    size_t count = behaviours_.size();
    for (size_t i = 0; i < count; ++i) {
        MonoBehaviour* b = behaviours_[i];
        if (b && b->live_) Guard(b, "application callback", [&] { fn(b); });
    }
}

void World::Compact() {
    behaviours_.erase(std::remove(behaviours_.begin(), behaviours_.end(), nullptr), behaviours_.end());
}

void World::Reset() {
    for (int pass = 0; pass < 3 && !objects_.empty(); ++pass) {
        std::vector<GameObject*> roots;
        for (auto& [go, owned] : objects_)
            if (!go->transform()->parent()) roots.push_back(go);
        for (GameObject* g : roots)
            if (g->IsAlive()) DestroyTree(g);
    }
    objects_.clear();
    destroyQueue_.clear();
    delayedDestroys_.clear();
    behaviours_.clear();
    pendingStart_.clear();
    pendingAwake_.clear();
    buildDepth_ = 0;
    buildingScene = 0;
    scenes.clear();
    loadOrder.clear();
    activeScene = 0;
}

}  // namespace engine
