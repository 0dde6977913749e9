#pragma once
// A car-wash station's entrance: the bus stops and the player buys a normal or a special wash;
// a stored payment starts the station's machine through OnPaymentDone (true: special).
#include "engine/Engine.h"
#include "engine/ui/UIEvent.h"
#include "game/driving/RoadPayment.h"
#include "game/driving/VehicleTrigger.h"

namespace game {

class CarWashTriggerPayment : public engine::MonoBehaviour {
public:
    int normalWashCost = 0;
    int specialWashCost = 0;
    engine::UIEvent<bool> OnPaymentDone;

    static constexpr int kBusLayer = 8;

    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

    void NormalWash();
    void SpecialWash();

private:
    void Pay(bool special);

    VehicleTrigger bus_;
    RoadPayment payment_;
};

}  // namespace game
