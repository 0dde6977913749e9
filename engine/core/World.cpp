#include "engine/core/World.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <typeinfo>

#include "engine/core/Debug.h"
#include "engine/core/MainLoop.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
std::atomic<std::uint64_t> g_nextId{1};
constexpr int kPersistentScene = -1;
}  // namespace

// ---------------------------------------------------------------- Object

Object::Object() : alive_(std::make_shared<bool>(true)), id_(g_nextId++) {}
Object::~Object() { *alive_ = false; }

void Object::Destroy(Object* obj, float delay) {
    if (obj && obj->IsAlive()) World::Get().QueueDestroy(obj, delay);
}

void Object::DontDestroyOnLoad(Object* obj) {
    if (obj && obj->IsAlive()) World::Get().MakePersistent(obj);
}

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
        int scene = buildDepth_ > 0 && buildingScene_ != 0 ? buildingScene_ : activeScene;
        if (!scenes.count(scene)) scene = NewScene("Untitled");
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
    if (go->activeInHierarchy()) {
        mb->awoken_ = true;
        Guard(mb, "Awake", [&] { mb->Awake(); });
        if (mb->IsAlive() && mb->enabled_ && !mb->live_ && go->activeInHierarchy()) {
            mb->live_ = true;
            Guard(mb, "OnEnable", [&] { mb->OnEnable(); });
        }
    }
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
        b->awoken_ = true;
        Guard(b, "Awake", [&] { b->Awake(); });
        if (*tokens[i] && b->enabled_ && !b->live_ && b->gameObject()->activeInHierarchy()) {
            b->live_ = true;
            Guard(b, "OnEnable", [&] { b->OnEnable(); });
        }
    }
}

void World::SetActive(GameObject* go, bool value) {
    if (go->activeSelf_ == value) return;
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
        if (!b->awoken_) {
            b->awoken_ = true;
            Guard(b, "Awake", [&] { b->Awake(); });
        }
        if (*token && b->enabled_ && !b->live_ && go->activeInHierarchy()) {
            b->live_ = true;
            Guard(b, "OnEnable", [&] { b->OnEnable(); });
        }
    }
    if (!*token) return;
    auto children = go->transform_->children_;
    for (Transform* ch : children) ActivateTree(ch->gameObject());
}

void World::DeactivateTree(GameObject* go) {
    for (auto& c : go->components_) {
        auto* b = dynamic_cast<MonoBehaviour*>(c.get());
        if (!b) continue;
        StopAll(b);
        if (b->live_) {
            b->live_ = false;
            Guard(b, "OnDisable", [&] { b->OnDisable(); });
        }
    }
    auto children = go->transform_->children_;
    for (Transform* ch : children)
        if (ch->gameObject()->activeSelf_) DeactivateTree(ch->gameObject());
}

void World::SetEnabled(Behaviour* b, bool value) {
    if (b->enabled_ == value) return;
    b->enabled_ = value;
    auto* mb = dynamic_cast<MonoBehaviour*>(b);
    if (!mb || !mb->awoken_ || !b->gameObject()->activeInHierarchy()) return;
    if (value && !mb->live_) {
        mb->live_ = true;
        Guard(mb, "OnEnable", [&] { mb->OnEnable(); });
    } else if (!value && mb->live_) {
        mb->live_ = false;
        Guard(mb, "OnDisable", [&] { mb->OnDisable(); });
    }
}

void World::Reparent(Transform* t, Transform* newParent) {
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
    if (delay > 0.f) {
        delayedDestroys_.push_back({obj, obj->LifeToken(), Time::time + delay});
        return;
    }
    if (obj->destroyQueued_) return;
    obj->destroyQueued_ = true;
    destroyQueue_.push_back({obj, obj->LifeToken(), 0});
}

void World::DestroyNow(Object* obj) {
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
        StopAll(b);
        CancelInvoke(b, nullptr);
    }
}

void World::MarkDeadBehaviour(MonoBehaviour* b) {
    std::replace(behaviours_.begin(), behaviours_.end(), b, static_cast<MonoBehaviour*>(nullptr));
    std::replace(pendingStart_.begin(), pendingStart_.end(), b, static_cast<MonoBehaviour*>(nullptr));
    std::replace(pendingAwake_.begin(), pendingAwake_.end(), b, static_cast<MonoBehaviour*>(nullptr));
}

void World::DestroyComponent(Component* c) {
    GameObject* go = c->gameObject();
    auto token = c->LifeToken();
    if (auto* b = dynamic_cast<MonoBehaviour*>(c)) {
        StopOwnedBy(b);
        if (b->live_) {
            b->live_ = false;
            Guard(b, "OnDisable", [&] { b->OnDisable(); });
        }
        if (b->awoken_) Guard(b, "OnDestroy", [&] { b->OnDestroy(); });
        MarkDeadBehaviour(b);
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
            if (b->live_) {
                b->live_ = false;
                Guard(b, "OnDisable", [&] { b->OnDisable(); });
            }
        }
    }
    for (GameObject* g : tree) {
        for (size_t i = 0; i < g->components_.size(); ++i) {
            auto* b = dynamic_cast<MonoBehaviour*>(g->components_[i].get());
            if (!b) continue;
            StopOwnedBy(b);  // OnDisable may have started something
            if (b->awoken_) Guard(b, "OnDestroy", [&] { b->OnDestroy(); });
            MarkDeadBehaviour(b);
        }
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

// ---------------------------------------------------------------- routines

Coroutine World::Start(MonoBehaviour* owner, Routine routine) {
    if (!routine.Valid()) return {};
    if (!owner->gameObject()->activeInHierarchy()) {
        Debug::LogError("Coroutine couldn't be started because the game object '" + owner->gameObject()->name +
                        "' is inactive!");
        return {};
    }
    Routine::Handle h = routine.Release();
    h.promise().owner = owner;
    auto state = h.promise().state;
    routines_.push_back({h, owner, owner->LifeToken(), state, false});
    ResumeEntry(routines_.size() - 1);
    return Coroutine(state);
}

void World::StartChild(MonoBehaviour* owner, Routine::Handle h) {
    h.promise().owner = owner;
    routines_.push_back({h, owner, owner ? owner->LifeToken() : nullptr, h.promise().state, false});
    ResumeEntry(routines_.size() - 1);
}

bool Routine::await_suspend(Handle parent) {
    Handle child = Release();
    auto state = child.promise().state;
    World::Get().StartChild(parent.promise().owner, child);
    if (state->done || state->stopped) return false;  // finished at once: carry on
    parent.promise().wait = WaitSpec{WaitKind::Child, 0, [state] { return state->done || state->stopped; }, 0};
    return true;
}

void World::ResumeEntry(size_t index) {
    Routine::Handle h = routines_[index].h;
    Routine::Handle previous = running_;
    running_ = h;
    h.promise().wait = WaitSpec{};
    h.resume();
    running_ = previous;
    // The vector may have grown while the routine ran.
    RoutineEntry& e = routines_[index];
    if (e.dead) {  // stopped from inside itself
        h.destroy();
        e.h = {};
        return;
    }
    if (h.done()) {
        if (h.promise().error) {
            try {
                std::rethrow_exception(h.promise().error);
            } catch (const std::exception& ex) {
                Debug::LogError(std::string(ex.what()) + " (in a routine of " +
                                (e.owner && *e.ownerAlive ? e.owner->gameObject()->name : std::string("?")) + ")");
            } catch (...) {
                Debug::LogError("unknown exception (in a routine)");
            }
        }
        e.state->done = true;
        e.dead = true;
        h.destroy();
        e.h = {};
    }
}

void World::Stop(const std::shared_ptr<RoutineState>& state) {
    for (auto& e : routines_) {
        if (e.dead || e.state != state) continue;
        e.dead = true;
        e.state->stopped = true;
        if (e.h && e.h != running_) {
            e.h.destroy();
            e.h = {};
        }
    }
}

void World::StopAll(const MonoBehaviour* owner) {
    for (auto& e : routines_) {
        if (e.dead || e.owner != owner) continue;
        e.dead = true;
        e.state->stopped = true;
        if (e.h && e.h != running_) {
            e.h.destroy();
            e.h = {};
        }
    }
}

void World::ResumePass(const std::function<bool(const WaitSpec&)>& ready) {
    size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        if (routines_[i].dead || !routines_[i].h) continue;
        if (routines_[i].ownerAlive && !*routines_[i].ownerAlive) {
            routines_[i].dead = true;
            routines_[i].state->stopped = true;
            routines_[i].h.destroy();
            routines_[i].h = {};
            continue;
        }
        const WaitSpec& w = routines_[i].h.promise().wait;
        bool go = w.kind == WaitKind::Child ? w.predicate() : ready(w);
        if (go) ResumeEntry(i);
    }
}

void World::CompactRoutines() {
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const RoutineEntry& e) { return e.dead && !e.h; }),
                    routines_.end());
}

static void SetWait(Routine::Handle h, WaitKind kind, double until, std::function<bool()> pred, long long frame) {
    h.promise().wait = WaitSpec{kind, until, std::move(pred), frame};
}

void WaitForNextFrame::await_suspend(Routine::Handle h) const {
    SetWait(h, WaitKind::NextFrame, 0, nullptr, Time::frameCount);
}
void WaitForEndOfFrame::await_suspend(Routine::Handle h) const {
    SetWait(h, WaitKind::EndOfFrame, 0, nullptr, World::Get().EndOfFramePass());
}
void WaitForFixedUpdate::await_suspend(Routine::Handle h) const {
    SetWait(h, WaitKind::FixedUpdate, 0, nullptr, World::Get().FixedPass());
}
void WaitForSeconds::await_suspend(Routine::Handle h) const {
    SetWait(h, WaitKind::Seconds, Time::time + seconds, nullptr, Time::frameCount);
}
void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    SetWait(h, WaitKind::SecondsRealtime, Time::unscaledTime + seconds, nullptr, Time::frameCount);
}
void WaitUntil::await_suspend(Routine::Handle h) const {
    SetWait(h, WaitKind::Until, 0, predicate, Time::frameCount);
}
void WaitWhile::await_suspend(Routine::Handle h) const {
    auto p = predicate;
    SetWait(h, WaitKind::Until, 0, [p] { return !p(); }, Time::frameCount);
}
void AsyncOperation::await_suspend(Routine::Handle h) {
    SetWait(h, WaitKind::Until, 0, [this] { return isDone; }, Time::frameCount - 1);
}

void World::AddInvoke(MonoBehaviour* owner, const std::string& name, float time, float rate, std::function<void()> fn) {
    invokes_.push_back({owner, owner->LifeToken(), name, Time::time + std::max(0.f, time), rate, std::move(fn), false});
}

void World::CancelInvoke(const MonoBehaviour* owner, const std::string* name) {
    for (auto& e : invokes_)
        if (e.owner == owner && (!name || e.name == *name)) e.dead = true;
}

bool World::IsInvoking(const MonoBehaviour* owner, const std::string* name) const {
    for (const auto& e : invokes_)
        if (!e.dead && e.owner == owner && *e.ownerAlive && (!name || e.name == *name)) return true;
    return false;
}

// ---------------------------------------------------------------- scenes

int World::NewScene(const std::string& name) {
    int h = nextSceneHandle_++;
    SceneData d;
    d.handle = h;
    d.name = name;
    auto it = std::find(buildOrder.begin(), buildOrder.end(), name);
    d.buildIndex = it == buildOrder.end() ? -1 : static_cast<int>(it - buildOrder.begin());
    scenes[h] = d;
    loadOrder.push_back(h);
    if (activeScene == 0 || !scenes.count(activeScene)) activeScene = h;
    return h;
}

void World::UnloadSceneNow(int handle) {
    auto it = scenes.find(handle);
    if (it == scenes.end()) return;
    auto roots = it->second.roots;
    for (GameObject* g : roots)
        if (g->IsAlive()) DestroyTree(g);
    scenes.erase(handle);
    loadOrder.erase(std::remove(loadOrder.begin(), loadOrder.end(), handle), loadOrder.end());
    if (activeScene == handle) activeScene = loadOrder.empty() ? 0 : loadOrder.front();
    for (auto& cb : SceneManager::sceneUnloaded) Guard(nullptr, "sceneUnloaded", [&] { cb(Scene(handle)); });
}

void World::ActivateOperation(AsyncOperation& op) {
    if (op.unload) {
        Scene s = SceneManager::GetSceneByName(op.sceneName);
        if (s.IsValid()) {
            UnloadSceneNow(s.handle());
        } else {
            op.failed = true;
        }
        return;
    }
    if (op.mode == LoadSceneMode::Single) {
        auto loaded = loadOrder;
        for (int h : loaded) UnloadSceneNow(h);
        activeScene = 0;
    }
    int h = NewScene(op.sceneName);
    if (op.mode == LoadSceneMode::Single) activeScene = h;
    int previousBuilding = buildingScene_;
    buildingScene_ = h;
    BeginBuild();
    Guard(nullptr, "scene builder", [&] { builders[op.sceneName](Scene(h)); });
    EndBuild();
    buildingScene_ = previousBuilding;
    for (auto& cb : SceneManager::sceneLoaded) Guard(nullptr, "sceneLoaded", [&] { cb(Scene(h), op.mode); });
}

// ---------------------------------------------------------------- frame

void World::Post(std::function<void()> fn) {
    std::lock_guard lock(postMutex_);
    posted_.push_back(std::move(fn));
}

bool World::HasPosted() {
    std::lock_guard lock(postMutex_);
    return !posted_.empty();
}

void World::RunStarts() {
    // Components added by a Start run get their own Start in the same pass.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        MonoBehaviour* b = pendingStart_[i];
        if (!b) continue;
        if (b->started_) { pendingStart_[i] = nullptr; continue; }
        if (!b->live_) continue;  // waits until enabled
        b->started_ = true;
        pendingStart_[i] = nullptr;
        Guard(b, "Start", [&] { b->Start(); });
    }
    pendingStart_.erase(std::remove(pendingStart_.begin(), pendingStart_.end(), nullptr), pendingStart_.end());
}

void World::ForEachLive(void (MonoBehaviour::*fn)(), const char* what) {
    size_t count = behaviours_.size();
    for (size_t i = 0; i < count; ++i) {
        MonoBehaviour* b = behaviours_[i];
        if (b && b->started_ && b->live_) Guard(b, what, [&] { (b->*fn)(); });
    }
}

void World::BroadcastApplication(const std::function<void(MonoBehaviour*)>& fn) {
    size_t count = behaviours_.size();
    for (size_t i = 0; i < count; ++i) {
        MonoBehaviour* b = behaviours_[i];
        if (b && b->live_) Guard(b, "application callback", [&] { fn(b); });
    }
}

void World::Frame() {
    Time::frameCount += 1;
    Time::unscaledDeltaTime = MainLoop::frameDelta;
    Time::deltaTime = MainLoop::frameDelta * Time::timeScale;
    Time::unscaledTime += Time::unscaledDeltaTime;
    Time::realtimeSinceStartup += Time::unscaledDeltaTime;
    Time::time += Time::deltaTime;

    // 1. posted work, scene operations
    std::vector<std::function<void()>> posted;
    {
        std::lock_guard lock(postMutex_);
        posted.swap(posted_);
    }
    for (auto& fn : posted) Guard(nullptr, "posted work", fn);
    if (!operations.empty()) {
        auto op = operations.front();
        if (op->unload || op->progress >= 0.9f || op->priority < 0) {
            if (op->unload || op->allowSceneActivation) {
                operations.pop_front();
                ActivateOperation(*op);
                op->progress = 1.f;
                op->isDone = true;
                for (auto& cb : op->completed) Guard(nullptr, "load completed", [&] { cb(*op); });
            }
        } else {
            op->progress = std::min(0.9f, op->progress + 0.3f);
        }
    }

    // 2. Start
    RunStarts();

    // 3. physics
    fixedAccumulator_ += Time::deltaTime;
    while (fixedAccumulator_ >= Time::fixedDeltaTime - 1e-9) {
        fixedAccumulator_ -= Time::fixedDeltaTime;
        Time::fixedTime += Time::fixedDeltaTime;
        Time::inFixedTimeStep = true;
        float saved = Time::deltaTime;
        Time::deltaTime = Time::fixedDeltaTime;
        ForEachLive(&MonoBehaviour::FixedUpdate, "FixedUpdate");
        if (physicsStep) Guard(nullptr, "physics", [&] { physicsStep(Time::fixedDeltaTime); });
        long long pass = ++fixedPass_;
        ResumePass([pass](const WaitSpec& w) { return w.kind == WaitKind::FixedUpdate && w.frame < pass; });
        Time::deltaTime = saved;
        Time::inFixedTimeStep = false;
    }

    // 4. Update
    ForEachLive(&MonoBehaviour::Update, "Update");

    // 5. routines
    long long frame = Time::frameCount;
    ResumePass([frame](const WaitSpec& w) {
        switch (w.kind) {
            case WaitKind::None:
            case WaitKind::NextFrame: return w.frame < frame;
            case WaitKind::Seconds: return w.frame < frame && Time::time >= w.until - 1e-9;
            case WaitKind::SecondsRealtime: return w.frame < frame && Time::unscaledTime >= w.until - 1e-9;
            case WaitKind::Until: return w.frame < frame && w.predicate && w.predicate();
            default: return false;
        }
    });

    // 6. invoke timers, delayed destroys
    size_t invokeCount = invokes_.size();
    for (size_t i = 0; i < invokeCount; ++i) {
        if (invokes_[i].dead) continue;
        if (!*invokes_[i].ownerAlive) { invokes_[i].dead = true; continue; }
        if (Time::time + 1e-9 < invokes_[i].fireAt) continue;
        std::function<void()> fn = invokes_[i].fn;
        MonoBehaviour* owner = invokes_[i].owner;
        if (invokes_[i].rate > 0) {
            invokes_[i].fireAt += invokes_[i].rate;
        } else {
            invokes_[i].dead = true;
        }
        Guard(owner, "Invoke", fn);
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](const InvokeEntry& e) { return e.dead; }),
                   invokes_.end());
    for (auto& d : delayedDestroys_) {
        if (*d.alive && Time::time + 1e-9 >= d.fireAt) {
            QueueDestroy(d.obj, 0);
            d.obj = nullptr;
        }
    }
    delayedDestroys_.erase(std::remove_if(delayedDestroys_.begin(), delayedDestroys_.end(),
                                          [](const DestroyEntry& d) { return !d.obj || !*d.alive; }),
                           delayedDestroys_.end());

    // 7. LateUpdate
    ForEachLive(&MonoBehaviour::LateUpdate, "LateUpdate");

    // 8. end of frame
    long long eof = ++endOfFramePass_;
    ResumePass([eof](const WaitSpec& w) { return w.kind == WaitKind::EndOfFrame && w.frame < eof; });

    // 9. destroys
    FlushDestroys();
    CompactRoutines();
    behaviours_.erase(std::remove(behaviours_.begin(), behaviours_.end(), nullptr), behaviours_.end());
}

void World::Reset() {
    operations.clear();
    for (int pass = 0; pass < 3 && !objects_.empty(); ++pass) {
        std::vector<GameObject*> roots;
        for (auto& [go, owned] : objects_)
            if (!go->transform()->parent()) roots.push_back(go);
        for (GameObject* g : roots)
            if (g->IsAlive()) DestroyTree(g);
    }
    objects_.clear();
    for (auto& e : routines_)
        if (e.h) e.h.destroy();
    routines_.clear();
    invokes_.clear();
    destroyQueue_.clear();
    delayedDestroys_.clear();
    behaviours_.clear();
    pendingStart_.clear();
    pendingAwake_.clear();
    buildDepth_ = 0;
    buildingScene_ = 0;
    scenes.clear();
    loadOrder.clear();
    builders.clear();
    buildOrder.clear();
    activeScene = 0;
    nextSceneHandle_ = 1;
    fixedPass_ = 0;
    endOfFramePass_ = 0;
    fixedAccumulator_ = 0;
    SceneManager::sceneLoaded.clear();
    SceneManager::sceneUnloaded.clear();
    {
        std::lock_guard lock(postMutex_);
        posted_.clear();
    }
    if (physicsReset) physicsReset();
    Time::timeScale = 1.f;
    Time::deltaTime = Time::unscaledDeltaTime = 0.f;
    Time::time = Time::unscaledTime = Time::fixedTime = Time::realtimeSinceStartup = 0.0;
    Time::frameCount = 0;
    Time::fixedDeltaTime = 0.02f;
    MainLoop::frameDelta = 1.f / 60.f;
}

}  // namespace engine
