#pragma once
// Another player's bus, moved from its owner's pose stream: each pose is carried on at its
// velocity until the next one, and the bus eases toward that point, so it moves smoothly at the
// sender's pace instead of jumping from pose to pose.
#include "engine/Engine.h"
#include "packages/rooms/NetView.h"

namespace game {

class RemoteBusMotion : public engine::MonoBehaviour {
public:
    engine::Ref<rooms::NetView> view;
    float smoothing = 10.f;        // per second: the share of the gap closed
    float maxExtrapolation = 0.5f; // seconds a pose is carried on without a newer one
    float snapDistance = 30.f;     // farther than this, the bus jumps

    void Update() override;

private:
    bool seen_ = false;
    engine::Vector3 lastPose_;
    float poseAge_ = 0;
};

}  // namespace game
