#include "game/menu/SeasonalEventsManager.h"

namespace game {

void SeasonalEventsManager::Awake() {
    if (instance && instance.get() != this) {
        Object::Destroy(gameObject());
        return;
    }
    instance = this;
    Object::DontDestroyOnLoad(gameObject());
}

void SeasonalEventsManager::IncreaseWatchAdsCount() { engine::Debug::Log("Watched ad counted for the seasonal event"); }

}  // namespace game
