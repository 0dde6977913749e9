#pragma once
// The race scene's spawning of the own networked bus and its result buttons.
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "game/player/catalog/AllBusesScriptable.h"

namespace game {

class RaceManager : public engine::MonoBehaviour {
public:
    static inline engine::Ref<RaceManager> instance;

    std::shared_ptr<AllBusesScriptable> busData;
    std::vector<Bus> busList;
    int busIndex = 0;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    engine::GameObject* SpawnVehicle(const std::vector<engine::Ref<engine::Transform>>& points);
    void ClaimReward();
    void ClaimDoubleReward();
    void LeaveRoom();

    // The networked template's name of a bus.
    static std::string TemplateName(const std::string& busId) { return busId + " MP"; }
    // The place of `busId` in `list`; an id the catalogue lacks falls back to the first bus,
    // logged.
    static int IndexOf(const std::vector<Bus>& list, const std::string& busId);
    // Normal buses, then the packs' buses.
    static std::vector<Bus> AllOf(const AllBusesScriptable& all);
};

}  // namespace game
