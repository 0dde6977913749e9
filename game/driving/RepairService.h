#pragma once
// The services a player buys anywhere on the road from the driving screen's services panel:
// emergency fuel, a traffic reset and a wash, each for coins (the wash for coins only) or a
// rewarded ad. Reached as GameController::instance->repairService.
#include "engine/Engine.h"
#include "game/driving/RoadPayment.h"

namespace game {

class RepairService : public engine::MonoBehaviour {
public:
    int emergencyFuelCost = 0;
    int trafficRestCost = 0;
    int normalWashCost = 0;
    int specialWashCost = 0;
    // Fill level (percent) at or below which emergency fuel is offered, and the share of the
    // tank it adds.
    float minEmergencyLimit = 25.f;

    // Bound in the scene.
    void RepairServiceBtn();
    void EmergencyFuelService();
    void ResetTrafficService();
    void CarWash();

    // Bound by the popups.
    void EmergencyFuelPayCoin();
    void EmergencyFuelPayAds();
    void TraffictRestCoinPay();
    void TrafficResetAdsPay();
    void CarWashNormalPay();
    void CarWashSpecialPay();

private:
    void EmergencyFuel();
    void TrafficReset();
    void Wash(bool special);
    void WashPay(bool special);

    RoadPayment emergency_, traffic_, wash_;
};

}  // namespace game
