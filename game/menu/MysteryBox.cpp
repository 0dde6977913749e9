#include "game/menu/MysteryBox.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "game/menu/MenuController.h"
#include "game/player/BackendController.h"
#include "game/player/DataManager.h"
#include "game/player/Global.h"
#include "game/shared/CurrencyController.h"
#include "game/shared/Waiter.h"
#include "packages/tween/Tweens.h"

namespace game {

using namespace engine;

namespace {

std::string Uid() { return Global::zarvoUser ? Global::zarvoUser->UID : std::string(); }
void SetCoins() {
    if (MenuController::instance && MenuController::instance->menuUIController)
        MenuController::instance->menuUIController->SetCoins(Global::coins);
}
bool Owns(const std::vector<OwnBus>& list, const std::string& id) {
    return std::any_of(list.begin(), list.end(), [&](const OwnBus& b) { return b.busId == id; });
}

}  // namespace

void MysteryBox::Btn_Mysterybox() {
    isCoin = false;
    isTicket = false;
}

void MysteryBox::Fade(CanvasGroup* leaving, CanvasGroup* coming) {
    if (leaving) {
        leaving->interactable = false;
        if (leaving == mysteryboxCanvas.get()) leaving->blocksRaycasts = false;
        tween::Tweens::Fade(leaving, 0.f, 0.25f);
    }
    if (coming) {
        tween::Tweens::Fade(coming, 1.f, 0.25f)->SetDelay(0.25f);
        coming->interactable = true;
        coming->blocksRaycasts = true;
    }
}

void MysteryBox::LookBox() {
    Fade(menuCanvas.get(), mysteryboxCanvas.get());
    if (animCam) animCam->SetTrigger("box");
}

void MysteryBox::LookBus() {
    Fade(mysteryboxCanvas.get(), menuCanvas.get());
    if (animCam) animCam->SetTrigger("bus");
}

void MysteryBox::Btn_BoxSelect(int _index) {
    if (_index < 0 || _index >= static_cast<int>(rewards.size())) return;
    index = _index;
    selectedBox = &rewards[static_cast<size_t>(_index)];
    if (btnPriceText) btnPriceText->text = CurrencyController::CacualateToShort(static_cast<float>(selectedBox->cost));
    if (iconRewardBus) iconRewardBus->sprite = selectedBox->busSprite;
}

void MysteryBox::Btn() {
    if (!selectedBox || opening_) return;
    const int cost = selectedBox->cost;
    if (Global::coins < static_cast<float>(cost)) {
        if (popupLowCoin) popupLowCoin->SetActive(true);
        return;
    }
    BackendController* backend = BackendController::instance;
    if (!backend) return;
    opening_ = true;
    const float before = Global::coins;
    Ref<MysteryBox> self = this;
    // The box is paid for before it opens; a refused write opens nothing.
    isCoin = true;
    backend->StoreCoins(Uid(), before - static_cast<float>(cost))
        .OnSuccess([self] {
            if (!self) return;
            self->isCoin = false;
            SetCoins();
            RewardMystery reward = self->GetReward();
            if (self->animBus) self->animBus->SetTrigger("open");
            if (self->rewardItem) {
                self->rewardItem->sprite = reward.icon;
                self->rewardItem->gameObject()->SetActive(reward.type != Type::Empty);
            }
            Waiter::Wait(self->claimPopupDelay, [self, reward] {
                if (self) self->Backend(reward);
            });
        })
        .OnError([self, before](const firebase::RequestException& e) {
            Debug::LogError(std::string("the box was not paid for: ") + e.what());
            Global::coins = before;
            if (DataManager::self) DataManager::self->SaveCoin(before);
            SetCoins();
            if (!self) return;
            self->isCoin = false;
            self->opening_ = false;
            if (self->popupFailed) self->popupFailed->SetActive(true);
        });
}

MysteryBox::RewardMystery MysteryBox::GetReward() {
    const std::string luckKey = "luckFactor" + std::to_string(index);
    const std::string thresholdKey = "lf" + std::to_string(index);
    const int a = PlayerPrefs::GetInt(luckKey, 0);
    if (a == 0) PlayerPrefs::SetInt(thresholdKey, Random::Range(12, 50));
    const int b = PlayerPrefs::GetInt(thresholdKey, 12);
    std::vector<const RewardMystery*> candidates;
    if (selectedBox)
        for (const RewardMystery& r : selectedBox->rewards) {
            bool passes = r.rarity == Rarity::Common || (r.rarity == Rarity::Rare && a >= 8) ||
                          (r.rarity == Rarity::UltraRare && a > b);
            if (passes) candidates.push_back(&r);
        }
    if (candidates.empty()) {
        RewardMystery nothing;
        nothing.type = Type::Empty;
        return nothing;
    }
    const RewardMystery& pick = *candidates[static_cast<size_t>(Random::Range(0, static_cast<int>(candidates.size())))];
    PlayerPrefs::SetInt(luckKey, pick.rarity == Rarity::UltraRare ? 0 : a + 1);
    return pick;
}

void MysteryBox::ShowClaim(const RewardMystery& reward, const std::string& message) {
    opening_ = false;
    if (iconClaim) iconClaim->sprite = reward.icon;
    if (msgText) msgText->text = message;
    if (popupClaim) popupClaim->SetActive(true);
}

void MysteryBox::PayCoins(float amount, std::function<void()> then) {
    BackendController* backend = BackendController::instance;
    isCoin = true;
    Global::coins += amount;
    if (!backend) return then();
    Ref<MysteryBox> self = this;
    // Written now; should it fail, leaving the screen writes the balance again.
    backend->StoreCoins(Uid(), Global::coins)
        .OnSuccess([self] {
            if (self) self->isCoin = false;
        })
        .OnError([](const firebase::RequestException& e) { Debug::LogError(std::string("the prize coins were not stored: ") + e.what()); });
    then();
}

void MysteryBox::Backend(const RewardMystery& reward) {
    Ref<MysteryBox> self = this;
    const std::string uid = Uid();
    switch (reward.type) {
        case Type::Coin:
            PayCoins(static_cast<float>(reward.amount), [self, reward] {
                if (!self) return;
                self->ShowClaim(reward, "You got " + reward.name);
                SetCoins();
            });
            return;
        case Type::Ticket: {
            isTicket = true;
            Global::multiplayerTicket += reward.amount;
            if (BackendController::instance)
                BackendController::instance->StoreMultiplayerTicket(uid, Global::multiplayerTicket).OnSuccess([self] {
                    if (self) self->isTicket = false;
                });
            ShowClaim(reward, "You got " + reward.name);
            return;
        }
        case Type::Bus: {
            if (Owns(Global::ownedPremiumBuses, reward.busId) || Owns(Global::ownedBuses, reward.busId)) {
                PayCoins(static_cast<float>(reward.amount), [self, reward] {
                    if (!self) return;
                    self->ShowClaim(reward, "You already have " + reward.name + ". So you got " +
                                                CurrencyController::CacualateToShort(static_cast<float>(reward.amount)) +
                                                " coins");
                    SetCoins();
                });
                return;
            }
            OwnBus record{reward.busId, reward.skinId, reward.busId};
            const bool premium = !reward.busId.empty() && reward.busId.back() == 'P';
            if (!BackendController::instance) return;
            BackendController::instance->StoreBus(uid, record, premium)
                .OnSuccess([self, record, premium, reward] {
                    if (premium)
                        Global::ownedPremiumBuses.push_back(record);
                    else
                        Global::ownedBuses.push_back(record);
                    if (DataManager::self) DataManager::self->SaveBus();
                    if (self) self->ShowClaim(reward, "You got " + reward.name);
                })
                .OnError([self](const firebase::RequestException& e) {
                    Debug::LogError(std::string("the prize bus was not stored: ") + e.what());
                    if (!self) return;
                    self->opening_ = false;
                    if (self->popupFailed) self->popupFailed->SetActive(true);
                });
            return;
        }
        case Type::Empty:
            opening_ = false;
            if (popupEmptyBox) popupEmptyBox->SetActive(true);
            return;
    }
}

void MysteryBox::Btn_Claim() {
    if (animBus) animBus->SetTrigger("close");
}

void MysteryBox::Btn_Back() {
    BackendController* backend = BackendController::instance;
    if (!backend) return;
    if (isCoin) {
        backend->StoreCoins(Uid(), Global::coins);
        isCoin = false;
    }
    if (isTicket) {
        backend->StoreMultiplayerTicket(Uid(), Global::multiplayerTicket);
        isTicket = false;
    }
}

}  // namespace game
