#pragma once
// Streaming of a route's sub-scenes: a trigger volume named after the sub-scene it brings in
// when the player's bus enters and takes out when the bus leaves. Also the route-dependent road
// blocks and the one-shot loader of the default sub-scene.
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "game/driving/VehicleTrigger.h"

namespace game {

class ScenePartLoader : public engine::MonoBehaviour {
public:
    static constexpr int kBusLayer = 8;

    bool isLoaded = false;

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    void OnDestroy() override;

    void CheckIfSceneIsAlreadyLoadedOrNot();
    void LoadScene();
    void UnloadScene();
    // A crane repair holds the sub-scene while the bus is lifted out of its volume: once the bus is
    // back on the road, a volume it no longer stands in lets its sub-scene go.
    void RetestAfterRepair();
    bool loadInFlight() const { return loading_; }

private:
    engine::Routine Streaming(std::shared_ptr<engine::AsyncOperation> op);
    void EndStreaming();
    VehicleTrigger bus_;
    bool loading_ = false;
};

class DefaultSliceLoader : public engine::MonoBehaviour {
public:
    bool flag = false;
    void Start() override;
};

// Bears the name of a sub-scene; it bars a road that the selected route takes only when not.
class Barricade : public engine::MonoBehaviour {
public:
    void Start() override { ActiveDeactiveBarricade(); }
    void ActiveDeactiveBarricade();
};

struct Road {
    std::string startTerminal;
    std::vector<std::string> endTerminals;
};

class BlockerView : public engine::MonoBehaviour {
public:
    std::vector<Road> startTerminals;
    void Start() override;
};

}  // namespace game
