#include "game/driving/CrossingLaneGate.h"

#include "game/driving/CrossingController.h"
#include "packages/traffic/LaneGraph.h"

namespace game {

using namespace engine;

namespace {
constexpr float kOpenTolerance = 1.f;  // degrees
}

bool CrossingLaneGate::Closed() const {
    const CrossingController* c = crossing.get();
    if (!c) return false;
    if (c->trainRunning()) return true;
    Quaternion open = Quaternion::Euler(c->startRotation);
    for (const auto& arm : c->rotateTrans)
        if (arm && Quaternion::Angle(arm->localRotation(), open) > kOpenTolerance) return true;
    return false;
}

void CrossingLaneGate::Update() {
    bool closed = Closed();
    if (closed != applied_) Apply(closed);
}

// A crossing that goes away leaves the road open.
void CrossingLaneGate::OnDisable() {
    if (applied_) Apply(false);
}

void CrossingLaneGate::Apply(bool closed) {
    applied_ = closed;
    if (!laneGraph) return;
    for (int s : stretches) laneGraph->SetStretchClosed(s, closed);
}

}  // namespace game
