#pragma once
// The menu's shop: premium packs bought with cash (the cross-game balance), coin packs, and a
// cash tab the scene fills. Every purchase takes the payment before it gives anything.
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/player/catalog/AllBusesScriptable.h"

namespace game {

class PremiumBusDataHolder : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Image> bannerImage;
    engine::Ref<engine::Text> busDetails, busModelName, busBrandName, priceText;
    const PremiumBusData::PremiumBusPack* busData = nullptr;
    bool isBought = false;

    // The card's marks follow ownership each time it is shown.
    void OnEnable() override { Refresh(); }
    void Refresh();
    void BuyBtn();
    void Buy();
};

class CoinView : public engine::MonoBehaviour {
public:
    float coinAmount = 0;  // coins given
    int zarvoCoin = 0;     // cash taken for them

    void Btn();
};

class ShopUI : public engine::MonoBehaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> itemBtnVisuals;  // 0 buses, 1 cash, 2 coins
    engine::Ref<engine::ScrollRect> shopScrollRect;
    engine::Ref<engine::RectTransform> busHolder, cashHolder, coinsHolder;
    engine::Prefab busPrefab;  // carries a PremiumBusDataHolder
    std::shared_ptr<AllBusesScriptable> allBuses;
    engine::Ref<engine::GameObject> busBuyConfirmPanel;
    engine::Ref<engine::Text> busName;
    engine::Ref<engine::Image> busImage;
    engine::Ref<engine::Button> busBuyConfirmBtn;
    engine::Ref<engine::GameObject> loadingPanel;
    engine::Ref<engine::GameObject> busBuyMessagePanel;
    engine::Ref<engine::Text> busBuyMessageText;

    static inline engine::Ref<ShopUI> current;
    static constexpr const char* kPurchaseFailed = "Purchase failed. Nothing was charged.";

    void Awake() override { current = this; }
    void ItemTypeBtn(int _index);
    void SpawnBus();
    void ShowMessage(const std::string& text);

    // One purchase at a time across the shop's buttons.
    bool buying = false;
};

}  // namespace game
