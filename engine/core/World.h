#pragma once
// The engine's process-wide state behind GameObject, SceneManager and MainLoop. Game code does
// not use it; engine modules and tests may.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"

namespace engine {

struct SceneData {
    int handle = 0;
    std::string name;
    int buildIndex = -1;
    std::vector<GameObject*> roots;
};

class World {
public:
    static World& Get();

    // Objects.
    GameObject* CreateGameObject(const std::string& name, Transform* parent);
    void Attach(GameObject* go, std::unique_ptr<Component> c);
    void QueueDestroy(Object* obj, float delay);
    void DestroyNow(Object* obj);
    void MakePersistent(Object* obj);
    void SetActive(GameObject* go, bool value);
    void SetEnabled(Behaviour* b, bool value);
    void Reparent(Transform* t, Transform* newParent);
    void BeginBuild();
    void EndBuild();
    std::vector<GameObject*> AllGameObjects(bool includeInactive) const;
    int SceneOf(const GameObject* go) const;

    // Routines and timers.
    Coroutine Start(MonoBehaviour* owner, Routine routine);
    void StartChild(MonoBehaviour* owner, Routine::Handle h);
    void Stop(const std::shared_ptr<RoutineState>& state);
    void StopAll(const MonoBehaviour* owner);
    void AddInvoke(MonoBehaviour* owner, const std::string& name, float time, float rate, std::function<void()> fn);
    void CancelInvoke(const MonoBehaviour* owner, const std::string* name);
    bool IsInvoking(const MonoBehaviour* owner, const std::string* name) const;
    long long FixedPass() const { return fixedPass_; }
    long long EndOfFramePass() const { return endOfFramePass_; }
    void MarkDeadBehaviour(MonoBehaviour* b);

    // Scenes.
    std::map<std::string, SceneBuilder> builders;
    std::vector<std::string> buildOrder;
    std::map<int, SceneData> scenes;  // loaded scenes by handle; the persistent scene is handle -1
    std::vector<int> loadOrder;       // loaded scene handles in load order (persistent one excluded)
    int activeScene = 0;
    std::deque<std::shared_ptr<AsyncOperation>> operations;
    int NewScene(const std::string& name);
    void UnloadSceneNow(int handle);
    void ActivateOperation(AsyncOperation& op);

    // Frame.
    void Frame();
    void Post(std::function<void()> fn);
    bool HasPosted();
    void Reset();
    std::function<void(float)> physicsStep;
    std::function<void()> physicsReset;

    // Runs `fn`, logging what it throws, as the engine does for every script callback.
    static void Guard(const Component* c, const char* what, const std::function<void()>& fn);
    void BroadcastApplication(const std::function<void(MonoBehaviour*)>& fn);

private:
    struct RoutineEntry {
        Routine::Handle h;
        MonoBehaviour* owner = nullptr;
        std::shared_ptr<bool> ownerAlive;
        std::shared_ptr<RoutineState> state;
        bool dead = false;
    };
    struct InvokeEntry {
        MonoBehaviour* owner = nullptr;
        std::shared_ptr<bool> ownerAlive;
        std::string name;
        double fireAt = 0;
        float rate = -1;
        std::function<void()> fn;
        bool dead = false;
    };
    struct DestroyEntry {
        Object* obj = nullptr;
        std::shared_ptr<bool> alive;
        double fireAt = 0;
    };

    void ResumeEntry(size_t index);
    void ResumePass(const std::function<bool(const WaitSpec&)>& ready);
    void CompactRoutines();
    void ActivateTree(GameObject* go);
    void DeactivateTree(GameObject* go);
    void DestroyTree(GameObject* go);
    void DestroyComponent(Component* c);
    void FlushDestroys();
    void RunStarts();
    void ForEachLive(void (MonoBehaviour::*fn)(), const char* what);
    void StopOwnedBy(const Component* c);

    std::unordered_map<GameObject*, std::unique_ptr<GameObject>> objects_;
    std::vector<MonoBehaviour*> behaviours_;
    std::vector<MonoBehaviour*> pendingStart_;
    std::vector<MonoBehaviour*> pendingAwake_;
    int buildDepth_ = 0;
    int buildingScene_ = 0;
    std::vector<RoutineEntry> routines_;
    Routine::Handle running_;
    std::vector<InvokeEntry> invokes_;
    std::vector<DestroyEntry> destroyQueue_;
    std::vector<DestroyEntry> delayedDestroys_;
    long long fixedPass_ = 0;
    long long endOfFramePass_ = 0;
    double fixedAccumulator_ = 0;
    int nextSceneHandle_ = 1;
    std::mutex postMutex_;
    std::vector<std::function<void()>> posted_;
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
