#include "game/menu/ControllerGarageOtherItem.h"

#include "engine/ui/Button.h"
#include "game/ads/AdManager.h"
#include "game/menu/BusInitializer.h"
#include "game/menu/CustomPaint.h"
#include "game/menu/MenuBusSpawner.h"
#include "game/player/Global.h"
#include "game/menu/ControllerGarageBus.h"
#include "game/menu/GarageViewController.h"
#include "game/shared/CurrencyController.h"

namespace game {

using namespace engine;

BusInitializer* ControllerGarageOtherItem::GarageBus() {
    ControllerGarage* hub = ControllerGarage::self;
    if (!hub || !hub->controllerGarageBus || !hub->controllerGarageBus->busHolder) return nullptr;
    Transform* holder = hub->controllerGarageBus->busHolder.get();
    for (Transform* child : holder->children())
        if (auto* dress = child->GetComponent<BusInitializer>()) return dress;
    return nullptr;
}

void ControllerGarageOtherItem::ButtonItem() {
    ControllerGarage* hub = ControllerGarage::self;
    if (!hub) return;
    hub->ShowPopup();
    hub->currentItemType = itemType;
    if (GetSavedSelectedItemIndex() != -1) SetSelectedItem();
    SelectFirstItem();
    if (detailsPopup) detailsPopup->SetActive(true);
}

void ControllerGarageOtherItem::SetDataOfItem(ItemPrefabDataHolder* _item, int _index, const GarageItem& data,
                                              const std::shared_ptr<Sprite>& defaultIcon, bool isLocked) {
    if (!_item) return;
    if (_item->itemNameText) _item->itemNameText->text = data.itemName;
    _item->itemID = data.itemID;
    _item->itemPrice = data.itemPrice;
    if (_item->itemIcon) _item->itemIcon->sprite = data.itemIcon ? data.itemIcon : defaultIcon;
    _item->LockStatusUI(isLocked);
    auto* button = _item->GetComponent<engine::Button>();
    if (!button) return;
    Ref<ControllerGarageOtherItem> page = this;
    Ref<ItemPrefabDataHolder> row = _item;
    std::string name = data.itemName, id = data.itemID;
    int price = data.itemPrice;
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener([page, row, _index, name, id, price] {
        // A row bought since the list was made has lost its lock.
        bool bought = row && !(row->lockUnlockObj && row->lockUnlockObj->activeSelf());
        if (page) page->ButtonItemPrefab(_index, name, id, bought, price);
    });
}

void ControllerGarageOtherItem::ButtonItemPrefab(int _index, const std::string& itemName, const std::string& itemID,
                                                 bool isBought, int itemPrice) {
    ControllerGarage* hub = ControllerGarage::self;
    if (!hub || _index == hub->lastSelectedItem) return;
    if (hub->lastSelectedItem != -1)
        if (GameObject* old = hub->GetLastSelectedItem())
            if (auto* d = old->GetComponent<ItemPrefabDataHolder>()) d->UnselectUI();
    hub->lastSelectedItem = _index;
    GameObject* row = hub->GetLastSelectedItem();
    auto* data = row ? row->GetComponent<ItemPrefabDataHolder>() : nullptr;
    if (data) data->SelectUI();
    SetPopupData(_index, itemName, itemID, isBought, itemPrice);
    PerformTask(data ? data->itemID : itemID);
}

void ControllerGarageOtherItem::SetPopupData(int _index, const std::string& itemName, const std::string&, bool isBought,
                                             int itemPrice) {
    if (itemNameText) itemNameText->text = itemName;
    if (itemPriceText) itemPriceText->text = isBought ? "Owned" : CurrencyController::CacualateToShort(static_cast<float>(itemPrice));
    ControllerGarage* hub = ControllerGarage::self;
    if (hub && hub->itemBuyBtnText)
        hub->itemBuyBtnText->text = !isBought ? "Buy" : _index == GetSavedSelectedItemIndex() ? "Selected" : "Select";
}

int ControllerGarageOtherItem::GetSavedSelectedItemIndex() const {
    return PlayerPrefs::GetInt(ControllerGarage::EnumName(itemType), -1);
}

void ControllerGarageOtherItem::SetSelectedItem() {
    ControllerGarage* hub = ControllerGarage::self;
    if (!hub || !hub->customizeDashboardContentHolder) return;
    int saved = GetSavedSelectedItemIndex();
    const auto& rows = hub->customizeDashboardContentHolder->children();
    if (saved < 0 || saved >= static_cast<int>(rows.size())) return;
    if (auto* d = rows[static_cast<size_t>(saved)]->GetComponent<ItemPrefabDataHolder>()) d->GreenSelectUI();
    hub->savedSelectedItemIndex = saved;
}

void ControllerGarageOtherItem::SelectFirstItem() { ButtonItemPrefab(0, "None", "None", true, 0); }

// ---- previews

void ControllerGarageSteering::PerformTask(const std::string& id) {
    if (!steeringImage || !SO) return;
    const auto* item = SO->Find(id);
    if (item && item->itemSprite) {
        steeringImage->sprite = item->itemSprite;
        steeringImage->gameObject()->SetActive(true);
    } else {
        steeringImage->gameObject()->SetActive(false);
    }
}

void ControllerGarageWheel::PerformTask(const std::string& id) {
    BusInitializer* bus = GarageBus();
    if (!bus || !SO) return;
    for (auto& w : bus->spawnedWheels)
        if (w) Object::Destroy(w.get());
    bus->spawnedWheels.clear();
    const auto* item = SO->Find(id);
    if (!item || !item->itemPrefab) return;
    for (auto& point : bus->wheelsPos) {
        if (!point) continue;
        GameObject* copy = Instantiate(item->itemPrefab, point.get());
        copy->transform()->set_rotation(Quaternion::identity());
        bus->spawnedWheels.push_back(copy);
    }
}

void ControllerGarageHorn::PerformTask(const std::string& id) {
    if (!audioSourceHorn || !SO) return;
    const auto* item = SO->Find(id);
    if (!item || !item->itemAudio) return;
    audioSourceHorn->clip = item->itemAudio;
    if (audioSourceHorn->isPlaying()) audioSourceHorn->Stop();
    audioSourceHorn->Play();
}

void ControllerGarageLight::PerformTask(const std::string& id) {
    BusInitializer* bus = GarageBus();
    if (!bus || !SO) return;
    if (bus->spawnedLight) Object::Destroy(bus->spawnedLight.get());
    bus->spawnedLight = nullptr;
    const auto* item = SO->Find(id);
    if (item && item->itemPrefab && bus->lightSpawnPos) bus->spawnedLight = Instantiate(item->itemPrefab, bus->lightSpawnPos.get());
}

void ControllerGarageCharm::OnOpen() {
    if (ControllerGarage::self && ControllerGarage::self->cameraRelatedStuff)
        ControllerGarage::self->cameraRelatedStuff->SetCamForProps();
}

void ControllerGarageCharm::PerformTask(const std::string& id) {
    if (spawnedItem) Object::Destroy(spawnedItem.get());
    spawnedItem = nullptr;
    const auto* item = SO ? SO->Find(id) : nullptr;
    if (item && item->itemPrefab && prefabSpawnPos) spawnedItem = Instantiate(item->itemPrefab, prefabSpawnPos.get());
}

void ControllerGarageBumper::PerformTask(const std::string& id) {
    BusInitializer* bus = GarageBus();
    if (!bus || !SO) return;
    const auto* item = SO->Find(id);
    if (!item) {
        if (bus->spawnedBumper) Object::Destroy(bus->spawnedBumper.get());
        bus->spawnedBumper = nullptr;
        return;
    }
    // The preview poses the bumper by its position in the catalogue.
    int at = SO->IndexOf(id);
    const BumperData::Bumper* pose = bus->bumperData && at >= 0 && at < static_cast<int>(bus->bumperData->bumpers.size())
                                         ? &bus->bumperData->bumpers[static_cast<size_t>(at)]
                                         : nullptr;
    bus->FitBumper(*item, pose, true);
}

// ---- paint

void ControllerGaragePaint::ButtonItem() {
    ControllerGarage* hub = ControllerGarage::self;
    if (!hub) return;
    if (hub->menuNameText) hub->menuNameText->text = menuName;
    if (browseLibrary) browseLibrary->SetActive(true);
    AddAllBus();
    hub->ShowPopup();
    hub->currentItemType = itemType;
    if (currentSelectedBusIndex >= 0) {
        const Bus& bus = busList[static_cast<size_t>(currentSelectedBusIndex)];
        for (size_t i = 0; i < bus.skins.size(); ++i) {
            GameObject* row = Instantiate(hub->itemPrefab, hub->customizeDashboardContentHolder.get());
            row->name = bus.skins[i].skinID;
            SetDataOfItemPaint(row->GetComponent<ItemPrefabDataHolder>(), static_cast<int>(i));
        }
    }
    if (GetSavedSelectedItemIndex() != -1) SetSelectedItem();
    BtnPaintItemPrefab(0);
    if (detailsPopup) detailsPopup->SetActive(true);
}

void ControllerGaragePaint::AddAllBus() {
    ControllerGarage* hub = ControllerGarage::self;
    busList = hub && hub->garageBuses ? AllBuses(*hub->garageBuses) : std::vector<Bus>{};
    std::string fallback;
    if (hub && hub->garageBuses && hub->garageBuses->normalBusSO && !hub->garageBuses->normalBusSO->buses.empty())
        fallback = hub->garageBuses->normalBusSO->buses.front().busID;
    const std::string id = PlayerPrefs::GetString("bs", fallback);
    currentSelectedBusIndex = -1;
    for (size_t i = 0; i < busList.size(); ++i)
        if (busList[i].busID == id) {
            currentSelectedBusIndex = static_cast<int>(i);
            break;
        }
}

void ControllerGaragePaint::SetDataOfItemPaint(ItemPrefabDataHolder* _item, int _index) {
    if (!_item || currentSelectedBusIndex < 0) return;
    const Skin& skin = busList[static_cast<size_t>(currentSelectedBusIndex)].skins[static_cast<size_t>(_index)];
    if (_item->itemNameText) _item->itemNameText->text = skin.skinName;
    _item->itemID = skin.skinID;
    if (_item->itemIcon) _item->itemIcon->sprite = defaultIcon;
    _item->LockStatusUI(false);
    if (auto* button = _item->GetComponent<engine::Button>()) {
        Ref<ControllerGaragePaint> page = this;
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([page, _index] {
            if (page) page->BtnPaintItemPrefab(_index);
        });
    }
}

void ControllerGaragePaint::BtnPaintItemPrefab(int index) {
    ControllerGarage* hub = ControllerGarage::self;
    if (!hub || index == hub->lastSelectedItem) return;
    if (hub->lastSelectedItem != -1)
        if (GameObject* old = hub->GetLastSelectedItem())
            if (auto* d = old->GetComponent<ItemPrefabDataHolder>()) d->UnselectUI();
    hub->lastSelectedItem = index;
    if (GameObject* row = hub->GetLastSelectedItem())
        if (auto* d = row->GetComponent<ItemPrefabDataHolder>()) d->SelectUI();
    SetPopupData(index);
}

void ControllerGaragePaint::SetPopupData(int index) {
    if (currentSelectedBusIndex < 0) return;
    const Bus& bus = busList[static_cast<size_t>(currentSelectedBusIndex)];
    if (index < 0 || index >= static_cast<int>(bus.skins.size())) return;
    if (itemNameText) itemNameText->text = bus.skins[static_cast<size_t>(index)].skinName;
    if (itemPriceText) itemPriceText->text = "Owned";
    ControllerGarage* hub = ControllerGarage::self;
    if (hub && hub->itemBuyBtnText) hub->itemBuyBtnText->text = index == GetSavedSelectedItemIndex() ? "Selected" : "Select";
}

void ControllerGaragePaint::CustomSkinAdsShowBtn() {
    if (Global::hasSeasonPass) return OnRewardCustomSkin();
    Ref<ControllerGaragePaint> self = this;
    if (AdManager::instance)
        AdManager::instance->ShowSkinGoogleRewardAd([self] {
            if (self) self->OnRewardCustomSkin();
        });
}

void ControllerGaragePaint::OnRewardCustomSkin() {
    Debug::Log("Rewarded! Custom texture applied");
    if (ControllerGarage::self && ControllerGarage::self->customPaint) ControllerGarage::self->customPaint->OnApply();
}

void ControllerGaragePaint::OnTemplate() { Application::OpenURL(skinTemplateURL); }

}  // namespace game
