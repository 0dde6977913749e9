#include "game/menu/BusBuyManager.h"

#include "engine/core/NumberFormat.h"

#include <algorithm>

#include "game/menu/ControllerGarage.h"
#include "game/menu/ControllerGarageBus.h"
#include "game/player/BackendController.h"
#include "game/player/DataManager.h"
#include "game/player/Global.h"

namespace game {

using namespace engine;

namespace {
std::string Uid() { return Global::zarvoUser ? Global::zarvoUser->UID : std::string(); }
}  // namespace

bool BusBuyManager::CheckIfBought(const std::string& itemID) const {
    return std::any_of(Global::ownedBuses.begin(), Global::ownedBuses.end(),
                       [&](const OwnBus& b) { return b.busId == itemID; });
}

void BusBuyManager::BuyBusNormal() {
    ControllerGarage* hub = ControllerGarage::self;
    if (!hub || !hub->busDataHolder) return;
    BusDataHolder* tile = hub->busDataHolder.get();
    const std::string id = tile->busData.busID;
    const float balance = Global::coins;
    ControllerGarageBus* page = hub->controllerGarageBus.get();
    if (CheckIfBought(id) || tile->isPremium) {
        if (page && page->buyBtnText) page->buyBtnText->text = "Selected";
        PlayerPrefs::SetString("bs", id);
        if (page) page->SetSelectedItemUI(id);
        return;
    }
    const int price = tile->busData.busPrice;
    const std::string skin = tile->busData.skins.empty() ? std::string() : tile->busData.skins.front().skinID;
    if (balance < static_cast<float>(price)) {
        Debug::Log(NumberFormat::Composite("Not enough money. Need {0}, have {1}", price, balance));
        if (hub->insufficientCoinPopup) hub->insufficientCoinPopup->SetActive(true);
        return;
    }
    if (hub->buyConfirmButton) {
        Ref<BusBuyManager> self = this;
        Ref<BusDataHolder> t = tile;
        hub->buyConfirmButton->onClick.RemoveAllListeners();
        hub->buyConfirmButton->onClick.AddListener([self, id, skin, price, t] {
            // What is left is worked out from the balance at the confirm, not at the offer.
            if (self) self->Buy(id, skin, false, Global::coins - static_cast<float>(price), t);
        });
    }
    hub->ShowConfirmationPanel(tile->busData.brandName + "-" + tile->busData.busName);
}

void BusBuyManager::Buy(const std::string& busId, const std::string& skinId, bool isPremium, float moneyLeft,
                        Ref<BusDataHolder> tile) {
    ControllerGarage* hub = ControllerGarage::self;
    BackendController* backend = BackendController::instance;
    if (!hub || !backend || buying_) return;
    if (hub->buyConfirmPopup) hub->buyConfirmPopup->SetActive(false);
    if (moneyLeft < 0) {
        Debug::Log("Not enough money");
        if (hub->insufficientCoinPopup) hub->insufficientCoinPopup->SetActive(true);
        return;
    }
    buying_ = true;
    if (hub->loadingPopup) hub->loadingPopup->SetActive(true);
    OwnBus record{busId, skinId, BackendController::GetPushID()};
    const std::string uid = Uid();
    const float before = Global::coins;
    Ref<BusBuyManager> self = this;
    auto failed = [self] {
        if (self) self->buying_ = false;
        if (ControllerGarage::self) ControllerGarage::self->PurchaseFailed();
    };
    // The bus is the player's only once it is stored and paid for: nothing is given for a
    // failed write, and the spend is reported only once it happened.
    backend->StoreBus(uid, record, isPremium)
        .OnSuccess([self, uid, record, isPremium, moneyLeft, before, tile, failed] {
            BackendController* b = BackendController::instance;
            if (!b) return failed();
            b->StoreCoins(uid, moneyLeft)
                .OnSuccess([self, record, moneyLeft, tile] {
                    if (self) self->buying_ = false;
                    Global::AddBus(record);
                    if (DataManager::self) DataManager::self->SaveBus();
                    if (BackendController::instance && BackendController::instance->Analytics) {
                        try {
                            BackendController::instance->Analytics->SendEvent("VirtualCurrencySpend", record.busId);
                        } catch (const std::exception&) {
                        }
                    }
                    ControllerGarage* h = ControllerGarage::self;
                    if (!h) return;
                    if (h->controllerGarageBus && h->controllerGarageBus->buyBtnText)
                        h->controllerGarageBus->buyBtnText->text = "Select";
                    if (tile) tile->UnlockUI(false);
                    Debug::Log(NumberFormat::Composite("{0} is bought, moneyLeft {1}", record.busId, moneyLeft));
                    h->UpdateCoinText();
                    if (h->loadingPopup) h->loadingPopup->SetActive(false);
                    if (h->buyMessageText) h->buyMessageText->text = "Item Bought";
                    if (h->buyMessagePopup) h->buyMessagePopup->SetActive(true);
                })
                .OnError([uid, record, isPremium, before, failed](const firebase::RequestException& e) {
                    Debug::LogError(std::string("the coins were not stored: ") + e.what());
                    Global::coins = before;
                    if (DataManager::self) DataManager::self->SaveCoin(before);
                    // Not paid for: the stored bus goes again.
                    if (BackendController::instance)
                        BackendController::instance->RemovePath("users/" + uid + "/" +
                                                                (isPremium ? "buses/premium/" : "buses/normal/") + record.pushID);
                    failed();
                });
        })
        .OnError([failed](const firebase::RequestException& e) {
            Debug::LogError(std::string("the bus was not stored: ") + e.what());
            failed();
        });
}

}  // namespace game
