#pragma once
// The coin event: coins scattered over chosen spots of the map, only those near the player's bus
// shown; driving through one collects it. Nothing is paid or stored: the count is the event's.
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/Text.h"

namespace game {

class CoinEventManager : public engine::MonoBehaviour {
public:
    static inline engine::Ref<CoinEventManager> Instance;

    engine::Prefab coinPrefab;  // carries an EventCoin
    int totalCoins = 25;
    // Candidate spots, each used at most once; the drawn ones leave this list.
    std::vector<engine::Ref<engine::Transform>> spawnPositions;
    // The spot given to each coin, by coin number.
    std::vector<engine::Ref<engine::Transform>> usedSpawnPositions;
    std::vector<engine::Ref<engine::GameObject>> coinPool;     // not yet collected
    std::vector<engine::Ref<engine::GameObject>> activeCoins;  // shown now
    engine::Ref<engine::Transform> targetPosition;             // the player's bus
    engine::Ref<engine::GameObject> coinUI;
    engine::Ref<engine::Text> coinCollectText;
    float coinCollected = 0.f;
    float updateInterval = 3.f;
    float targetRangeMax = 100.f;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void IncreaseCoinCollected(int index);
    void SetupCoinPool();
    engine::Routine UpdateActiveCoins();
    // One pass of the visibility check.
    void RefreshActiveCoins();

private:
    bool registered_ = false;
};

}  // namespace game
