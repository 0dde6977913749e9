#pragma once
// The season check at the end of the menu's start-up, the player's season record and badges,
// and the pass sale. The season is over once the server's date is past the published expiry
// date; a new season never erases a pass already bought for it, and the cached premium flag
// counts only for the season it was read for.
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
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

class TierView;
class SeasonPassInitializer;

struct SeasonPassUI {
    // The claim popup of a tier.
    engine::Ref<engine::GameObject> tierPopup;
    engine::Ref<engine::Image> popupTierIcon;
    engine::Ref<engine::Text> claimMessageText;
    engine::Ref<engine::Button> tierClaimBtn;
    engine::Ref<engine::Slider> badgeCountSlider;
    engine::Ref<engine::Text> timeLeftText;
    engine::Ref<engine::GameObject> buySeasonPassPromotePopup;
    engine::Ref<engine::GameObject> expiredPopup;
    engine::Ref<engine::Button> buySeasonPassPromotePopupBtn;  // its first child holds its label
};

class SeasonPassManager : public engine::MonoBehaviour {
public:
    std::optional<SeasonPassUI> ui;
    engine::Ref<SeasonPassInitializer> initializer;
    // The cells of the free and the premium row.
    std::vector<engine::Ref<TierView>> freeTiers, premiumTires;
    std::string pageLink;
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
    void Setup();
    // Opens the claim popup of a cell; a premium cell without the pass offers the pass instead.
    void Btn_Tier(int index, bool isPremium, std::shared_ptr<engine::Sprite> icon, const std::string& msg,
                  std::function<void()> action);
    // Claims an unlocked tier: marks it, grants its reward, saves. A tier that is not unlocked
    // (already claimed, or still locked) grants nothing.
    void Btn_TierClaim(int index, bool isPremium, std::function<void()> action);

    static std::optional<calendar::LocalTime> ReadDate(const std::string& text);

private:
    void Continue();
    void Apply(const SeasonPassConfigForDatabase& record);
    void ShowPurchased();
    std::string Uid() const;
    std::vector<TierState>* Row(bool isPremium) { return isPremium ? &PassConfig.premiumTires : &PassConfig.freeTiers; }
    // The offer is up before the player's record is read: a pass bought in that time opens its
    // tiers once the record is in, so the record's badges are not saved over.
    bool recordKnown = false;
    bool unlockWhenKnown = false;
};

}  // namespace game
