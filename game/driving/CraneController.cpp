#include "game/driving/CraneController.h"

#include "engine/core/NumberFormat.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/CanvasGroup.h"
#include "game/ads/AdManager.h"
#include "game/driving/CraneRapairingSystem.h"
#include "game/driving/DrivingControls.h"
#include "game/driving/GameController.h"
#include "game/driving/GameUIController.h"
#include "game/driving/HudAccess.h"
#include "game/driving/InfoView.h"
#include "game/player/BackendController.h"
#include "game/player/DataManager.h"
#include "game/player/Global.h"
#include "game/shared/CurrencyController.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleManager.h"

namespace game {

using namespace engine;
using hud::Ui;

namespace {

std::string Uid() { return Global::zarvoUser ? Global::zarvoUser->UID : std::string(); }

void RoadExpense(const char* value) {
    try {
        if (auto* backend = BackendController::instance.get(); backend && backend->Analytics)
            backend->Analytics->SendEvent("road_expense", value);
    } catch (const std::exception&) {
    }
}

}  // namespace

void CraneController::Start() {
    Ref<CraneController> self(this);
    if (auto* ui = Ui(); ui && ui->attachToBusBtn) {
        ui->attachToBusBtn->onClick.RemoveAllListeners();
        ui->attachToBusBtn->onClick.AddListener([self] {
            if (self) self->AttachedToCrane();
        });
    }
    if (coinPayBtn) {
        coinPayBtn->onClick.RemoveAllListeners();
        coinPayBtn->onClick.AddListener([self] {
            if (self) self->UseCraneCoin();
        });
    }
    if (adsPayBtn) {
        adsPayBtn->onClick.RemoveAllListeners();
        adsPayBtn->onClick.AddListener([self] {
            if (self) self->CraneBtn();
        });
    }
    if (crane)
        crane->onRepairFinished = [self] {
            if (self && self->cranePanelUI) self->cranePanelUI->SetActive(false);
        };
}

bool CraneController::Busy() const {
    auto* gc = GameController::instance.get();
    return paying_ || (gc && gc->isRepairRunning);
}

void CraneController::UpdateCranePopup() {
    ShowPaymentError(false);
    if (currentCoinText) currentCoinText->text = CurrencyController::CacualateToShort(Global::coins);
    if (costText) costText->text = NumberFormat::Format(craneServiceFee, "00");
    if (auto* bus = vehicle::VehicleManager::activePlayerVehicle()) {
        if (auto* rb = bus->Rigid()) rb->set_velocity(Vector3());
        bus->KillEngine();
    }
}

void CraneController::UseCraneCoin() {
    if (Busy()) return;
    const float before = Global::coins;
    const float fee = static_cast<float>(craneServiceFee);
    if (before < fee) {
        if (lowCoinPopup) lowCoinPopup->SetActive(true);
        Debug::Log("Not enough money.");
        return;
    }
    ShowPaymentError(false);
    auto* backend = BackendController::instance.get();
    if (!backend) {
        Global::coins = before - fee;
        StartRepair(Paid::Coins);
        return;
    }
    paying_ = true;
    Ref<CraneController> self(this);
    backend->StoreCoins(Uid(), before - fee)
        .OnSuccess([self] {
            if (self) self->StartRepair(Paid::Coins);
        })
        .OnError([self, fee](const firebase::RequestException& e) {
            Debug::LogError(std::string("the crane's fee was not stored: ") + e.what());
            // Nothing was written: the balance is the one the database still holds.
            Global::coins += fee;
            if (DataManager::self) DataManager::self->SaveCoin(Global::coins);
            if (!self) return;
            self->paying_ = false;
            self->ShowPaymentError(true);
            if (self->currentCoinText) self->currentCoinText->text = CurrencyController::CacualateToShort(Global::coins);
        });
    RoadExpense("repair_coin");
}

void CraneController::CraneBtn() {
    if (Busy()) return;
    ShowPaymentError(false);
    Ref<CraneController> self(this);
    auto grant = [self] {
        if (self) self->UseCraneAds();
    };
    if (AdManager::instance)
        AdManager::instance->ShowGoogleRewardAd(grant);
    else
        grant();
}

void CraneController::UseCraneAds() {
    // An ad that pays after a repair was bought some other way buys nothing more.
    if (Busy()) return;
    StartRepair(Paid::Ad);
}

void CraneController::StartRepair(Paid paid) {
    paying_ = true;
    auto* ui = Ui();
    if (cranePopup) cranePopup->SetActive(false);
    ShowDrivingControls(GameController::instance.get(), false);
    if (ui && ui->attachToBusBtn) ui->attachToBusBtn->interactable = false;
    if (cranePanelUI) cranePanelUI->SetActive(true);
    if (crane) crane->gameObject()->SetActive(true);
    const bool placed = crane && crane->StartRepairProcess();
    paying_ = false;
    if (!placed) {
        Debug::Log("No need to use crane service");
        if (crane) crane->gameObject()->SetActive(false);
        GiveBack(paid);
        return;
    }
    if (paid == Paid::Ad) RoadExpense("repair_ad");
}

// No spot for the crane: the player drives on as before and keeps what was paid.
void CraneController::GiveBack(Paid paid) {
    ShowDrivingControls(GameController::instance.get(), true);
    if (cranePanelUI) cranePanelUI->SetActive(false);
    if (paid == Paid::Coins) {
        const float fee = static_cast<float>(craneServiceFee);
        if (auto* backend = BackendController::instance.get())
            backend->ChangeCoins(Uid(), fee);
        else
            Global::coins += fee;
    }
    if (InfoView::instance) InfoView::instance->ShowInfo(kNoGround, InfoType::Normal, true, 5);
}

void CraneController::ShowPaymentError(bool shown) {
    if (!paymentErrorText) return;
    paymentErrorText->text = shown ? kPaymentFailed : "";
    paymentErrorText->gameObject()->SetActive(shown);
}

void CraneController::AttachedToCrane() {
    if (crane) crane->AttachedToCrane();
}

void CraneController::ResetBusRotBtn() {
    if (crane) crane->ResetRotation();
}

void CraneController::EndRepairBtn() {
    if (crane) crane->FinishRepair();
}

}  // namespace game
