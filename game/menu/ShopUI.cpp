#include "game/menu/ShopUI.h"

#include <algorithm>

#include "engine/core/NumberFormat.h"
#include "engine/ui/RectTransform.h"
#include "game/menu/MenuController.h"
#include "game/player/BackendController.h"
#include "game/player/DataManager.h"
#include "game/player/Global.h"
#include "game/player/signin/MainDatabaseController.h"
#include "game/shared/CurrencyController.h"

namespace game {

using namespace engine;

namespace {

std::string Uid() { return Global::zarvoUser ? Global::zarvoUser->UID : std::string(); }
float Cash() { return Global::zarvoUser ? Global::zarvoUser->ZarvoCoin : 0.f; }
MainDatabaseController* Account() {
    return MenuController::instance ? MenuController::instance->mainDBController.get() : nullptr;
}
void SetInfo() {
    if (MenuController::instance && MenuController::instance->menuUIController)
        MenuController::instance->menuUIController->SetInfo(Global::user ? Global::user->Username : std::string(),
                                                            Global::coins, Cash());
}

}  // namespace

void ShopUI::ItemTypeBtn(int _index) {
    RectTransform* holders[] = {busHolder.get(), cashHolder.get(), coinsHolder.get()};
    for (int i = 0; i < 3; ++i) {
        bool on = i == _index;
        if (i < static_cast<int>(itemBtnVisuals.size()) && itemBtnVisuals[static_cast<size_t>(i)])
            itemBtnVisuals[static_cast<size_t>(i)]->SetActive(on);
        if (holders[i]) holders[i]->gameObject()->SetActive(on);
    }
    if (shopScrollRect && _index >= 0 && _index < 3) shopScrollRect->content = holders[_index];
}

void ShopUI::SpawnBus() {
    if (!allBuses || !allBuses->premiumBusSO) return;
    int made = 0;
    for (const auto& pack : allBuses->premiumBusSO->buses) {
        if (!pack.showInStore) continue;
        GameObject* go = Instantiate(busPrefab, busHolder ? busHolder->transform() : nullptr);
        go->name = pack.packId;
        auto* card = go->GetComponent<PremiumBusDataHolder>();
        if (!card) continue;
        card->busData = &pack;
        if (card->bannerImage) card->bannerImage->sprite = pack.packBanner;
        if (card->busDetails) card->busDetails->text = pack.busDetails;
        if (card->busBrandName) card->busBrandName->text = pack.packBus.brandName;
        if (card->busModelName) card->busModelName->text = pack.packBus.busName;
        if (card->priceText) card->priceText->text = std::to_string(pack.packBus.busPrice);
        card->Refresh();
        ++made;
    }
    Debug::Log(std::to_string(made) + " buses are in shop");
}

void ShopUI::ShowMessage(const std::string& text) {
    if (busBuyMessageText) busBuyMessageText->text = text;
    if (busBuyMessagePanel) busBuyMessagePanel->SetActive(true);
}

// ---- premium card

void PremiumBusDataHolder::Refresh() {
    if (!busData) return;
    if (busData->packBanner && bannerImage) bannerImage->sprite = busData->packBanner;
    const std::string id = busData->packBus.busID;
    isBought = std::any_of(Global::ownedPremiumBuses.begin(), Global::ownedPremiumBuses.end(),
                           [&](const OwnBus& b) { return b.busId == id; });
    if (priceText)
        priceText->text = isBought ? "Purchased" : CurrencyController::CacualateToShort(static_cast<float>(busData->packPrice));
}

void PremiumBusDataHolder::BuyBtn() {
    ShopUI* shop = ShopUI::current;
    if (isBought || !shop || !busData) return;
    if (shop->busBuyConfirmBtn) {
        Ref<PremiumBusDataHolder> self = this;
        shop->busBuyConfirmBtn->onClick.RemoveAllListeners();
        shop->busBuyConfirmBtn->onClick.AddListener([self] {
            if (self) self->Buy();
        });
    }
    if (shop->busName)
        shop->busName->text = (busBrandName ? busBrandName->text : "") + " " + (busModelName ? busModelName->text : "");
    if (shop->busImage) shop->busImage->sprite = busData->packBanner;
    if (shop->busBuyConfirmPanel) shop->busBuyConfirmPanel->SetActive(true);
}

void PremiumBusDataHolder::Buy() {
    ShopUI* shop = ShopUI::current;
    MainDatabaseController* account = Account();
    if (!shop || !busData || !account || shop->buying || isBought) return;
    if (shop->busBuyConfirmPanel) shop->busBuyConfirmPanel->SetActive(false);
    shop->buying = true;
    Ref<PremiumBusDataHolder> self = this;
    const int price = busData->packPrice;
    OwnBus record{busData->packBus.busID,
                  busData->packBus.skins.empty() ? std::string() : busData->packBus.skins.front().skinID,
                  BackendController::GetPushID()};
    const std::string uid = Uid();
    auto failed = [] {
        if (!ShopUI::current) return;
        ShopUI::current->buying = false;
        if (ShopUI::current->loadingPanel) ShopUI::current->loadingPanel->SetActive(false);
        ShopUI::current->ShowMessage(ShopUI::kPurchaseFailed);
        SetInfo();
    };
    auto notEnough = [price] {
        Debug::Log(NumberFormat::Composite("Not Enough money. Have {0}, need {1}", Cash(), price));
        if (!ShopUI::current) return;
        ShopUI::current->buying = false;
        if (ShopUI::current->loadingPanel) ShopUI::current->loadingPanel->SetActive(false);
        ShopUI::current->ShowMessage("Not Enough Money");
    };
    account->GetCoins([self, price, record, uid, failed, notEnough] {
        if (Cash() < static_cast<float>(price)) return notEnough();
        MainDatabaseController* acc = Account();
        if (!acc || !ShopUI::current) return failed();
        if (ShopUI::current->loadingPanel) ShopUI::current->loadingPanel->SetActive(true);
        // The cash is taken first, from the balance stored now; the bus follows it.
        acc->ChangeCoins(
            -static_cast<float>(price),
            [self, price, record, uid, failed] {
                BackendController* b = BackendController::instance;
                if (!b) return failed();
                b->StoreBus(uid, record, true)
                    .OnSuccess([self, record] {
                        ShopUI* s = ShopUI::current;
                        if (s) {
                            s->buying = false;
                            if (s->loadingPanel) s->loadingPanel->SetActive(false);
                            s->ShowMessage("Success");
                        }
                        Global::AddPremiumBus(record);
                        if (DataManager::self) DataManager::self->SaveBus();
                        SetInfo();
                        if (self) self->Refresh();
                    })
                    .OnError([price, failed](const firebase::RequestException& e) {
                        Debug::LogError(std::string("the bus was not stored: ") + e.what());
                        if (MainDatabaseController* a = Account()) a->ChangeCoins(static_cast<float>(price), SetInfo);
                        failed();
                    });
            },
            [price, failed, notEnough] {
                if (Cash() < static_cast<float>(price)) return notEnough();
                failed();
            });
    }, failed);
}

// ---- coin pack

void CoinView::Btn() {
    ShopUI* shop = ShopUI::current;
    MainDatabaseController* account = Account();
    if (!account || (shop && shop->buying)) return;
    if (shop) shop->buying = true;
    const float amount = coinAmount;
    const int price = zarvoCoin;
    auto done = [](const std::string& message) {
        if (!ShopUI::current) return;
        ShopUI::current->buying = false;
        ShopUI::current->ShowMessage(message);
        SetInfo();
    };
    // Paid in cash first; the coins come once the cash is taken.
    account->ChangeCoins(
        -static_cast<float>(price),
        [amount, price, done] {
            BackendController* b = BackendController::instance;
            if (!b) return done(ShopUI::kPurchaseFailed);
            const float before = Global::coins;
            b->StoreCoins(Uid(), before + amount)
                .OnSuccess([done] { done("Success"); })
                .OnError([before, price, done](const firebase::RequestException& e) {
                    Debug::LogError(std::string("the coins were not stored: ") + e.what());
                    Global::coins = before;
                    if (DataManager::self) DataManager::self->SaveCoin(before);
                    if (MainDatabaseController* a = Account()) a->ChangeCoins(static_cast<float>(price), SetInfo);
                    done(ShopUI::kPurchaseFailed);
                });
        },
        [price, done] { done(Cash() < static_cast<float>(price) ? "Not Enough Money" : ShopUI::kPurchaseFailed); });
}

}  // namespace game
