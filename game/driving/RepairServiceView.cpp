#include "game/driving/RepairServiceView.h"

#include "game/driving/GameController.h"
#include "game/driving/RepairService.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleManager.h"

namespace game {

void RepairServiceView::OnEnable() {
    auto* gc = GameController::instance.get();
    const bool outside = !(gc && gc->insideTerminal);
    if (craneButton) craneButton->interactable = outside;
    if (trafficButton) trafficButton->interactable = outside;
    if (!fuelButton) return;
    auto* v = vehicle::VehicleManager::activePlayerVehicle();
    const float limit = gc && gc->repairService ? gc->repairService->minEmergencyLimit : 25.f;
    fuelButton->interactable =
        v && v->fuelTankCapacity > 0.f && v->fuelTank / v->fuelTankCapacity * 100.f <= limit;
}

}  // namespace game
