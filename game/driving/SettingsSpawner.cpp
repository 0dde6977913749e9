#include "game/driving/SettingsSpawner.h"

namespace game {

void SettingsSpawner::Spawn() {
    if (instance) {
        instance->SetActive(true);
        return;
    }
    if (settingsPrefab) instance = engine::Instantiate(settingsPrefab, spawnHolder.get());
}

}  // namespace game
