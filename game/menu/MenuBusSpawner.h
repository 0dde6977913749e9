#pragma once
// The show bus on the menu stage: the selected bus (preference "bs"), which also starts the
// once-per-run refresh of the cached records.
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "game/player/catalog/AllBusesScriptable.h"

namespace game {

class MenuBusSpawner : public engine::MonoBehaviour {
public:
    std::shared_ptr<AllBusesScriptable> allBuses;
    engine::Ref<engine::Transform> busHolder;
    engine::Ref<engine::GameObject> spawnedBus;
    std::vector<Bus> busList;

    void SpawnBus();
};

// Every normal bus, then every premium pack's bus.
std::vector<Bus> AllBuses(const AllBusesScriptable& catalogue);

}  // namespace game
