#include "game/menu/MenuUIController.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Utf8.h"
#include "game/menu/MenuHooks.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "game/player/signin/UIController.h"
#include "game/shared/CurrencyController.h"

namespace game {

using namespace engine;

void MenuUIController::Awake() {
    if (!PlayerPrefs::HasKey("pp") && privacyPolicyPopup) privacyPolicyPopup->SetActive(true);
}

std::string MenuUIController::ShortName(const std::string& userName) const {
    auto chars = utf8::Split(userName);
    if (static_cast<int>(chars.size()) <= maximumCharCount) return userName;
    std::string out;
    for (int i = 0; i < maximumCharCount - 1; ++i) out += chars[static_cast<size_t>(i)];
    return out + "...";
}

std::string MenuUIController::Distance(float km) {
    // At least two whole digits, at most two decimals with trailing zeros dropped.
    double rounded = std::round(static_cast<double>(km) * 100.0) / 100.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%05.2f", rounded);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s + " KM";
}

void MenuUIController::SetInfo(const std::string& userName, float coins, float cash) {
    SetInfo(userName);
    int level = Global::statistics ? Global::statistics->level : 0;
    if (levelText) levelText->text = CurrencyController::FormatTwoDigits(static_cast<float>(level));
    SetCoins(coins);
    if (cashText) cashText->text = CurrencyController::CacualateToShort(cash);
    if (distanceTravelledText)
        distanceTravelledText->text = Distance(Global::statistics ? Global::statistics->travelledDistance : 0.f);
}

void MenuUIController::SetInfo(const std::string& userName) {
    if (userNameText) userNameText->text = ShortName(userName);
}

void MenuUIController::SetCoins(float coins) {
    if (coinText) coinText->text = CurrencyController::CacualateToShort(coins);
}

void MenuUIController::AccepPP() {
    if (privacyPolicyPopup) privacyPolicyPopup->SetActive(false);
    PlayerPrefs::SetInt("pp", 1);
}

void MenuUIController::LogOut() {
    UIController::LogOut();
    SceneManager::LoadScene("Login");
}

void MenuUIController::JoinMultiplayer() { MenuHooks::Call(MenuHooks::joinMultiplayer, GlobalData::selectedRegion); }

void MenuUIController::ShowFullAmountCoin() {
    if (coinFullAmountText) coinFullAmountText->text = std::to_string(static_cast<long long>(std::trunc(Global::coins)));
    if (coinFullUI) coinFullUI->SetActive(true);
}

}  // namespace game
