#include "game/menu/ItemPropsAllBuyManager.h"

#include <algorithm>

#include "game/menu/ControllerGarage.h"
#include "game/menu/ItemPrefabDataHolder.h"
#include "game/player/BackendController.h"
#include "game/player/DataManager.h"
#include "game/player/Global.h"

namespace game {

using namespace engine;
using ItemType = ControllerGarage::ItemType;

namespace {

std::string Uid() { return Global::zarvoUser ? Global::zarvoUser->UID : std::string(); }
ItemType Current() { return ControllerGarage::self ? ControllerGarage::self->currentItemType : ItemType::Bus; }

}  // namespace

std::vector<Props>& ItemPropsAllBuyManager::GetOwnedList() {
    std::vector<Props>* list = ControllerGarage::OwnedList(Current());
    if (!list) {
        static std::vector<Props> none;
        none.clear();
        return none;
    }
    propCategory = ControllerGarage::CategoryName(Current());
    return *list;
}

bool ItemPropsAllBuyManager::IsNoAccessory(const std::string& itemID) const {
    if (!catalogues) return false;
    switch (Current()) {
        case ItemType::Steering: return catalogues->steering && catalogues->steering->IsNoAccessory(itemID);
        case ItemType::Wheel: return catalogues->wheel && catalogues->wheel->IsNoAccessory(itemID);
        case ItemType::Horn: return catalogues->horn && catalogues->horn->IsNoAccessory(itemID);
        case ItemType::Light: return catalogues->light && catalogues->light->IsNoAccessory(itemID);
        case ItemType::Charm: return catalogues->charm && catalogues->charm->IsNoAccessory(itemID);
        case ItemType::Bumper: return catalogues->bumper && catalogues->bumper->IsNoAccessory(itemID);
        case ItemType::Fuel: return catalogues->fuel && catalogues->fuel->IsNoAccessory(itemID);
        default: return false;
    }
}

bool ItemPropsAllBuyManager::CheckIfBought(const std::string& itemID) {
    const auto& list = GetOwnedList();
    if (std::any_of(list.begin(), list.end(), [&](const Props& p) { return p.itemId == itemID; })) return true;
    return IsNoAccessory(itemID);
}

void ItemPropsAllBuyManager::UpdateCacheData() {
    DataManager* cache = DataManager::self;
    if (!cache) return;
    switch (Current()) {
        case ItemType::Steering: cache->SaveSteeringData(); break;
        case ItemType::Horn: cache->SaveHornData(); break;
        case ItemType::Charm: cache->SaveCharmData(); break;
        case ItemType::Bumper: cache->SaveBumperData(); break;
        default: break;
    }
}

void ItemPropsAllBuyManager::BuyProps() {
    ControllerGarage* hub = ControllerGarage::self;
    if (!hub) return;
    GameObject* row = hub->GetLastSelectedItem();
    auto* data = row ? row->GetComponent<ItemPrefabDataHolder>() : nullptr;
    if (!data) return;
    const float balance = Global::coins;
    const std::string id = data->itemID;
    const std::string name = data->itemNameText ? data->itemNameText->text : std::string();
    const int price = data->itemPrice;
    if (CheckIfBought(id)) {
        if (hub->itemBuyBtnText) hub->itemBuyBtnText->text = "Selected";
        PlayerPrefs::SetString(propCategory, id);
        if (auto* holder = hub->customizeDashboardContentHolder.get()) {
            const auto& rows = holder->children();
            int saved = hub->savedSelectedItemIndex;
            if (saved >= 0 && saved < static_cast<int>(rows.size()))
                if (auto* old = rows[static_cast<size_t>(saved)]->GetComponent<ItemPrefabDataHolder>()) old->GreenUnselectUI();
        }
        hub->SaveSelectedItem();
        data->GreenSelectUI();
        return;
    }
    if (balance < static_cast<float>(price)) {
        Debug::Log("Not enough money");
        if (hub->insufficientCoinPopup) hub->insufficientCoinPopup->SetActive(true);
        return;
    }
    if (hub->buyConfirmButton) {
        Ref<ItemPropsAllBuyManager> self = this;
        hub->buyConfirmButton->onClick.RemoveAllListeners();
        hub->buyConfirmButton->onClick.AddListener([self, id, price] {
            if (self) self->Buy(id, price);
        });
    }
    hub->ShowConfirmationPanel(name);
}

void ItemPropsAllBuyManager::Buy(const std::string& itemID, int itemPrice) {
    ControllerGarage* hub = ControllerGarage::self;
    BackendController* backend = BackendController::instance;
    if (!hub || !backend || buying_) return;
    if (hub->buyConfirmPopup) hub->buyConfirmPopup->SetActive(false);
    // The balance now, not at the offer: coins may have changed since.
    const float before = Global::coins;
    if (before < static_cast<float>(itemPrice)) {
        Debug::Log("Not enough money");
        if (hub->insufficientCoinPopup) hub->insufficientCoinPopup->SetActive(true);
        return;
    }
    buying_ = true;
    if (hub->loadingPopup) hub->loadingPopup->SetActive(true);
    GetOwnedList();
    const std::string category = propCategory;
    const ItemType type = Current();
    Props record{itemID, BackendController::GetPushID()};
    const std::string uid = Uid();
    Ref<ItemPropsAllBuyManager> self = this;
    auto failed = [self] {
        if (self) self->buying_ = false;
        if (ControllerGarage::self) ControllerGarage::self->PurchaseFailed();
    };
    // StoreCoins lowers Global and the cache before it writes; a refusal puts both back.
    backend->StoreCoins(uid, before - static_cast<float>(itemPrice))
        .OnSuccess([self, uid, category, type, record, itemPrice, failed] {
            BackendController* b = BackendController::instance;
            if (!b) return failed();
            b->StoreProps(uid, category, record)
                .OnSuccess([self, uid, category, type, record, failed] {
                    if (self) self->buying_ = false;
                    ControllerGarage* h = ControllerGarage::self;
                    if (!h || !self) return;
                    if (h->loadingPopup) h->loadingPopup->SetActive(false);
                    if (h->buyMessageText) h->buyMessageText->text = "Item Bought";
                    if (h->buyMessagePopup) h->buyMessagePopup->SetActive(true);
                    if (auto* list = ControllerGarage::OwnedList(type)) Global::AddItem(record, *list);
                    self->UpdateCacheData();
                    if (h->itemBuyBtnText) h->itemBuyBtnText->text = "Select";
                    if (GameObject* row = h->GetLastSelectedItem())
                        if (auto* data = row->GetComponent<ItemPrefabDataHolder>()) data->LockStatusUI(false);
                    h->UpdateCoinText();
                    Debug::Log("UID-" + uid + ", category-" + category + ", itemID-" + record.itemId);
                })
                .OnError([uid, itemPrice, failed](const firebase::RequestException& e) {
                    Debug::LogError(std::string("the item was not stored: ") + e.what());
                    // The coins were written: give them back, here and in the database.
                    if (BackendController::instance)
                        BackendController::instance->StoreCoins(uid, Global::coins + static_cast<float>(itemPrice));
                    failed();
                });
        })
        .OnError([itemPrice, failed](const firebase::RequestException& e) {
            Debug::LogError(std::string("the coins were not stored: ") + e.what());
            Global::coins += static_cast<float>(itemPrice);
            if (DataManager::self) DataManager::self->SaveCoin(Global::coins);
            failed();
        });
}

}  // namespace game
