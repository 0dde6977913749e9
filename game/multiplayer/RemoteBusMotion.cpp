#include "game/multiplayer/RemoteBusMotion.h"

#include <algorithm>
#include <cmath>

namespace game {

using namespace engine;

void RemoteBusMotion::Update() {
    if (!view || !view->hasRemotePose) return;
    const float dt = Time::deltaTime;
    if (!seen_ || view->remotePosition != lastPose_) {
        poseAge_ = 0;
        if (!seen_) transform()->SetPositionAndRotation(view->remotePosition, view->remoteRotation);
        seen_ = true;
        lastPose_ = view->remotePosition;
    } else {
        poseAge_ += dt;
    }
    const float carry = std::min(poseAge_, maxExtrapolation);
    const Vector3 target = view->remotePosition + view->remoteVelocity * carry;
    const Vector3 now = transform()->position();
    if ((target - now).magnitude() > snapDistance) {
        transform()->SetPositionAndRotation(target, view->remoteRotation);
        return;
    }
    const float k = 1.f - std::exp(-smoothing * dt);
    transform()->SetPositionAndRotation(Vector3::Lerp(now, target, k),
                                        Quaternion::Slerp(transform()->rotation(), view->remoteRotation, k));
}

}  // namespace game
