#include "game/menu/OtherEventManager.h"

#include <vector>

#include "engine/core/Random.h"
#include "game/driving/PlayerSpawner.h"
#include "game/menu/MenuController.h"

namespace game {

using namespace engine;

void OtherEventManager::Awake() {
    if (self && self.get() != this) {
        Object::Destroy(gameObject());
        return;
    }
    self = this;
    Object::DontDestroyOnLoad(gameObject());
    SpawnForwardCalls::otherEventBus = [] { return self ? self->busID : std::string(); };
}

std::optional<OtherEventManager::Draw> OtherEventManager::DrawRoute(const TerminalObject& catalogue) {
    // Drawing among the open terminals alone gives each the chance a redraw would, and ends.
    std::vector<int> open;
    for (size_t i = 0; i < catalogue.terminals.size(); ++i)
        if (!catalogue.terminals[i].isExclusive && !catalogue.terminals[i].availableRoutes.empty())
            open.push_back(static_cast<int>(i));
    if (open.empty()) return std::nullopt;
    Draw d;
    d.weather = Random::Range(0, 2);
    d.terminal = open[static_cast<size_t>(Random::Range(0, static_cast<int>(open.size())))];
    d.route = Random::Range(0, static_cast<int>(catalogue.terminals[static_cast<size_t>(d.terminal)].availableRoutes.size()));
    return d;
}

void OtherEventManager::Btn_Play() {
    MenuController* hub = MenuController::instance.get();
    if (!hub || !hub->terminalData) return;
    auto draw = DrawRoute(*hub->terminalData);
    if (!draw) {
        Debug::LogError("the random route finds no terminal open to every player");
        return;
    }
    hub->RandomRouteMode(draw->terminal, draw->route, static_cast<WeatherMode>(draw->weather));
}

int OtherEventManager::GetRewardCount() {
    rewardCount = PlayerPrefs::GetInt("otherEventReward", 0);
    return rewardCount;
}

void OtherEventManager::IncreaseRewardCount() {
    rewardCount = PlayerPrefs::GetInt("otherEventReward", 0) + 1;
    PlayerPrefs::SetInt("otherEventReward", rewardCount);
}

}  // namespace game
