#pragma once
// The season check at the end of the menu's start-up, the player's season record and badges,
// and the pass sale. The season is over once the server's date is past the published expiry
// date; a new season never erases a pass already bought for it, and the cached premium flag
// counts only for the season it was read for.
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEvent.h"
#include "game/menu/SeasonPassRecords.h"
#include "packages/calendar/Calendar.h"

namespace game {

struct SeasonPassConfig {
    std::string seasonPassID;
    int currentBadge = 0;
    int badgeGap = 100;
    std::vector<TierState> freeTiers;
    std::vector<TierState> premiumTires;
};

struct SeasonPassUI {
    engine::Ref<engine::Slider> badgeCountSlider;
    engine::Ref<engine::Text> timeLeftText;
    engine::Ref<engine::GameObject> buySeasonPassPromotePopup;
    engine::Ref<engine::GameObject> expiredPopup;
    engine::Ref<engine::Button> buySeasonPassPromotePopupBtn;  // its first child holds its label
};

class SeasonPassManager : public engine::MonoBehaviour {
public:
    std::optional<SeasonPassUI> ui;
    SeasonPassConfig PassConfig;
    engine::UIEvent<> RefreshTier;
    calendar::LocalTime currentDateTime{}, expireDate{}, serverTime{};

    static inline const std::vector<std::string> validformats = {
        "dd/MM/yyyy", "MM/dd/yyyy", "yyyy/MM/dd", "MM/dd/yyyy HH:mm:ss", "MM/dd/yyyy hh:mm tt", "yyyy-MM-dd HH:mm:ss, fff"};
    static constexpr const char* kFallbackExpiry = "20/08/2023";
    // The years a server's date may fall in; outside them the time lookup counts as failed.
    static constexpr int kEarliestServerYear = 2020;
    static constexpr int kLatestServerYear = 2200;

    void Awake() override;

    void CheckSeasonpass();
    // The season's end date could not be read: the menu comes up without deciding the season;
    // the next menu start asks again.
    void SeasonDateUnknown();
    void CheckSeasonPassDateExtend(std::function<void()> action);
    void ValidateSeasonPass();
    void LoadConfigData();
    void ResetSeasonPassForNewSeason();
    void SaveData();
    void BadgeEarned(int amount);
    int GetLastTierIndexForCurrentXP() const;
    int GetMostUnlockedTierIndex() const;
    void UnlockTierAll(int index);
    void UpdateDataUI();
    void BuySeasonPass();
    void ShowSeasonPassPromotePopup();
    void GiveXP_10() { BadgeEarned(10); }
    void GiveXP_100() { BadgeEarned(100); }

    static std::optional<calendar::LocalTime> ReadDate(const std::string& text);

private:
    void Continue();
    void Apply(const SeasonPassConfigForDatabase& record);
    void ShowPurchased();
    std::string Uid() const;
};

}  // namespace game
