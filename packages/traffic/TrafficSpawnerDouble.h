#pragma once
// A spawner for tests of the game's side: `CreateAllVehicles` makes `maxActiveVehicles` bare
// cars (a TrafficCar on layer 9 under the container, no wheels, no driving) and the calls are
// counted, so a test sees what the game asked of the traffic without running it.
#include "packages/traffic/TrafficSpawner.h"

namespace traffic {

class TrafficSpawnerDouble : public TrafficSpawner {
public:
    int createCalls = 0;
    int startCalls = 0;

    void CreateAllVehicles() override;
    void StartTraffic() override;
    void Step() override {}
};

}  // namespace traffic
