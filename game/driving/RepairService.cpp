#include "game/driving/RepairService.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/physics/Rigidbody.h"
#include "game/driving/BusController.h"
#include "game/driving/GameController.h"
#include "game/driving/GameUIController.h"
#include "game/driving/HudAccess.h"
#include "game/driving/TrafficControlCenter.h"
#include "game/player/Global.h"
#include "game/shared/CurrencyController.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleManager.h"

namespace game {

using namespace engine;
using namespace hud;

namespace {

std::string Coins(float amount) { return CurrencyController::CacualateToShort(amount); }

void Insufficient(const std::string& line) {
    if (auto* ui = Ui()) Show(ui->insufficientCoinPopup, true);
    Debug::Log(line);
}

std::string Replace(std::string format, const std::string& a, const std::string& b = {}) {
    auto at = format.find("{0}");
    if (at != std::string::npos) format.replace(at, 3, a);
    at = format.find("{1}");
    if (at != std::string::npos) format.replace(at, 3, b);
    return format;
}

float FillPercent(const vehicle::Vehicle* v) {
    return v && v->fuelTankCapacity > 0.f ? v->fuelTank / v->fuelTankCapacity * 100.f : 0.f;
}

}  // namespace

void RepairService::RepairServiceBtn() {
    auto* v = vehicle::VehicleManager::activePlayerVehicle();
    if (v)
        if (auto* rb = v->Rigid()) rb->set_velocity(Vector3::zero());
    if (auto* ui = Ui(); ui && ui->emergencyFuelServiceBtn)
        ui->emergencyFuelServiceBtn->interactable = v && FillPercent(v) <= 25.f;
}

// ---- the popups

void RepairService::EmergencyFuelService() {
    auto* ui = Ui();
    if (!ui) return;
    emergency_.Open();
    SetText(ui->emergencyFuelCurrentCoinText, Coins(Global::coins));
    SetText(ui->emergencyFuelCostText, Coins(static_cast<float>(emergencyFuelCost)));
    Bind(ui->emergencyFuelPayAdsBtn, this, "EmergencyFuelPayAds", [this] { EmergencyFuelPayAds(); });
    Bind(ui->emergencyFuelPayCoinBtn, this, "EmergencyFuelPayCoin", [this] { EmergencyFuelPayCoin(); });
    Show(ui->popupParent, true);
    Show(ui->emergencyFuelPopup, true);
}

void RepairService::ResetTrafficService() {
    auto* ui = Ui();
    if (!ui) return;
    traffic_.Open();
    SetText(ui->trafficResetCurrentCoinText, Coins(Global::coins));
    SetText(ui->trafficResetCostText, Coins(static_cast<float>(trafficRestCost)));
    Bind(ui->trafficResetAdsPayBtn, this, "TrafficResetAdsPay", [this] { TrafficResetAdsPay(); });
    Bind(ui->trafficResetCoinPayBtn, this, "TraffictRestCoinPay", [this] { TraffictRestCoinPay(); });
    Show(ui->popupParent, true);
    Show(ui->trafficResetPopup, true);
}

void RepairService::CarWash() {
    auto* ui = Ui();
    if (!ui) return;
    wash_.Open();
    SetText(ui->carWashPanelCurrentMoneyText, Coins(Global::coins));
    SetText(ui->carWashNormalCostText, Coins(static_cast<float>(normalWashCost)));
    Bind(ui->carWashNormalPayBtn, this, "CarWashNormalPay", [this] { CarWashNormalPay(); });
    Bind(ui->carWashSpecialPayBtn, this, "CarWashSpecialPay", [this] { CarWashSpecialPay(); });
    Show(ui->popupParent, true);
    Show(ui->carWashPopup, true);
}

// ---- payments

void RepairService::EmergencyFuelPayCoin() {
    emergency_.PayCoins(
        this, static_cast<float>(emergencyFuelCost), [this] { EmergencyFuel(); }, "emergency_fuel_coin",
        [] { Insufficient("not enough coins"); },
        [](float balance) { Debug::Log(Replace("emergency fuel payment done. have {0}", RoadPayment::Amount(balance))); });
}

void RepairService::EmergencyFuelPayAds() { emergency_.PayAd(this, false, [this] { EmergencyFuel(); }, ""); }

void RepairService::TraffictRestCoinPay() {
    traffic_.PayCoins(
        this, static_cast<float>(trafficRestCost), [this] { TrafficReset(); }, "traffic_reset_coin",
        [] { Insufficient("not enough coins"); },
        [](float balance) { Debug::Log(Replace("traffic reset payment done. have {0}", RoadPayment::Amount(balance))); });
}

void RepairService::TrafficResetAdsPay() { traffic_.PayAd(this, false, [this] { TrafficReset(); }, ""); }

void RepairService::CarWashNormalPay() { WashPay(false); }
void RepairService::CarWashSpecialPay() { WashPay(true); }

void RepairService::WashPay(bool special) {
    const int price = special ? specialWashCost : normalWashCost;
    wash_.PayCoins(
        this, static_cast<float>(price), [this, special] { Wash(special); }, special ? "wash_special" : "wash_normal",
        [price] {
            Insufficient(Replace("wash payment FAILED. Have {0}, need {1}", RoadPayment::Amount(Global::coins),
                                 std::to_string(price)));
        },
        [price](float balance) {
            Debug::Log(Replace("wash payment done. Have {0}, charged {1}", RoadPayment::Amount(balance),
                               std::to_string(price)));
        });
}

// ---- effects

void RepairService::EmergencyFuel() {
    auto* v = vehicle::VehicleManager::activePlayerVehicle();
    if (v) {
        v->fuelTank = std::clamp(v->fuelTank + v->fuelTankCapacity * minEmergencyLimit / 100.f, 0.f, v->fuelTankCapacity);
        v->StartEngine();
    }
    // Paid: the offer is over.
    if (auto* ui = Ui()) {
        Show(ui->emergencyFuelPopup, false);
        Show(ui->popupParent, false);
    }
}

void RepairService::TrafficReset() {
    if (auto* gc = GameController::instance.get())
        if (TrafficControlCenter* centre = gc->trafficControlCenter.get()) centre->ResetTraffic();
    if (auto* v = vehicle::VehicleManager::activePlayerVehicle()) v->StartEngine();
    if (auto* ui = Ui()) {
        Show(ui->trafficResetPopup, false);
        Show(ui->popupParent, false);
    }
}

void RepairService::Wash(bool special) {
    auto* v = vehicle::VehicleManager::activePlayerVehicle();
    if (v) {
        if (auto* bus = v->GetComponent<BusController>()) bus->RemoveDirt(special ? 1.0f : 0.2f);
        v->StartEngine();
    }
    if (auto* ui = Ui()) {
        Show(ui->popupParent, false);
        Show(ui->carWashPopup, false);
    }
}

}  // namespace game
