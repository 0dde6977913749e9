#pragma once
// The random-route event: a drive on a randomly drawn route with a fixed event bus, and the
// count of arrivals.
#include <memory>
#include <optional>
#include <string>

#include "engine/Engine.h"
#include "game/player/catalog/TerminalObject.h"

namespace game {

class OtherEventManager : public engine::MonoBehaviour {
public:
    static inline engine::Ref<OtherEventManager> self;

    std::string busID;
    int rewardCount = 0;

    void Awake() override;
    void Btn_Play();
    int GetRewardCount();
    void IncreaseRewardCount();

    struct Draw {
        int terminal = 0, route = 0, weather = 0;
    };
    // A terminal that is not exclusive and has a route, with one of its routes, in day or night;
    // none when the catalogue holds no such terminal.
    static std::optional<Draw> DrawRoute(const TerminalObject& catalogue);
};

}  // namespace game
