#include "game/menu/SeasonPassManager.h"

#include "engine/core/NumberFormat.h"
#include <algorithm>

#include "game/menu/MenuController.h"
#include "game/menu/MenuHooks.h"
#include "game/menu/SeasonPassInitializer.h"
#include "game/menu/SeasonalEventsManager.h"
#include "game/menu/TierView.h"
#include "game/player/BackendController.h"
#include "game/player/DataManager.h"
#include "game/player/Global.h"
#include "game/player/NetworkUtils.h"
#include "game/shared/LoadingScreen.h"

namespace game {

using namespace engine;
using calendar::Calendar;

namespace {

void HideOverlay() {
    if (LoadingScreen::instance) LoadingScreen::instance->Hide();
}

std::string Unquoted(std::string s) {
    while (!s.empty() && s.front() == '"') s.erase(s.begin());
    while (!s.empty() && s.back() == '"') s.pop_back();
    return s;
}

std::vector<int> Ints(const std::vector<TierState>& tiers) {
    std::vector<int> out;
    for (TierState t : tiers) out.push_back(static_cast<int>(t));
    return out;
}

std::vector<TierState> States(const std::vector<int>& tiers) {
    std::vector<TierState> out;
    for (int t : tiers) out.push_back(static_cast<TierState>(std::clamp(t, 0, 2)));
    return out;
}

}  // namespace

void SeasonPassManager::Awake() { Setup(); }

void SeasonPassManager::Setup() {
    for (size_t i = 0; i < freeTiers.size(); ++i) {
        if (freeTiers[i]) freeTiers[i]->Setup(static_cast<int>(i), false);
        if (i < premiumTires.size() && premiumTires[i]) premiumTires[i]->Setup(static_cast<int>(i), true);
    }
}

void SeasonPassManager::Btn_Tier(int index, bool isPremium, std::shared_ptr<Sprite> icon, const std::string& msg,
                                 std::function<void()> action) {
    if (isPremium && !Global::hasSeasonPass) {
        ShowSeasonPassPromotePopup();
        return;
    }
    if (!ui) return;
    if (ui->popupTierIcon) ui->popupTierIcon->sprite = std::move(icon);
    if (ui->tierPopup) ui->tierPopup->SetActive(true);
    if (ui->claimMessageText) ui->claimMessageText->text = msg;
    if (!ui->tierClaimBtn) return;
    const auto* row = Row(isPremium);
    bool open = index >= 0 && static_cast<size_t>(index) < row->size() && (*row)[static_cast<size_t>(index)] == TierState::Unlocked;
    ui->tierClaimBtn->interactable = open;
    ui->tierClaimBtn->onClick.RemoveAllListeners();
    Ref<SeasonPassManager> self = this;
    ui->tierClaimBtn->onClick.AddListener([self, index, isPremium, action] {
        if (self) self->Btn_TierClaim(index, isPremium, action);
    });
}

void SeasonPassManager::Btn_TierClaim(int index, bool isPremium, std::function<void()> action) {
    auto* row = Row(isPremium);
    // Only an unlocked tier pays: a second tap, or one while the save is on its way, finds it claimed.
    if (index < 0 || static_cast<size_t>(index) >= row->size() || (*row)[static_cast<size_t>(index)] != TierState::Unlocked ||
        (isPremium && !Global::hasSeasonPass)) {
        Debug::LogWarning(NumberFormat::Composite("tier {0} is not open to claim", index));
        return;
    }
    (*row)[static_cast<size_t>(index)] = TierState::Claimed;
    if (ui && ui->tierClaimBtn) ui->tierClaimBtn->interactable = false;
    if (action) action();
    RefreshTier.Invoke();
    SaveData();
    if (ui && ui->tierPopup) ui->tierPopup->SetActive(false);
}

std::string SeasonPassManager::Uid() const { return Global::zarvoUser ? Global::zarvoUser->UID : std::string(); }

std::optional<calendar::LocalTime> SeasonPassManager::ReadDate(const std::string& text) {
    return Calendar::ParseExact(text, validformats);
}

void SeasonPassManager::CheckSeasonpass() {
    if (MenuController::instance && MenuController::instance->busSpawner) MenuController::instance->busSpawner->SpawnBus();
    HideOverlay();
    if (Global::seasonPassExpireDate.empty()) {
        Ref<SeasonPassManager> self = this;
        CheckSeasonPassDateExtend([self] {
            if (self) self->CheckSeasonpass();
        });
        return;
    }
    currentDateTime = Calendar::LocalNow();
    auto expiry = ReadDate(Global::seasonPassExpireDate);
    if (!expiry) {
        Debug::LogError("the season's expiry date \"" + Global::seasonPassExpireDate + "\" fits no date format");
        return;
    }
    expireDate = *expiry;
    if (currentDateTime <= expireDate) {
        ValidateSeasonPass();
        return;
    }
    // The device's clock says the season is over; the server's date decides.
    Ref<SeasonPassManager> self = this;
    auto over = [self] {
        if (!self || !self->ui) return;
        if (self->ui->expiredPopup) self->ui->expiredPopup->SetActive(true);
        if (self->ui->buySeasonPassPromotePopup) self->ui->buySeasonPassPromotePopup->SetActive(false);
    };
    NetworkUtils::GetServerTime(
        [self, over](const ServerTime& time) {
            if (!self) return;
            auto server = ReadDate(time.date);
            // A date that does not read, or one no running server can be at (a clock reset to
            // 1970), is a failed lookup: the device's clock stands, as with no answer at all.
            if (!server || *server < Calendar::FromDate(kEarliestServerYear, 1, 1) ||
                *server >= Calendar::FromDate(kLatestServerYear + 1, 1, 1)) {
                Debug::LogError("the server's date \"" + time.date.substr(0, 64) + "\" is no date of now");
                over();
                return;
            }
            self->serverTime = *server;
            if (date::floor<date::days>(*server) > date::floor<date::days>(self->expireDate)) {
                over();
                return;
            }
            self->currentDateTime = *server;
            self->ValidateSeasonPass();
        },
        // No server to ask: the device's clock stands.
        over);
}

void SeasonPassManager::SeasonDateUnknown() {
    if (MenuController::instance && MenuController::instance->busSpawner) MenuController::instance->busSpawner->SpawnBus();
    HideOverlay();
    Debug::LogWarning("the season's end date could not be read; the season is checked at the next menu start");
}

void SeasonPassManager::CheckSeasonPassDateExtend(std::function<void()> action) {
    Debug::Log("checking extend date");
    if (!BackendController::instance) {
        Global::seasonPassExpireDate = kFallbackExpiry;
        if (action) action();
        return;
    }
    BackendController::instance->GetSeasonPassExpireDate()
        .OnSuccess([action](const std::string& text) {
            // An empty date is no date: taken as one, the check would fetch it again for ever.
            std::string date = text == "null" ? std::string() : Unquoted(text);
            Global::seasonPassExpireDate = date.empty() ? kFallbackExpiry : date;
            if (!date.empty() && DataManager::self) DataManager::self->SaveSeasonExpireDate(date);
            if (action) action();
        })
        .OnError([action](const firebase::RequestException&) {
            Global::seasonPassExpireDate = kFallbackExpiry;
            if (action) action();
        });
}

void SeasonPassManager::ValidateSeasonPass() {
    DataManager* cache = DataManager::self;
    // The cached flag is a file the player can edit: it may say "no pass", but a pass is only
    // granted once the database confirms it.
    if (cache && cache->HasDataIsPremium(PassConfig.seasonPassID) && !cache->GetIsPremium()) {
        Global::hasSeasonPass = false;
        Continue();
        return;
    }
    if (!BackendController::instance) {
        Continue();
        return;
    }
    Ref<SeasonPassManager> self = this;
    std::string season = PassConfig.seasonPassID;
    BackendController::instance->ValidatePremiumUser(Uid(), season)
        .OnSuccess([self, season](const firebase::Value& value) {
            if (!self) return;
            if (std::holds_alternative<std::monostate>(value)) {
                self->Continue();
                return;
            }
            std::string text = firebase::ValueToText(value);
            if (text.empty()) {
                self->ResetSeasonPassForNewSeason();
                return;
            }
            Global::hasSeasonPass = text == "1";
            if (DataManager::self) DataManager::self->SavePremiumUser(Global::hasSeasonPass, season);
            self->Continue();
        })
        .OnError([self](const firebase::RequestException&) {
            if (self) self->Continue();
        });
}

void SeasonPassManager::ShowPurchased() {
    if (!ui || !ui->buySeasonPassPromotePopupBtn) return;
    ui->buySeasonPassPromotePopupBtn->interactable = false;
    auto children = ui->buySeasonPassPromotePopupBtn->transform()->children();
    if (!children.empty())
        if (auto* label = children.front()->gameObject()->GetComponent<Text>()) label->text = "Purchased";
}

void SeasonPassManager::Continue() {
    long long days = Calendar::WholeDays(currentDateTime, expireDate);
    if (ui && ui->timeLeftText) ui->timeLeftText->text = days != 0 ? NumberFormat::Composite("{0} Days", days) : "Expires today";
    if (ui) {
        if (Global::hasSeasonPass) {
            ShowPurchased();
            if (ui->buySeasonPassPromotePopup) ui->buySeasonPassPromotePopup->SetActive(false);
        } else if (ui->buySeasonPassPromotePopup) {
            ui->buySeasonPassPromotePopup->SetActive(true);
        }
    }
    LoadConfigData();
    if (SeasonalEventsManager::self) SeasonalEventsManager::self->LoadConfigData();
    if (ui) {
        for (const auto* row : {&freeTiers, &premiumTires})
            for (const Ref<TierView>& cell : *row)
                if (cell)
                    if (auto* button = cell->gameObject()->GetComponent<Button>()) button->interactable = true;
    }
}

void SeasonPassManager::LoadConfigData() {
    DataManager* cache = DataManager::self;
    // A cached record without a season id is the refresh's "nothing stored": no record.
    if (cache && cache->HasDataSeasonPass() && !cache->GetSeasonPassData().seasonPassID.empty()) {
        SeasonPassConfigForDatabase record = cache->GetSeasonPassData();
        if (record.seasonPassID == PassConfig.seasonPassID) Apply(record);
        else ResetSeasonPassForNewSeason();
        return;
    }
    if (!BackendController::instance) return;
    Ref<SeasonPassManager> self = this;
    BackendController::instance->GetSeasonPass(Uid())
        .OnSuccess([self](const std::string& text) {
            if (!self) return;
            if (text == "null") {
                self->SaveData();
                return;
            }
            SeasonPassConfigForDatabase record;
            try {
                record = JsonUtility::FromJson<SeasonPassConfigForDatabase>(text);
            } catch (const std::exception& e) {
                Debug::LogError(std::string("the season record does not read: ") + e.what());
                return;
            }
            if (DataManager::self) DataManager::self->SaveSeasonPassData(record);
            self->Apply(record);
        })
        .OnError([](const firebase::RequestException& e) { Debug::LogError(e.what()); });
}

void SeasonPassManager::Apply(const SeasonPassConfigForDatabase& record) {
    PassConfig.seasonPassID = record.seasonPassID;
    PassConfig.freeTiers = States(record.freeTiers);
    PassConfig.currentBadge = record.currentBadge;
    PassConfig.premiumTires = States(record.premiumTires);
    recordKnown = true;
    if (Global::hasSeasonPass) ShowPurchased();
    if (unlockWhenKnown) {
        unlockWhenKnown = false;
        UnlockTierAll(GetLastTierIndexForCurrentXP());
        SaveData();
    }
    int pending = PlayerPrefs::GetInt("xp", 0);
    if (pending != 0) BadgeEarned(pending);
    PlayerPrefs::SetInt("xp", 0);
    RefreshTier.Invoke();
}

void SeasonPassManager::ResetSeasonPassForNewSeason() {
    for (size_t i = 0; i < PassConfig.freeTiers.size(); ++i) {
        PassConfig.freeTiers[i] = TierState::Locked;
        if (i < PassConfig.premiumTires.size()) PassConfig.premiumTires[i] = TierState::Locked;
    }
    PassConfig.currentBadge = 0;
    recordKnown = true;
    unlockWhenKnown = false;
    if (!BackendController::instance) return;
    Ref<SeasonPassManager> self = this;
    std::string uid = Uid(), season = PassConfig.seasonPassID;
    auto afterEntry = [self] {
        if (!self) return;
        self->SaveData();
        self->RefreshTier.Invoke();
        if (MenuController::instance && MenuController::instance->busSpawner)
            MenuController::instance->busSpawner->SpawnBus();
        self->Continue();
    };
    // A pass may already be bought for this season (on another device): its entry stays.
    BackendController::instance->ValidatePremiumUser(uid, season)
        .OnSuccess([afterEntry, uid, season](const firebase::Value& value) {
            if (firebase::ValueToText(value) == "1") {
                Global::hasSeasonPass = true;
                if (DataManager::self) DataManager::self->SavePremiumUser(true, season);
                afterEntry();
                return;
            }
            Global::hasSeasonPass = false;
            if (DataManager::self) DataManager::self->SavePremiumUser(false, season);
            if (!BackendController::instance) return;
            BackendController::instance->StoreNewSeason(uid, season).OnSuccess(afterEntry);
        });
}

void SeasonPassManager::SaveData() {
    SeasonPassConfigForDatabase record{PassConfig.seasonPassID, PassConfig.currentBadge, Ints(PassConfig.freeTiers),
                                       Ints(PassConfig.premiumTires)};
    if (DataManager::self) DataManager::self->SaveSeasonPassData(record);
    if (!BackendController::instance) return;
    Ref<SeasonPassManager> self = this;
    BackendController::instance->StoreSeasonPass(Uid(), record).OnSuccess([self] {
        HideOverlay();
        if (self && self->initializer) self->initializer->ShowPopup();
    });
}

void SeasonPassManager::BadgeEarned(int amount) {
    int cap = PassConfig.badgeGap * (static_cast<int>(PassConfig.freeTiers.size()) + 1);
    PassConfig.currentBadge = std::min(PassConfig.currentBadge + amount, cap);
    if (ui && ui->badgeCountSlider)
        ui->badgeCountSlider->set_value(std::min(ui->badgeCountSlider->maxValue(), static_cast<float>(PassConfig.currentBadge)));
    int n = GetLastTierIndexForCurrentXP();
    int m = GetMostUnlockedTierIndex();
    if (m < n) UnlockTierAll(n);
    SaveData();
}

int SeasonPassManager::GetLastTierIndexForCurrentXP() const {
    if (PassConfig.badgeGap == 0) return 0;
    return std::min(static_cast<int>(PassConfig.freeTiers.size()), PassConfig.currentBadge / PassConfig.badgeGap);
}

int SeasonPassManager::GetMostUnlockedTierIndex() const {
    for (size_t i = 0; i < PassConfig.freeTiers.size(); ++i)
        if (PassConfig.freeTiers[i] == TierState::Locked) return static_cast<int>(i) - 1;
    return 0;
}

void SeasonPassManager::UnlockTierAll(int index) {
    if (index > static_cast<int>(PassConfig.freeTiers.size())) return;
    for (int i = 0; i < index; ++i) {
        if (PassConfig.freeTiers[i] == TierState::Locked) PassConfig.freeTiers[i] = TierState::Unlocked;
        if (Global::hasSeasonPass && i < static_cast<int>(PassConfig.premiumTires.size()) &&
            PassConfig.premiumTires[i] == TierState::Locked)
            PassConfig.premiumTires[i] = TierState::Unlocked;
    }
    RefreshTier.Invoke();
}

void SeasonPassManager::UpdateDataUI() {
    if (DataManager::self) DataManager::self->FetchPremiumUserData(PassConfig.seasonPassID);
    if (ui && ui->badgeCountSlider)
        ui->badgeCountSlider->set_value(std::min(ui->badgeCountSlider->maxValue(), static_cast<float>(PassConfig.currentBadge)));
    UnlockTierAll(GetLastTierIndexForCurrentXP());
    RefreshTier.Invoke();
}

void SeasonPassManager::BuySeasonPass() {
    if (LoadingScreen::instance) LoadingScreen::instance->Show("");
    if (!BackendController::instance) return;
    Ref<SeasonPassManager> self = this;
    BackendController::instance->StorePremiumUser(Uid(), PassConfig.seasonPassID)
        .OnSuccess([self] {
            if (!self) return;
            Global::hasSeasonPass = true;
            self->ShowPurchased();
            if (!self->recordKnown) {
                self->unlockWhenKnown = true;
                HideOverlay();
                return;
            }
            self->UnlockTierAll(self->GetLastTierIndexForCurrentXP());
            self->RefreshTier.Invoke();
            self->SaveData();
        })
        // A failed purchase must not leave the overlay over the menu.
        .OnError([](const firebase::RequestException& e) {
            Debug::LogError(std::string("season pass purchase: ") + e.what());
            HideOverlay();
        });
}

void SeasonPassManager::ShowSeasonPassPromotePopup() {
    if (ui && ui->buySeasonPassPromotePopup) ui->buySeasonPassPromotePopup->SetActive(true);
}

}  // namespace game
