#pragma once
// A road zone where the bus pays: a toll plaza holds it behind a pole until the toll is paid, a
// fuel pump sells fuel by the unit, a ferry landing takes the crossing fee and then calls the
// ferry. Paid with coins or by a rewarded ad, through the game UI's toll and fuel popups.
#include <string>

#include "engine/Engine.h"
#include "engine/ui/UIEvent.h"
#include "game/driving/RoadPayment.h"
#include "game/driving/TriggerPassType.h"
#include "game/driving/VehicleTrigger.h"
#include "packages/tween/Tween.h"

namespace vehicle {
class Vehicle;
}

namespace game {

class TollPlazaPole;

class TriggerPass : public engine::MonoBehaviour {
public:
    std::string tollName;
    engine::Ref<TollPlazaPole> barrierPoleToStopBus;
    float waitTimeBeforTollPopup = 3.f;
    TriggerPassType triggerPassType = TriggerPassType::TollPlaza;
    int targetedLayerValue = 8;
    int amountToPay = 0;
    float refuelingStartLimit = 90.f;
    float refuelingTimeLimit = 10.f;
    float fuelUnitPrice = 180.f;
    float fuelAmountBeforeRefueling = 0.f;
    float allowedFuelAmount = 0.f;
    engine::Ref<vehicle::Vehicle> targetedVehicle;
    bool tollPaid = false;

    // A landing's fee paid: the scene binds the landing's call of the ferry here.
    engine::UIEvent<> OnFerryCall;

    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    void OnDestroy() override;

    void CoinTollPay();
    void WatchAdTollPay();
    void CoinFuelPay();
    void WatchAdFuelPay();
    void StartRefuelingProcess();
    void StopRefuelingProcess();

    bool refueling() const { return running_; }

private:
    void TollPopup(const std::string& info);
    void FuelPopup();
    void TollPaidSteps();
    void FuelCompletionSteps();
    // Engine stopped, body at rest; the control lock is left as it is.
    void HaltBus();
    void FlipPayButtons();
    void BindStartStop(bool start);

    VehicleTrigger bus_;
    RoadPayment payment_;
    tween::Tween::Ptr fuelTween_;
    bool running_ = false;
};

}  // namespace game
