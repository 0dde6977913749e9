#pragma once
// The garage scene's hub: the main dashboard of category buttons, the category page with its
// list, the purchase popups, the labels for name, coins and cash, the row bookkeeping, the
// +100-coin ad and the interstitial on entry. Gone with its scene.
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/player/Props.h"
#include "game/player/catalog/AllBusesScriptable.h"

namespace game {

class ControllerGarageBus;
class ItemPropsAllBuyManager;
class BusBuyManager;
class CustomPaint;
class GarageViewController;
class BusDataHolder;

class ControllerGarage : public engine::MonoBehaviour {
public:
    enum class ItemType { Bus = 0, Paint = 1, Steering = 2, Wheel = 3, Horn = 4, Light = 5, Charm = 6, Bumper = 7, Fuel = 8 };

    static inline engine::Ref<ControllerGarage> self;

    std::string mainMenuSceneName = "Menu";
    std::shared_ptr<AllBusesScriptable> garageBuses;
    engine::Ref<ControllerGarageBus> controllerGarageBus;
    engine::Ref<ItemPropsAllBuyManager> propsBuyManager;
    engine::Ref<BusBuyManager> busBuyManager;
    engine::Ref<CustomPaint> customPaint;
    engine::Ref<engine::Text> usernameText, menuNameText, coinText, cashText;
    engine::Ref<engine::GameObject> mainDashboard, customizeDashboard;
    engine::Ref<engine::Transform> customizeDashboardContentHolder;
    engine::Ref<GarageViewController> cameraRelatedStuff;
    engine::Ref<engine::GameObject> loadingPopup;
    engine::Ref<engine::GameObject> buyMessagePopup;
    engine::Ref<engine::Text> buyMessageText;
    engine::Ref<engine::GameObject> buyConfirmPopup;
    engine::Ref<engine::Text> confirmationText;
    engine::Ref<engine::Button> buyConfirmButton;
    engine::Ref<engine::GameObject> insufficientCoinPopup;
    engine::Ref<engine::GameObject> busDetailsPopup, otherItemDetailsPopup;
    engine::Prefab itemPrefab;  // carries an ItemPrefabDataHolder
    engine::Ref<engine::Text> itemBuyBtnText;
    bool isOnMainMenu = true;
    bool isOnBusItem = false;
    int savedSelectedItemIndex = 0;
    int lastSelectedItem = -1;
    ItemType currentItemType = ItemType::Bus;
    engine::Ref<BusDataHolder> busDataHolder;

    // Told to the player when a purchase could not be saved; nothing was charged or given.
    static constexpr const char* kPurchaseFailed = "Purchase failed. Nothing was charged.";

    void Awake() override;
    void Start() override;

    void ShowPopup();
    void ButtonBackToMainDashboard();
    void BackToMainSceneBtn(const std::string& sceneName);
    engine::GameObject* GetLastSelectedItem();
    void SaveSelectedItem();
    void Btn_SelectItem();
    void ButtonBuyBus();
    void ShowConfirmationPanel(const std::string& itemName);
    void UpdateCoinText();
    void CoinIncreaseAdsBtn();
    void OnRewardCoinIncrease();
    // Shared end of a purchase that could not be saved.
    void PurchaseFailed();

    // The database category (and selected-id preference) of a category; empty for Bus.
    static std::string CategoryName(ItemType type);
    // The enumeration name: the preference holding the selected row.
    static std::string EnumName(ItemType type);
    // The owned list in Global; none for Bus.
    static std::vector<Props>* OwnedList(ItemType type);
};

}  // namespace game
