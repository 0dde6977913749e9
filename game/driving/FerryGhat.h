#pragma once
// A ferry landing: where the ferry docks here and at the other side. Paying the landing's fee
// calls the ferry over.
#include "engine/Engine.h"

namespace game {

class FerryManager;

class FerryGhat : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Transform> pointA;  // the dock at this landing
    engine::Ref<engine::Transform> pointB;  // the dock at the other landing
    engine::Ref<FerryManager> manager;

    static constexpr float kMessageDelaySeconds = 1.f;

    void CheckFerryAvailbility();
    void CallFerry();
    void DelayCall();
};

}  // namespace game
