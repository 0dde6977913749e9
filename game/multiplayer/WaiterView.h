#pragma once
// The race's waiting screen: up until every player's bus is present.
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/Text.h"

namespace game {

class WaiterView : public engine::MonoBehaviour {
public:
    static inline engine::Ref<WaiterView> instance;

    int playersCount = -1;
    std::vector<int> playersJoined;
    engine::Ref<engine::Text> playersCountText;
    bool isWaiting = true;

    void Awake() override;
    void OnDestroy() override;
    void AddPlayers();
    void DsiableWaiting();
    // Buses present against the room's players; hides the screen once all are there.
    void Check();
};

}  // namespace game
