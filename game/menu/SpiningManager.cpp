#include "game/menu/SpiningManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "game/menu/MenuController.h"
#include "game/player/BackendController.h"
#include "game/player/DataManager.h"
#include "game/player/Global.h"
#include "game/player/NetworkUtils.h"
#include "game/player/signin/MainDatabaseController.h"
#include "game/shared/CurrencyController.h"
#include "game/shared/Waiter.h"

namespace game {

using namespace engine;
using calendar::Calendar;

namespace {

std::string Uid() { return Global::zarvoUser ? Global::zarvoUser->UID : std::string(); }
std::string UserName() { return Global::user ? Global::user->Username : std::string(); }
float Cash() { return Global::zarvoUser ? Global::zarvoUser->ZarvoCoin : 0.f; }

MenuUIController* Strip() {
    return MenuController::instance && MenuController::instance->menuUIController
               ? MenuController::instance->menuUIController.get()
               : nullptr;
}

// Halves go to the even neighbour (the default rounding mode).
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

std::string Filled(std::string pattern, const std::string& value) {
    pattern.replace(pattern.find("{0}"), 3, value);
    return pattern;
}

std::string WonMessage(RewardType type, int amount) {
    switch (type) {
    case RewardType::Spin: return Filled("You have won {0} free spins from spin wheel!", std::to_string(amount));
    case RewardType::Cash: return Filled("You have won {0} cash from spin wheel!", std::to_string(amount));
    case RewardType::Coins: break;
    }
    return "You have won " + CurrencyController::CacualateToShort(static_cast<float>(amount)) + " coins from spin wheel!";
}

}  // namespace

std::string SpiningManager::LastDateKey() { return std::string(kLastDateKey) + Uid(); }

int SpiningManager::SectorAt(int angle, int sectorAngle, int sections) {
    if (sectorAngle <= 0 || sections <= 0) return 0;
    int a = ((angle % 360) + 360) % 360;
    int index = a / sectorAngle;
    return index < sections ? index : sections - 1;
}

float SpiningManager::WaitFactor(int i, int r) {
    static constexpr struct {
        double factor;
        float wait;
    } kSteps[] = {{0.2, 0.5f}, {0.5, 1.f}, {0.7, 1.5f}, {0.8, 2.f}, {0.9, 2.5f}};
    float wait = 0.f;
    for (const auto& s : kSteps)
        if (i > RoundEven(r * s.factor)) wait = s.wait;
    return wait;
}

std::optional<calendar::LocalTime> SpiningManager::ReadServerDate(const std::string& text) {
    auto date = Calendar::ParseExact(text, validformats);
    if (!date) return std::nullopt;
    // A grant stores the date it was given on; one far in the future would shut out every later day.
    if (*date < Calendar::FromDate(2000, 1, 1) || *date >= Calendar::FromDate(2100, 1, 1)) return std::nullopt;
    return date;
}

bool SpiningManager::GrantsFreeSpin(std::int64_t lastTicks, std::int64_t ticks) {
    return ticks / kTicksPerDay > lastTicks / kTicksPerDay;
}

Transform* SpiningManager::Wheel() { return wheel ? wheel.get() : transform(); }

void SpiningManager::Start() {
    totalAngle = totalSections > 0 ? 360 / totalSections : 0;
    started_ = true;
    ShowCount();
    if (playerLoaded_) DetermineFreeSpin();
}

void SpiningManager::PlayerLoaded() {
    // No profile, no record: a new player's first stop is the licence card, not the wheel.
    if (!Global::user || !Global::zarvoUser) return;
    playerLoaded_ = true;
    if (started_ && !freeSpinAsked_) DetermineFreeSpin();
}

void SpiningManager::ShowCount() {
    if (spinCount) spinCount->text = "x" + std::to_string(Global::dailySpin);
}

void SpiningManager::Say(const std::string& text) {
    if (rewardAmount) rewardAmount->text = text;
}

void SpiningManager::DetermineFreeSpin() {
    freeSpinAsked_ = true;
    ShowCount();
    Ref<SpiningManager> self = this;
    if (!BackendController::instance) return;
    // The count at hand is the stored one: the player state may still hold the previous run's or
    // the previous player's.
    countKnown_ = false;
    BackendController::instance->GetSpin(Uid())
        .OnSuccess([self](const firebase::Value& value) {
            if (!self) return;  // the menu is gone: a log-out or another account may have followed
            Global::dailySpin = static_cast<int>(std::max<std::int64_t>(0, firebase::ValueToWhole(value)));
            self->countKnown_ = true;
            self->ShowCount();
            self->AskServerDay();
        })
        .OnError([](const firebase::RequestException&) { Debug::LogError("the spin count could not be read"); });
}

void SpiningManager::AskServerDay() {
    Ref<SpiningManager> self = this;
    std::string key = LastDateKey();
    NetworkUtils::GetServerTime(
        [self, key](const ServerTime& time) {
            if (!self) return;
            auto date = ReadServerDate(time.date);
            if (!date) {
                Debug::LogError("the server's date \"" + time.date + "\" is no date: no free spin");
                return;
            }
            std::int64_t ticks = Calendar::Ticks(*date);
            std::int64_t last = 0;
            try {
                last = std::stoll(PlayerPrefs::GetString(key, "0"));
            } catch (const std::exception&) {
                last = 0;
            }
            if (!GrantsFreeSpin(last, ticks) || !BackendController::instance) return;
            int before = Global::dailySpin;
            BackendController::instance->StoreSpin(Uid(), before + 1)
                .OnSuccess([self, key, ticks] {
                    // Marked given only once stored, so a failed write keeps the day's spin to give.
                    PlayerPrefs::SetString(key, std::to_string(ticks));
                    if (self) self->ShowCount();
                })
                .OnError([self, before](const firebase::RequestException&) {
                    if (Global::dailySpin == before + 1) Global::dailySpin = before;
                    Debug::LogError("the free spin could not be stored");
                    if (self) self->ShowCount();
                });
            self->ShowCount();
        },
        [] { Debug::LogError("no server date: no free spin"); });
}

void SpiningManager::SpinTheWheel() {
    if (Busy() || pending_ || !countKnown_ || Global::dailySpin <= 0) return;
    isCoroutineRunning = true;  // before the routine's first step, so a tap in this frame is refused
    StartCoroutine(Spin());
}

Routine SpiningManager::Spin() {
    isCoroutineRunning = true;
    int r = randVal = Random::Range(200, 300);
    timeInterval = Time::deltaTime * 0.0002f;
    float half = static_cast<float>(totalAngle) * 0.5f;
    for (int i = 0; i < r; ++i) {
        angle_ = std::fmod(angle_ + half, 360.0);
        Wheel()->Rotate(Vector3(0, 0, half));
        float factor = WaitFactor(i, r);
        float wait = factor == 0.f ? timeInterval : Time::deltaTime * factor;
        if (wait > 0.f) co_await WaitForSeconds(wait);
        else co_await WaitForNextFrame{};
    }
    Stopped();
}

void SpiningManager::Stopped() {
    int z = RoundEven(angle_);
    if (totalAngle > 0 && z % totalAngle != 0) {
        float half = static_cast<float>(totalAngle) * 0.5f;
        angle_ = std::fmod(angle_ + half, 360.0);
        Wheel()->Rotate(Vector3(0, 0, half));
    }
    finalAngle = RoundEven(angle_) % 360;
    int index = SectorAt(finalAngle, totalAngle, static_cast<int>(allRewards.size()));
    for (auto& sector : allRewards)
        if (sector && sector->activeBorder) sector->activeBorder->SetActive(false);
    currentReward = index < static_cast<int>(allRewards.size()) ? allRewards[static_cast<size_t>(index)] : Ref<SpinReward>();
    isCoroutineRunning = false;
    if (!currentReward) return;
    if (currentReward->activeBorder) currentReward->activeBorder->SetActive(true);
    if (rewardIcon) rewardIcon->sprite = currentReward->Icon();
    Say(WonMessage(currentReward->type, currentReward->rewardAmount));

    pending_ = Prize{currentReward->type, currentReward->rewardAmount};
    writing_ = true;
    int before = Global::dailySpin;
    Ref<SpiningManager> self = this;
    auto refused = [self, before] {
        if (Global::dailySpin == before - 1) Global::dailySpin = before;
        if (!self) return;
        self->pending_.reset();
        self->writing_ = false;
        self->ShowCount();
        self->Say("The spin could not be saved. Nothing was spent; try again.");
    };
    if (BackendController::instance) {
        BackendController::instance->StoreSpin(Uid(), before - 1)
            .OnSuccess([self] {
                if (self) self->Pay();
            })
            .OnError([refused](const firebase::RequestException&) { refused(); });
        ShowCount();
    } else {
        refused();
    }
    Waiter::Wait(0.5f, [self] {
        if (self && self->claimPopup) self->claimPopup->SetActive(true);
    }, this);
}

void SpiningManager::Pay() {
    if (!pending_) return;
    writing_ = true;
    Prize prize = *pending_;
    Ref<SpiningManager> self = this;
    std::string uid = Uid();
    switch (prize.type) {
    case RewardType::Spin: {
        int before = Global::dailySpin;
        if (!BackendController::instance) return PaySettled(false, "The spins could not be saved.");
        BackendController::instance->StoreSpin(uid, before + prize.amount)
            .OnSuccess([self] {
                if (self) self->PaySettled(true, {});
            })
            .OnError([self, before, prize](const firebase::RequestException&) {
                if (Global::dailySpin == before + prize.amount) Global::dailySpin = before;
                if (self) self->PaySettled(false, "The spins could not be saved.");
            });
        ShowCount();
        break;
    }
    case RewardType::Coins: {
        float before = Global::coins;
        float after = before + static_cast<float>(prize.amount);
        if (!BackendController::instance) return PaySettled(false, "The coins could not be saved.");
        BackendController::instance->StoreCoins(uid, after)
            .OnSuccess([self, after] {
                if (auto* strip = Strip()) strip->SetInfo(UserName(), after, Cash());
                if (self) self->PaySettled(true, {});
            })
            .OnError([self, before, after](const firebase::RequestException&) {
                if (Global::coins == after) {
                    Global::coins = before;
                    if (DataManager::self) DataManager::self->SaveCoin(before);
                }
                if (self) self->PaySettled(false, "The coins could not be saved.");
            });
        break;
    }
    case RewardType::Cash: {
        MainDatabaseController* account =
            MenuController::instance && MenuController::instance->mainDBController
                ? MenuController::instance->mainDBController.get()
                : nullptr;
        if (!account) return PaySettled(false, "The cash could not be saved.");
        account->ChangeCoins(
            static_cast<float>(prize.amount),
            [self] {
                if (auto* strip = Strip()) strip->SetInfo(UserName(), Global::coins, Cash());
                if (self) self->PaySettled(true, {});
            },
            [self] {
                if (self) self->PaySettled(false, "The cash could not be saved.");
            });
        break;
    }
    }
}

void SpiningManager::PaySettled(bool ok, const std::string& failure) {
    writing_ = false;
    ShowCount();
    if (ok) {
        pending_.reset();
        return;
    }
    Debug::LogError("spin wheel: " + failure);
    Say(failure + " Tap Claim to try again.");
}

void SpiningManager::ClaimNow() {
    if (Busy()) return;
    if (pending_) {
        Say("Saving...");
        Pay();
        return;
    }
    if (claimPopup) claimPopup->SetActive(false);
}

}  // namespace game
