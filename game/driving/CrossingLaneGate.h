#pragma once
// Holds the traffic at a level crossing: the crossing's stretch of each lane is closed while a
// gate arm is away from its open pose or the train is running, so cars stop before the gates
// and drive on once they are up.
#include <memory>
#include <vector>

#include "engine/Engine.h"

namespace traffic {
class LaneGraph;
}

namespace game {

class CrossingController;

class CrossingLaneGate : public engine::MonoBehaviour {
public:
    engine::Ref<CrossingController> crossing;
    std::shared_ptr<traffic::LaneGraph> laneGraph;
    std::vector<int> stretches;  // the crossing's stretch on each lane it crosses

    bool Closed() const;
    void Update() override;
    void OnDisable() override;

private:
    void Apply(bool closed);
    bool applied_ = false;
};

}  // namespace game
