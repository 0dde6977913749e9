#pragma once
// Makes the settings panel once, under its holder, and shows it again after that.
#include "engine/Engine.h"

namespace game {

class SettingsSpawner : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Transform> spawnHolder;
    engine::Prefab settingsPrefab;
    engine::Ref<engine::GameObject> instance;

    void Spawn();
};

}  // namespace game
