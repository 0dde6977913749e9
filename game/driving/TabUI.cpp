#include "game/driving/TabUI.h"

#include "engine/core/NumberFormat.h"
#include "game/driving/GameController.h"
#include "game/driving/InfoView.h"
#include "game/driving/RepairService.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleManager.h"

namespace game {

using namespace engine;

void TabUI::Start() { StartCoroutine(Gauge()); }

Routine TabUI::Gauge() {
    bus_ = vehicle::VehicleManager::activePlayerVehicle();
    for (;;) {
        auto* v = bus_.get();
        int p = v && v->fuelTankCapacity > 0 ? static_cast<int>(v->fuelTank / v->fuelTankCapacity * 100.f) : 0;
        InfoView* info = InfoView::instance.get();
        // The roadside service's emergency limit, where the scene has the service.
        auto* gc = GameController::instance.get();
        const float limit = gc && gc->repairService ? gc->repairService->minEmergencyLimit : minEmergencyLimit;
        if (static_cast<float>(p) > limit) {
            if (fuelText) fuelText->color = Color::white();
            if (info) info->ShowInfo("", InfoType::Error, true, 5.f);
        } else if (p >= 11) {
            if (fuelText) fuelText->color = warningColor;
            if (info) info->ShowInfo("", InfoType::Error, true, 5.f);
        } else if (p >= 1) {
            if (fuelText) fuelText->color = lowFuelColor;
            if (info) info->ShowLowFuel();
        } else if (p == 0) {
            if (auto* bus = vehicle::VehicleManager::activePlayerVehicle();
                bus && bus->indicatorsOn != vehicle::Vehicle::IndicatorsOn::All)
                bus->indicatorsOn = vehicle::Vehicle::IndicatorsOn::All;
            if (info) info->ShowEmptyFuel();
        }
        if (fuelText) fuelText->text = NumberFormat::Format(p, "00") + "%";
        co_await WaitForSeconds(static_cast<float>(updateInterval));
    }
}

}  // namespace game
