#pragma once
// Creates the bus in a scene reached by fast travel, in place of the normal spawner, with what
// the trip carried over.
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "game/player/catalog/AllBusesScriptable.h"

namespace game {

class FastTravelController : public engine::MonoBehaviour {
public:
    std::shared_ptr<AllBusesScriptable> allBuses;
    std::vector<Bus> busList;
    engine::Ref<engine::GameObject> bus;

    void Awake() override;
    void Spawn();
    void SpawnPlayer(const std::string& id);

private:
    engine::Routine InstantiatePlayer(std::string id);
};

}  // namespace game
