#pragma once
// The route scene's popups and panels; the trip-complete popup pays the trip when it opens.
#include "engine/Engine.h"
#include <memory>

#include "engine/media/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace game {

class GameUIController : public engine::MonoBehaviour {
public:
    engine::Ref<engine::GameObject> popupParent;
    engine::Ref<engine::Text> infoText;
    engine::Ref<engine::Button> busStartBtn;
    engine::Ref<engine::GameObject> insufficientCoinPopup;
    engine::Ref<engine::GameObject> seasonalEventCompletePopup;
    engine::Ref<engine::GameObject> seasonalEventFailedPopup;
    engine::Ref<engine::GameObject> busCrashUI;
    engine::Ref<engine::GameObject> chatUI;
    engine::Ref<engine::Button> chatBtn;
    engine::Ref<engine::Button> muteUnmuteBtn;
    engine::Ref<engine::Image> targetImgMuteUnmute;
    std::shared_ptr<engine::Sprite> muteSprite, unmuteSprite;
    engine::Ref<engine::Button> helperVoiceToggleBtn;
    engine::Ref<engine::GameObject> helperVoiceOnImage;
    engine::Ref<engine::GameObject> subSceneLoadingInfoUI;
    engine::Ref<engine::GameObject> sceneLoadingPanel;
    engine::Ref<engine::Slider> loadingBar;
    engine::Ref<engine::Text> loadingTxt;
    engine::Ref<engine::GameObject> missionWinPopup;
    engine::Ref<engine::Text> xpText;
    engine::Ref<engine::Text> rewardCoinText;
    engine::Ref<engine::Text> xpBonusText;
    engine::Ref<engine::Text> totalRewardText;
    engine::Ref<engine::Button> menuBtn;
    engine::Ref<engine::Button> doubleCoinAdBtn;
    engine::Ref<engine::Toggle> inTimeJourneyToggle;
    engine::Ref<engine::Toggle> driveSafelyToggle;
    engine::Ref<engine::GameObject> inTimeJourneyCross;
    engine::Ref<engine::GameObject> driveSafelyCross;
    // The popup's line for a trip-end write the database did not take.
    engine::Ref<engine::Text> tripEndErrorText;

    // Road expenses: the toll (also the ferry landing's fee) and the fuel pump.
    engine::Ref<engine::GameObject> tollPopup;
    engine::Ref<engine::Button> tollCoinPayBtn, tollWatchAdPayBtn;
    engine::Ref<engine::Text> tollPanelCurrentMoneyText, tollCostText, tollInfoText;
    engine::Ref<engine::GameObject> fuelPopup;
    engine::Ref<engine::Button> fuelCoinPayBtn, fuelWatchAdPayBtn, fuelStartStopBtn;
    engine::Ref<engine::Text> fuelStartStopTxt, fuelSliderValueTxt, fuelCoinPayTxt;
    engine::Ref<engine::Slider> fuelSlider;
    engine::Ref<engine::Text> fuelPanelCurrentMoneyText;
    // The wash, at the roadside service and at a station.
    engine::Ref<engine::GameObject> carWashPopup;
    engine::Ref<engine::Button> carWashNormalPayBtn, carWashSpecialPayBtn;
    engine::Ref<engine::Text> carWashPanelCurrentMoneyText, carWashNormalCostText, carWashSpecialCostText;
    // The services panel and its popups.
    engine::Ref<engine::Button> emergencyFuelServiceBtn, trafficResetServiceBtn, carWashServiceBtn;
    engine::Ref<engine::GameObject> emergencyFuelPopup;
    engine::Ref<engine::Text> emergencyFuelCurrentCoinText, emergencyFuelCostText;
    engine::Ref<engine::Button> emergencyFuelPayCoinBtn, emergencyFuelPayAdsBtn;
    engine::Ref<engine::GameObject> trafficResetPopup;
    engine::Ref<engine::Text> trafficResetCurrentCoinText, trafficResetCostText;
    engine::Ref<engine::Button> trafficResetCoinPayBtn, trafficResetAdsPayBtn;
    // The line over the popups that tells a coin payment the database did not take.
    engine::Ref<engine::Text> roadPaymentErrorText;

    void Start() override;

    // Pays once per trip: a second call (a second door cycle at the destination) changes nothing.
    void ShowMissionCompletePopup(int _earnedXP, int _earnedCoin, int _bonusAmount);
    // The double payment is granted once, and then the trip-end update runs.
    void DoubleCoinAds(int earnedCoins);
    void ShowSeasonalEventPopup(bool isComplete);
    void Btn_ChatUI();
    void Btn_MuteUnmute();
    // The popup's two checks, set by the experience count.
    void ShowTripChecks(bool inTime, bool safe);

    bool tripPaid() const { return tripPaid_; }
    void ShowTripEndError(bool shown);
    // What the popup showed: the experience after the season-pass doubling, coins + bonus.
    int shownExperience() const { return shownXp_; }
    int shownTotal() const { return shownTotal_; }

private:
    bool tripPaid_ = false;
    bool doubled_ = false;
    int shownXp_ = 0;
    int shownTotal_ = 0;
};

}  // namespace game
