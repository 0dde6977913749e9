#pragma once
// The menu's player strip: name, level, coins, cash and distance, the privacy notice, log-out,
// the way into multiplayer and the full coin amount.
#include <string>

#include "engine/Engine.h"
#include "engine/ui/Text.h"

namespace game {

class MenuUIController : public engine::MonoBehaviour {
public:
    int maximumCharCount = 15;
    engine::Ref<engine::Text> userNameText, levelText, coinText, cashText, distanceTravelledText;
    engine::Ref<engine::GameObject> privacyPolicyPopup;
    engine::Ref<engine::Text> coinFullAmountText;
    engine::Ref<engine::GameObject> coinFullUI;

    void Awake() override;

    void SetInfo(const std::string& userName, float coins, float cash);
    void SetInfo(const std::string& userName);
    void SetCoins(float coins);

    void AccepPP();
    void LogOut();
    void JoinMultiplayer();
    void ShowFullAmountCoin();

    // A name of more than maximumCharCount characters is cut to maximumCharCount - 1 and "...".
    std::string ShortName(const std::string& userName) const;
    // "00.##" followed by " KM".
    static std::string Distance(float km);
};

}  // namespace game
