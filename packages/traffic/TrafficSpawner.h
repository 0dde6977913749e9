#pragma once
// Keeps traffic around a reference object (the player's bus): at most `maxActiveVehicles` cars
// are active within `despawnDistance` of it. Cars that fall behind that distance or reach the
// end of a lane that leads nowhere are switched off and placed again on a free stretch of lane
// near the reference object. Places and each car's cruising share are drawn from the engine's
// seeded random, so the same seed and the same steps give the same traffic.
//
// What the game relies on: the fields below are set before the spawner and its scene manager
// are enabled; `spawnedVehicles` lists every car made (the game may clear it after destroying
// them); `CreateAllVehicles` then `StartTraffic` make the cars anew and set them driving. Cars
// are children of the object named `ContainerName`, on layer `VehicleLayer` ("TrafficCar"),
// their colliders tagged `VehicleTag`.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace traffic {

class LaneGraph;
class TrafficCar;

class TrafficSpawner : public engine::MonoBehaviour {
public:
    static constexpr int VehicleLayer = 9;
    static constexpr const char* VehicleLayerName = "TrafficCar";
    static constexpr const char* VehicleTag = "TrafficCars";
    static constexpr const char* ContainerName = "TrafficVehicles";

    int maxActiveVehicles = 40;
    engine::Ref<engine::GameObject> referenceObject;
    std::shared_ptr<LaneGraph> laneGraph;
    float spawnRadius = 300.f;      // new places are drawn within this distance of the reference
    float minSpawnDistance = 60.f;  // and, once traffic runs, no closer than this
    float despawnDistance = 380.f;  // cars further away are taken back
    float spawnSpacing = 16.f;      // free lane metres a new place needs to the cars on each side
    // Cars further than this from the reference object run coarse (carried along their lanes
    // without wheels), and are back on their wheels once within `fullDistance`; in between each
    // keeps the way it runs, so a car on the edge does not switch on every step.
    float fullDistance = 150.f;
    float coarseDistance = 180.f;
    // The car model; empty: the package's own car on four raycast wheels (`CarModel`).
    engine::Prefab vehiclePrefab;

    std::vector<engine::Ref<engine::GameObject>> spawnedVehicles;

    // Makes `maxActiveVehicles` cars standing on free places (those already listed are destroyed
    // first). Without a lane graph or a reference object nothing is made.
    virtual void CreateAllVehicles();
    // Sets every car driving; from then on the count is kept.
    virtual void StartTraffic();
    bool trafficStarted() const { return started_; }

    // The scene manager's fixed step: keeps the count, then drives every active car.
    virtual void Step();

    // Active cars within `despawnDistance` of the reference object.
    int ActiveVehiclesAround() const;
    std::vector<TrafficCar*> ActiveCars() const;
    // The container object, made on first use.
    engine::GameObject* Container();

    static void CarModel(engine::GameObject& go);

    void OnDestroy() override;

protected:
    engine::GameObject* MakeCar();

private:
    bool PlaceCar(TrafficCar& car, float minDistance);
    // Carries the coarse cars along their lanes, or puts those that came near on their wheels;
    // full cars that went far run coarse from the next step. `cars` are the step's active cars,
    // `wasCoarse` says of each whether it ran coarse at the step's start.
    void SwitchOrCarry(const std::vector<TrafficCar*>& cars, const std::vector<char>& wasCoarse,
                       const std::vector<TrafficCar*>& coarse);
    void KeepCount();

    engine::Ref<engine::GameObject> container_;
    bool started_ = false;
    std::uint64_t steps_ = 0;  // since traffic started; the drivers' shared look-ahead beat
    // Each listed car's driver, found once: looking it up among the components is most of what a
    // walk over the cars costs. Kept by position in `spawnedVehicles`, checked against its object.
    struct Known {
        engine::GameObject* go = nullptr;
        engine::Ref<TrafficCar> car;
    };
    mutable std::vector<Known> known_;
};

}  // namespace traffic
