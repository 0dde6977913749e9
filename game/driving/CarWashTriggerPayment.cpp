#include "game/driving/CarWashTriggerPayment.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/driving/GameController.h"
#include "game/driving/GameUIController.h"
#include "game/driving/HudAccess.h"
#include "game/player/Global.h"
#include "game/shared/CurrencyController.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleManager.h"

namespace game {

using namespace engine;

using hud::Ui;
using hud::Show;

void CarWashTriggerPayment::OnTriggerEnter(Collider* other) {
    if (!other || other->layer() != kBusLayer || !bus_.Enter(other)) return;
    if (auto* v = vehicle::VehicleManager::activePlayerVehicle()) {
        v->KillEngine();
        if (auto* rb = v->Rigid()) rb->set_velocity(Vector3::zero());
    }
    auto* ui = Ui();
    if (!ui) return;
    payment_.Open();
    if (ui->carWashPanelCurrentMoneyText)
        ui->carWashPanelCurrentMoneyText->text = CurrencyController::CacualateToShort(Global::coins);
    if (ui->carWashNormalCostText)
        ui->carWashNormalCostText->text = CurrencyController::CacualateToShort(static_cast<float>(normalWashCost));
    for (auto [button, method, special] : {std::tuple{ui->carWashNormalPayBtn, "NormalWash", false},
                                           std::tuple{ui->carWashSpecialPayBtn, "SpecialWash", true}}) {
        if (!button) continue;
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener(this, method, [this, special] { Pay(special); });
    }
    Show(ui->popupParent, true);
    Show(ui->carWashPopup, true);
}

void CarWashTriggerPayment::OnTriggerExit(Collider* other) {
    if (other && other->layer() == kBusLayer) bus_.Exit(other);
}

void CarWashTriggerPayment::NormalWash() { Pay(false); }
void CarWashTriggerPayment::SpecialWash() { Pay(true); }

void CarWashTriggerPayment::Pay(bool special) {
    const int price = special ? specialWashCost : normalWashCost;
    payment_.PayCoins(
        this, static_cast<float>(price),
        [this, special] {
            if (auto* ui = Ui()) {
                Show(ui->popupParent, false);
                Show(ui->carWashPopup, false);
            }
            OnPaymentDone.Invoke(special);
        },
        special ? "car_wash_special" : "car_wash_normal",
        [] {
            if (auto* ui = Ui()) Show(ui->insufficientCoinPopup, true);
        });
}

}  // namespace game
