#include "game/menu/events/CoinEventManager.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/menu/events/EventCoin.h"

namespace game {

using namespace engine;

namespace {

constexpr int kPlayerBusLayer = 8;

}  // namespace

void CoinEventManager::Awake() {
    if (Instance && Instance.get() != this) {
        Destroy(gameObject());
        return;
    }
    Instance = this;
    registered_ = true;
}

void CoinEventManager::OnDestroy() {
    if (registered_ && Instance.get() == this) Instance = nullptr;
}

void CoinEventManager::Start() {
    if (!registered_) return;
    for (GameObject* go : World::Get().AllGameObjects(false))
        if (go->layer == kPlayerBusLayer && go->activeInHierarchy()) {
            targetPosition = go->transform();
            break;
        }
    if (!targetPosition) {
        Debug::LogError("Coin event: no player bus on layer 8 in the scene");
        return;
    }
    SetupCoinPool();
    StartCoroutine(UpdateActiveCoins());
}

void CoinEventManager::SetupCoinPool() {
    spawnPositions.erase(std::remove_if(spawnPositions.begin(), spawnPositions.end(),
                                        [](const Ref<Transform>& t) { return !t; }),
                         spawnPositions.end());
    int count = totalCoins;
    if (static_cast<int>(spawnPositions.size()) < count) {
        // Two coins on one spot would be taken as one; the event places what the map offers.
        Debug::LogWarning("Coin event: " + std::to_string(spawnPositions.size()) + " spots for " +
                          std::to_string(totalCoins) + " coins; placing " + std::to_string(spawnPositions.size()));
        count = static_cast<int>(spawnPositions.size());
    }
    usedSpawnPositions.assign(static_cast<size_t>(std::max(count, 0)), nullptr);
    for (int i = 0; i < count; ++i) {
        int pick = Random::Range(0, static_cast<int>(spawnPositions.size()));
        Transform* spot = spawnPositions[static_cast<size_t>(pick)].get();
        GameObject* coin = Instantiate(coinPrefab, spot->position(), Quaternion::identity());
        if (auto* c = coin->GetComponent<EventCoin>()) c->coinIndexPos = i;
        coin->SetActive(false);
        coinPool.push_back(coin);
        usedSpawnPositions[static_cast<size_t>(i)] = spot;
        spawnPositions.erase(spawnPositions.begin() + pick);
    }
}

void CoinEventManager::RefreshActiveCoins() {
    if (!targetPosition) return;
    Vector3 bus = targetPosition->position();
    for (const Ref<GameObject>& ref : coinPool) {
        GameObject* coin = ref.get();
        if (!coin) continue;
        auto active = std::find_if(activeCoins.begin(), activeCoins.end(),
                                   [coin](const Ref<GameObject>& a) { return a.get() == coin; });
        if (Vector3::Distance(coin->transform()->position(), bus) <= targetRangeMax) {
            coin->SetActive(true);
            if (active == activeCoins.end()) activeCoins.push_back(coin);
        } else if (active != activeCoins.end()) {
            activeCoins.erase(active);
            coin->SetActive(false);
        }
    }
}

Routine CoinEventManager::UpdateActiveCoins() {
    while (true) {
        RefreshActiveCoins();
        co_await WaitForSeconds(updateInterval);
    }
}

void CoinEventManager::IncreaseCoinCollected(int index) {
    auto it = std::find_if(coinPool.begin(), coinPool.end(), [index](const Ref<GameObject>& c) {
        auto* coin = c ? c->GetComponent<EventCoin>() : nullptr;
        return coin && coin->coinIndexPos == index;
    });
    if (it == coinPool.end()) {
        // Touched again before it was gone: already counted.
        Debug::LogWarning("Invalid coin index: " + std::to_string(index));
        return;
    }
    coinCollected += 1.f;
    // The count is the event's own; nothing is paid for it.
    if (coinCollectText) coinCollectText->text = "Coins: " + std::to_string(static_cast<int>(coinCollected));
    GameObject* coin = it->get();
    coinPool.erase(it);
    activeCoins.erase(std::remove_if(activeCoins.begin(), activeCoins.end(),
                                     [coin](const Ref<GameObject>& a) { return !a || a.get() == coin; }),
                      activeCoins.end());
    Destroy(coin);
}

}  // namespace game
