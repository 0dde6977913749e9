#include "game/driving/RoadPayment.h"

#include <cmath>
#include <memory>

#include "engine/core/Debug.h"
#include "game/ads/AdManager.h"
#include "game/ads/FullScreenAdHold.h"
#include "game/driving/GameController.h"
#include "game/driving/GameUIController.h"
#include "game/driving/HudAccess.h"
#include "game/driving/InfoView.h"
#include "game/player/BackendController.h"
#include "game/player/DataManager.h"
#include "game/player/Global.h"

namespace game {

using hud::Ui;

void RoadPayment::ShowWriteFailed(bool shown) {
    if (shown) {
        if (auto* info = InfoView::instance.get()) info->ShowInfo(kWriteFailedMessage, InfoType::Error, true, 5.f);
    }
    auto* ui = Ui();
    if (!ui || !ui->roadPaymentErrorText) return;
    ui->roadPaymentErrorText->text = shown ? kWriteFailedMessage : "";
    ui->roadPaymentErrorText->gameObject()->SetActive(shown);
}

void RoadPayment::Open() {
    state_ = State::Idle;
    ShowWriteFailed(false);
}

bool RoadPayment::CanPay() const { return state_ == State::Idle && !FullScreenAdHold::IsHeld(); }

std::string RoadPayment::PlayerId() { return Global::zarvoUser ? Global::zarvoUser->UID : std::string(); }

std::string RoadPayment::Amount(float coins) {
    if (std::floor(coins) == coins && std::fabs(coins) < 1e15f) return std::to_string(static_cast<long long>(coins));
    return std::to_string(coins);
}

void RoadPayment::SendRoadExpense(const std::string& value) {
    try {
        auto* backend = BackendController::instance.get();
        if (backend && backend->Analytics) backend->Analytics->SendEvent("road_expense", value);
    } catch (...) {
        // Analytics never stands in the way of the road.
    }
}

void RoadPayment::PayCoins(const engine::Object* owner, float price, Action paid, const std::string& expense,
                           Action insufficient, std::function<void(float)> paidLog) {
    if (!CanPay()) return;
    const float before = Global::coins;
    if (before < price) {
        if (insufficient) insufficient();
        return;
    }
    auto* backend = BackendController::instance.get();
    if (!backend) {
        engine::Debug::LogError("road payment refused: no database gateway");
        ShowWriteFailed(true);
        return;
    }
    state_ = State::Writing;
    const int generation = ++generation_;
    const float after = before - price;
    engine::Ref<engine::Object> alive(const_cast<engine::Object*>(owner));
    auto mine = [this, alive, generation] { return alive && generation == generation_; };
    backend->StoreCoins(PlayerId(), after)
        .OnSuccess([mine, this, paid, expense, paidLog, after] {
            if (!mine()) return;
            state_ = State::Done;
            ShowWriteFailed(false);
            if (paidLog) paidLog(after);
            if (paid) paid();
            if (!expense.empty()) SendRoadExpense(expense);
        })
        .OnError([mine, this, before, price](const firebase::RequestException& e) {
            // The database still holds the old balance: so does the game, unless something else
            // has changed the coins since.
            if (Global::coins == before - price) {
                Global::coins = before;
                if (DataManager::self) DataManager::self->SaveCoin(before);
            }
            engine::Debug::LogError(std::string("road payment not stored: ") + e.what());
            if (!mine()) return;
            state_ = State::Idle;
            ShowWriteFailed(true);
        });
}

void RoadPayment::PayAd(const engine::Object* owner, bool fuelAd, Action paid, const std::string& expense) {
    if (!CanPay()) return;
    auto* ads = AdManager::instance.get();
    if (!ads) {
        engine::Debug::LogError("road payment by ad refused: no ad manager");
        return;
    }
    const int generation = generation_;
    engine::Ref<engine::Object> alive(const_cast<engine::Object*>(owner));
    auto grant = [this, alive, generation, paid, expense] {
        if (!alive || generation != generation_ || state_ != State::Idle) return;
        state_ = State::Done;
        if (paid) paid();
        if (!expense.empty()) SendRoadExpense(expense);
    };
    if (fuelAd) ads->ShowFuelGoogleRewardAd(grant, {}, {});
    else ads->ShowGoogleRewardAd(grant, {}, {});
}

}  // namespace game
