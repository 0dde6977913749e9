#include "game/menu/ControllerGarage.h"

#include "game/ads/AdManager.h"
#include "game/menu/BusBuyManager.h"
#include "game/menu/ControllerGarageBus.h"
#include "game/menu/GarageViewController.h"
#include "game/menu/ItemPropsAllBuyManager.h"
#include "game/player/BackendController.h"
#include "game/player/Global.h"
#include "game/shared/ClearChildren.h"
#include "game/shared/CurrencyController.h"

namespace game {

using namespace engine;

namespace {
std::string Uid() { return Global::zarvoUser ? Global::zarvoUser->UID : std::string(); }
}  // namespace

void ControllerGarage::Awake() {
    if (self && self.get() != this) {
        Object::Destroy(gameObject());
        return;
    }
    self = this;
}

void ControllerGarage::Start() {
    if (usernameText) usernameText->text = Global::user ? Global::user->Username : std::string();
    UpdateCoinText();
    if (cashText) cashText->text = CurrencyController::CacualateToShort(Global::zarvoUser ? Global::zarvoUser->ZarvoCoin : 0.f);
    lastSelectedItem = -1;
    if (controllerGarageBus) controllerGarageBus->SpawnSelectedBus();
    if (!Global::hasSeasonPass && AdManager::instance) AdManager::instance->ShowGoogleInterstitialAd();
}

void ControllerGarage::ShowPopup() {
    if (mainDashboard) mainDashboard->SetActive(false);
    if (customizeDashboard) customizeDashboard->SetActive(true);
    isOnMainMenu = false;
}

void ControllerGarage::ButtonBackToMainDashboard() {
    if (isOnMainMenu) {
        BackToMainSceneBtn(mainMenuSceneName);
        return;
    }
    if (isOnBusItem) {
        isOnBusItem = false;
        if (controllerGarageBus) controllerGarageBus->SpawnSelectedBus();
    }
    lastSelectedItem = -1;
    isOnMainMenu = true;
    if (menuNameText) menuNameText->text = "Garage";
    if (busDetailsPopup) busDetailsPopup->SetActive(false);
    if (otherItemDetailsPopup) otherItemDetailsPopup->SetActive(false);
    if (customizeDashboard) customizeDashboard->SetActive(false);
    if (mainDashboard) mainDashboard->SetActive(true);
    if (cameraRelatedStuff) cameraRelatedStuff->ResetCam();
    // Rows leave the list at once, so a page opened in the same frame counts only its own.
    ClearChildren(customizeDashboardContentHolder.get());
}

void ControllerGarage::BackToMainSceneBtn(const std::string& sceneName) { SceneManager::LoadScene(sceneName); }

GameObject* ControllerGarage::GetLastSelectedItem() {
    if (!customizeDashboardContentHolder || lastSelectedItem < 0) return nullptr;
    auto rows = customizeDashboardContentHolder->children();
    return lastSelectedItem < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(lastSelectedItem)]->gameObject()
                                                           : nullptr;
}

void ControllerGarage::SaveSelectedItem() {
    savedSelectedItemIndex = lastSelectedItem;
    PlayerPrefs::SetInt(EnumName(currentItemType), lastSelectedItem);
}

void ControllerGarage::Btn_SelectItem() {
    if (propsBuyManager) propsBuyManager->BuyProps();
}

void ControllerGarage::ButtonBuyBus() {
    if (busBuyManager) busBuyManager->BuyBusNormal();
}

void ControllerGarage::ShowConfirmationPanel(const std::string& itemName) {
    if (confirmationText) confirmationText->text = itemName;
    if (buyConfirmPopup) buyConfirmPopup->SetActive(true);
}

void ControllerGarage::UpdateCoinText() {
    if (coinText) coinText->text = CurrencyController::CacualateToShort(Global::coins);
}

void ControllerGarage::CoinIncreaseAdsBtn() {
    if (!AdManager::instance) return;
    Ref<ControllerGarage> hub = this;
    AdManager::instance->ShowGoogleRewardAd([hub] {
        if (hub) hub->OnRewardCoinIncrease();
    });
}

void ControllerGarage::OnRewardCoinIncrease() {
    Debug::Log("Rewarded! Player got some coins");
    float balance = Global::coins + 100;
    if (!BackendController::instance) return;
    Ref<ControllerGarage> hub = this;
    BackendController::instance->StoreCoins(Uid(), balance).OnSuccess([hub, balance] {
        if (hub && hub->coinText) hub->coinText->text = CurrencyController::CacualateToShort(balance);
    });
}

void ControllerGarage::PurchaseFailed() {
    if (loadingPopup) loadingPopup->SetActive(false);
    if (buyConfirmPopup) buyConfirmPopup->SetActive(false);
    if (buyMessageText) buyMessageText->text = kPurchaseFailed;
    if (buyMessagePopup) buyMessagePopup->SetActive(true);
    UpdateCoinText();
}

std::string ControllerGarage::CategoryName(ItemType type) {
    switch (type) {
        case ItemType::Paint: return "paint";
        case ItemType::Steering: return "steering";
        case ItemType::Wheel: return "wheel";
        case ItemType::Horn: return "horn";
        case ItemType::Light: return "headlight";
        case ItemType::Charm: return "charm";
        case ItemType::Bumper: return "bumper";
        case ItemType::Fuel: return "fuel";
        case ItemType::Bus: break;
    }
    return "";
}

std::string ControllerGarage::EnumName(ItemType type) {
    switch (type) {
        case ItemType::Bus: return "Bus";
        case ItemType::Paint: return "Paint";
        case ItemType::Steering: return "Steering";
        case ItemType::Wheel: return "Wheel";
        case ItemType::Horn: return "Horn";
        case ItemType::Light: return "Light";
        case ItemType::Charm: return "Charm";
        case ItemType::Bumper: return "Bumper";
        case ItemType::Fuel: return "Fuel";
    }
    return "";
}

std::vector<Props>* ControllerGarage::OwnedList(ItemType type) {
    switch (type) {
        case ItemType::Paint: return &Global::ownedPaints;
        case ItemType::Steering: return &Global::ownedSteering;
        case ItemType::Wheel: return &Global::ownedWheels;
        case ItemType::Horn: return &Global::ownedHorns;
        case ItemType::Light: return &Global::ownedLights;
        case ItemType::Charm: return &Global::ownedCharms;
        case ItemType::Bumper: return &Global::ownedBumpers;
        case ItemType::Fuel: return &Global::ownedFuels;
        case ItemType::Bus: break;
    }
    return nullptr;
}

}  // namespace game
