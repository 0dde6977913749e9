#include "game/driving/TriggerPass.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/driving/BusUiController.h"
#include "game/driving/GameController.h"
#include "game/driving/GameUIController.h"
#include "game/driving/HudAccess.h"
#include "game/driving/InfoView.h"
#include "game/driving/TollPlazaPole.h"
#include "game/player/Global.h"
#include "game/shared/CurrencyController.h"
#include "game/shared/Waiter.h"
#include "packages/tween/Tweens.h"
#include "packages/vehicle/Vehicle.h"

namespace game {

using namespace engine;
using namespace hud;

namespace {

void Message(const std::string& text) {
    if (auto* info = InfoView::instance.get()) info->ShowInfo(text, InfoType::Normal, true, 5.f);
}

std::string Replace(std::string format, const std::string& a, const std::string& b) {
    auto at = format.find("{0}");
    if (at != std::string::npos) format.replace(at, 3, a);
    at = format.find("{1}");
    if (at != std::string::npos) format.replace(at, 3, b);
    return format;
}

}  // namespace

void TriggerPass::OnTriggerEnter(Collider* other) {
    if (!other || other->layer() != targetedLayerValue || !bus_.Enter(other)) return;
    auto* v = other->GetComponentInParent<vehicle::Vehicle>();
    if (!v) {
        Debug::Log(gameObject()->name + ": no vehicle controller on " + other->gameObject()->name);
        return;
    }
    targetedVehicle = v;
    switch (triggerPassType) {
        case TriggerPassType::TollPlaza: TollPopup("pay the toll for " + tollName + " toll plaza"); break;
        case TriggerPassType::FuelPump: FuelPopup(); break;
        case TriggerPassType::FerryGhat: TollPopup("pay the toll for " + tollName); break;
        default: break;
    }
    if (auto* gc = GameController::instance.get(); gc && gc->inGameMenuController)
        gc->inGameMenuController->targetedVehicle = v;
}

void TriggerPass::OnTriggerExit(Collider* other) {
    if (!other || other->layer() != targetedLayerValue || !bus_.Exit(other)) return;
    if (triggerPassType == TriggerPassType::TollPlaza && barrierPoleToStopBus) barrierPoleToStopBus->OpenPole();
}

void TriggerPass::OnDestroy() {
    if (fuelTween_) fuelTween_->Kill();
}

void TriggerPass::HaltBus() {
    auto* v = targetedVehicle.get();
    if (!v) return;
    v->KillEngine();
    if (auto* rb = v->Rigid()) rb->set_velocity(Vector3::zero());
}

// ---- toll plaza and ferry landing

void TriggerPass::TollPopup(const std::string& info) {
    if (tollPaid) return;
    HaltBus();
    if (barrierPoleToStopBus) barrierPoleToStopBus->ClosePole();
    auto* ui = Ui();
    if (!ui) return;
    payment_.Open();
    SetText(ui->tollInfoText, info);
    SetText(ui->tollPanelCurrentMoneyText, CurrencyController::CacualateToShort(Global::coins));
    SetText(ui->tollCostText, CurrencyController::CacualateToShort(static_cast<float>(amountToPay)));
    Bind(ui->tollCoinPayBtn, this, "CoinTollPay", [this] { CoinTollPay(); });
    Bind(ui->tollWatchAdPayBtn, this, "WatchAdTollPay", [this] { WatchAdTollPay(); });
    Waiter::Wait(
        waitTimeBeforTollPopup,
        [this] {
            if (tollPaid) return;
            auto* u = Ui();
            if (!u) return;
            Show(u->popupParent, true);
            Show(u->tollPopup, true);
        },
        this);
}

void TriggerPass::CoinTollPay() {
    if (tollPaid) return;
    const int fee = amountToPay;
    payment_.PayCoins(
        this, static_cast<float>(fee), [this] { TollPaidSteps(); }, "toll_coin",
        [fee] {
            if (auto* ui = Ui()) Show(ui->insufficientCoinPopup, true);
            Debug::Log(Replace("toll payment FAILED. Have {0}, need {1}", RoadPayment::Amount(Global::coins),
                               std::to_string(fee)));
        });
}

void TriggerPass::WatchAdTollPay() {
    if (tollPaid) return;
    payment_.PayAd(this, false, [this] { TollPaidSteps(); }, "toll_ad");
}

void TriggerPass::TollPaidSteps() {
    tollPaid = true;
    if (auto* v = targetedVehicle.get()) {
        v->StartEngine();
        v->canControl = true;
    }
    if (auto* ui = Ui()) {
        Show(ui->popupParent, false);
        Show(ui->tollPopup, false);
    }
    if (triggerPassType == TriggerPassType::FerryGhat) OnFerryCall.Invoke();
    if (barrierPoleToStopBus) barrierPoleToStopBus->OpenPole();
}

// ---- fuel pump

void TriggerPass::FuelPopup() {
    auto* v = targetedVehicle.get();
    auto* ui = Ui();
    if (!v || !ui || v->fuelTankCapacity <= 0.f) return;
    const float content = v->fuelTank, capacity = v->fuelTankCapacity;
    fuelAmountBeforeRefueling = content;
    const float p = content / capacity * 100.f;
    const std::string percent = std::to_string(static_cast<int>(p));
    SetText(ui->fuelSliderValueTxt, percent + "%");
    SetText(ui->fuelStartStopTxt, "Start");
    if (ui->fuelStartStopBtn) ui->fuelStartStopBtn->interactable = true;
    amountToPay = 0;
    if (fuelUnitPrice > Global::coins) {
        Message("Not enough coin");
        return;
    }
    allowedFuelAmount = std::min(Global::coins / fuelUnitPrice, capacity - content);
    if (p >= refuelingStartLimit) {
        Message("Current fuel amount is " + percent + "%, so you are not allowed to refuel!");
        return;
    }
    // The engine stops for the pump and starts again when the fuel is paid.
    HaltBus();
    payment_.Open();
    running_ = false;
    SetText(ui->fuelPanelCurrentMoneyText, CurrencyController::CacualateToShort(Global::coins));
    SetText(ui->fuelCoinPayTxt, CurrencyController::CacualateToShort(static_cast<float>(amountToPay)));
    if (auto* s = ui->fuelSlider.get()) {
        s->set_minValue(0.f);
        s->set_maxValue(capacity);
        s->set_value(content);
    }
    for (const auto& b : {ui->fuelCoinPayBtn, ui->fuelWatchAdPayBtn})
        if (b) b->interactable = true;
    Bind(ui->fuelCoinPayBtn, this, "CoinFuelPay", [this] { CoinFuelPay(); });
    Bind(ui->fuelWatchAdPayBtn, this, "WatchAdFuelPay", [this] { WatchAdFuelPay(); });
    BindStartStop(true);
    Show(ui->popupParent, true);
    Show(ui->fuelPopup, true);
}

void TriggerPass::BindStartStop(bool start) {
    auto* ui = Ui();
    if (!ui) return;
    if (start) Bind(ui->fuelStartStopBtn, this, "StartRefuelingProcess", [this] { StartRefuelingProcess(); });
    else Bind(ui->fuelStartStopBtn, this, "StopRefuelingProcess", [this] { StopRefuelingProcess(); });
}

void TriggerPass::FlipPayButtons() {
    auto* ui = Ui();
    if (!ui) return;
    for (const auto& b : {ui->fuelCoinPayBtn, ui->fuelWatchAdPayBtn})
        if (b) b->interactable = !b->interactable;
}

void TriggerPass::StartRefuelingProcess() {
    auto* ui = Ui();
    Slider* slider = ui ? ui->fuelSlider.get() : nullptr;
    if (!slider || running_ || payment_.paid() || !payment_.CanPay()) return;
    if (slider->value() >= slider->maxValue() || Global::coins < static_cast<float>(amountToPay)) return;
    const float v = slider->value(), m = slider->maxValue();
    running_ = true;
    FlipPayButtons();
    SetText(ui->fuelStartStopTxt, "Stop");
    BindStartStop(false);
    const float seconds = refuelingTimeLimit * (100.f - v / m * 100.f) / 100.f;
    Ref<TriggerPass> self(this);
    fuelTween_ = tween::Tweens::Value(slider, v + allowedFuelAmount, seconds);
    fuelTween_
        ->OnUpdate([self] {
            if (!self) return;
            auto* u = Ui();
            Slider* s = u ? u->fuelSlider.get() : nullptr;
            if (!s || s->maxValue() <= 0.f) return;
            SetText(u->fuelSliderValueTxt, std::to_string(static_cast<int>(s->value() / s->maxValue() * 100.f)) + "%");
            self->amountToPay = static_cast<int>((s->value() - self->fuelAmountBeforeRefueling) * self->fuelUnitPrice);
            SetText(u->fuelCoinPayTxt, CurrencyController::FormatTwoDigits(static_cast<float>(self->amountToPay)));
        })
        ->OnComplete([self] {
            if (!self) return;
            self->StopRefuelingProcess();
            if (auto* u = Ui(); u && u->fuelStartStopBtn) u->fuelStartStopBtn->interactable = false;
        });
}

void TriggerPass::StopRefuelingProcess() {
    if (!running_) return;
    running_ = false;
    auto tween = std::move(fuelTween_);
    if (tween && tween->IsActive()) tween->Kill();
    auto* ui = Ui();
    if (!ui) return;
    SetText(ui->fuelStartStopTxt, "Start");
    BindStartStop(true);
    FlipPayButtons();
}

void TriggerPass::CoinFuelPay() {
    if (running_) return;
    const int charge = amountToPay;
    payment_.PayCoins(
        this, static_cast<float>(charge), [this] { FuelCompletionSteps(); }, "fuel_coin",
        [charge] {
            if (auto* ui = Ui()) Show(ui->insufficientCoinPopup, true);
            Debug::Log(Replace("fuel payment FAILED. Have {0}, need {1}", RoadPayment::Amount(Global::coins),
                               std::to_string(charge)));
        },
        [charge](float balance) {
            Debug::Log(Replace("fuel payment done. Have {0}, charged {1}", RoadPayment::Amount(balance),
                               std::to_string(charge)));
        });
}

void TriggerPass::WatchAdFuelPay() {
    if (running_) return;
    payment_.PayAd(this, true, [this] { FuelCompletionSteps(); }, "fuel_ad");
}

void TriggerPass::FuelCompletionSteps() {
    auto* ui = Ui();
    auto* v = targetedVehicle.get();
    if (v && ui && ui->fuelSlider) v->fuelTank = std::clamp(ui->fuelSlider->value(), 0.f, v->fuelTankCapacity);
    if (v) {
        v->StartEngine();
        if (auto* rb = v->Rigid()) rb->set_velocity(Vector3::zero());
    }
    if (!ui) return;
    Show(ui->popupParent, false);
    Show(ui->fuelPopup, false);
    if (ui->fuelStartStopBtn) ui->fuelStartStopBtn->interactable = true;
}

}  // namespace game
