#pragma once
// The crane repair bought from the services panel: its popup (the fee in coins or a rewarded ad),
// the payment, and the driving screen handed to the crane's controls and back.
//
// One payment per repair: a second tap, a tap while the coins are being written, or the ad and
// the coin button together start one repair and charge once. A coin write the database refuses
// puts the coins back and says so on the popup, which stays for another try or the ad. A crane
// that finds no ground beside the bus gives the coins back and the driving screen with them.
#include <string>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace game {

class CraneRapairingSystem;

class CraneController : public engine::MonoBehaviour {
public:
    engine::Ref<CraneRapairingSystem> crane;
    engine::Ref<engine::GameObject> lowCoinPopup;
    engine::Ref<engine::GameObject> cranePanelUI;
    int craneServiceFee = 100;
    engine::Ref<engine::Text> currentCoinText, costText;
    engine::Ref<engine::Button> coinPayBtn, adsPayBtn;
    // The popup itself, closed once a repair starts, and its line for a payment that failed.
    engine::Ref<engine::GameObject> cranePopup;
    engine::Ref<engine::Text> paymentErrorText;

    static constexpr const char* kPaymentFailed = "The payment did not go through. Try again or watch an ad.";
    static constexpr const char* kNoGround = "The crane cannot stand here. Nothing was charged.";

    void Start() override;

    void UpdateCranePopup();
    void UseCraneCoin();
    void CraneBtn();
    void UseCraneAds();
    void AttachedToCrane();
    void ResetBusRotBtn();
    void EndRepairBtn();

    bool paying() const { return paying_; }

private:
    enum class Paid { Coins, Ad };
    void StartRepair(Paid paid);
    void GiveBack(Paid paid);
    void ShowPaymentError(bool shown);
    bool Busy() const;
    bool paying_ = false;
};

}  // namespace game
