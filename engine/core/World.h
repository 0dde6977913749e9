#pragma once
// The engine's object graph behind GameObject, SceneManager and MainLoop: every object, which
// scene each root belongs to, and the lifecycle steps every path goes through. Game code does
// not use it; engine modules and tests may.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

struct SceneData {
    int handle = 0;
    std::string name;
    int buildIndex = -1;
    std::vector<GameObject*> roots;
};

class World {
public:
    static constexpr int kPersistentScene = -1;

    static World& Get();

    // Objects.
    GameObject* CreateGameObject(const std::string& name, Transform* parent);
    void Attach(GameObject* go, std::unique_ptr<Component> c);
    void QueueDestroy(Object* obj, float delay);
    void DestroyNow(Object* obj);
    void DestroyTree(GameObject* go);
    void MakePersistent(Object* obj);
    void SetActive(GameObject* go, bool value);
    void SetEnabled(Behaviour* b, bool value);
    void Reparent(Transform* t, Transform* newParent);
    void BeginBuild();
    void EndBuild();
    std::vector<GameObject*> AllGameObjects(bool includeInactive) const;
    int SceneOf(const GameObject* go) const;

    // Scenes: loaded scenes by handle (the persistent scene is kPersistentScene), their load
    // order (persistent one excluded) and the active one. SceneManager loads and unloads them.
    std::map<int, SceneData> scenes;
    std::vector<int> loadOrder;
    int activeScene = 0;
    int buildingScene = 0;  // roots created while a scene builder runs go here

    // Frame passes the main loop runs.
    void RunStarts();
    void CallLive(void (MonoBehaviour::*fn)(), const char* what);
    void QueueDueDestroys();  // delayed destroys whose time has come
    void FlushDestroys();
    void Compact();

    // Every object destroyed, nothing queued.
    void Reset();

    // Runs `fn`, logging what it throws, as the engine does for every script callback.
    static void Guard(const Component* c, const char* what, const std::function<void()>& fn);
    void BroadcastApplication(const std::function<void(MonoBehaviour*)>& fn);

private:
    struct DestroyEntry {
        Object* obj = nullptr;
        std::shared_ptr<bool> alive;
        double fireAt = 0;
    };

    // The lifecycle steps. Each one checks its own precondition, so a path calls it and moves on.
    void Wake(MonoBehaviour* b);                                      // Awake, once
    void Enable(MonoBehaviour* b, const std::shared_ptr<bool>& alive);  // OnEnable when it should be live
    void WakeAndEnable(MonoBehaviour* b);
    void Disable(MonoBehaviour* b);                                   // OnDisable when live
    void Retire(MonoBehaviour* b);                                    // OnDestroy when awoken; forgotten

    void ActivateTree(GameObject* go);
    void DeactivateTree(GameObject* go);
    void DestroyComponent(Component* c);
    void StopOwnedBy(const Component* c);
    void Forget(MonoBehaviour* b);

    std::unordered_map<GameObject*, std::unique_ptr<GameObject>> objects_;
    std::vector<MonoBehaviour*> behaviours_;
    std::vector<MonoBehaviour*> pendingStart_;
    std::vector<MonoBehaviour*> pendingAwake_;
    int buildDepth_ = 0;
    std::vector<DestroyEntry> destroyQueue_;
    std::vector<DestroyEntry> delayedDestroys_;
};

template <class T>
T* FindObjectOfType(bool includeInactive) {
    for (GameObject* go : World::Get().AllGameObjects(includeInactive))
        if (auto* c = go->GetComponent<T>()) return c;
    return nullptr;
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (GameObject* go : World::Get().AllGameObjects(includeInactive))
        for (auto* c : go->GetComponents<T>()) out.push_back(c);
    return out;
}

}  // namespace engine
