#pragma once
// Places the selected bus when the route scene starts: at the mode's pose or the saved one,
// engine off and controls locked until the start button, with the speed limit set, the
// dashboard, steering wheel and minimap wired, and the loading panels gone 2 s later.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "game/player/catalog/AllBusesScriptable.h"

namespace game {

class GameController;

// What the spawner asks of Parts that stand elsewhere: the event managers name the bus of a
// mission or of the random-route event, the race spawns a networked bus. Until they are part of
// the game each answers "nothing".
struct SpawnForwardCalls {
    static inline std::function<std::string(int missionIndex)> missionRewardBus = [](int) { return std::string(); };
    static inline std::function<std::string()> otherEventBus = [] { return std::string(); };
    static inline std::function<engine::GameObject*(const std::vector<engine::Ref<engine::Transform>>&)> raceSpawn =
        [](const std::vector<engine::Ref<engine::Transform>>&) -> engine::GameObject* { return nullptr; };
};

class PlayerSpawner : public engine::MonoBehaviour {
public:
    std::shared_ptr<AllBusesScriptable> allBuses;
    engine::Ref<engine::Transform> playerSpawnPoint;
    std::vector<engine::Ref<engine::Transform>> spawnPointsMP;
    bool exclusiveScene = false;
    std::vector<Bus> busList;
    engine::Ref<engine::GameObject> bus;

    void Start() override;
    void SpawnPlayer(const std::string& id);
    void ShowInterstitial();

    // The first normal bus, then every premium pack's bus.
    static std::vector<Bus> DrivableBuses(const AllBusesScriptable& all);
    // 80 % of the top speed, truncated.
    static int SpeedLimitFor(float topSpeed);
    // The bus of `list` with that id; none when it has none.
    static const Bus* BusWithId(const std::vector<Bus>& list, const std::string& busId);
    // What every spawn does to a new bus: engine off and locked, the speed limit, the dashboard's
    // read-outs at the end of the frame, the steering wheel and the minimap (pointing at
    // `destination` when there is one, the route drawn when `showRoutes`).
    static void WireBus(engine::GameObject* bus, const Bus& chosen, GameController* gc,
                        engine::Transform* destination, bool showRoutes);

    bool finished() const { return finished_; }

private:
    engine::Routine InstantiatePlayer(std::string id);
    bool finished_ = false;
};

// The second spawner, for scenes whose bus a scene event places at the saved ride's pose: no
// waits, no mission or event bus, no analytics; the panels go at the end of the frame.
class LoadHelper : public engine::MonoBehaviour {
public:
    std::shared_ptr<AllBusesScriptable> allBuses;
    std::vector<Bus> busList;
    engine::Ref<engine::GameObject> bus;

    void SpawnPlayer();
    void ShowInterstitial();

private:
    engine::Routine InstantiatePlayer(std::string id);
};

// A bus id with its model template.
struct PlayerBus {
    std::string busId;
    engine::Prefab busPrefab;
};

}  // namespace game
