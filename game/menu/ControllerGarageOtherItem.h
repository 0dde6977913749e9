#pragma once
// The accessory pages of the garage: a list of the catalogue's items the player owns or may buy,
// a details panel and a preview of the item being viewed. One base, one page per category.
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/media/AudioSource.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/menu/ControllerGarage.h"
#include "game/menu/ItemPrefabDataHolder.h"
#include "game/player/catalog/BusData.h"
#include "game/player/catalog/GarageSO.h"

namespace game {

class BusInitializer;

class ControllerGarageOtherItem : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Text> itemNameText, itemPriceText;
    engine::Ref<engine::GameObject> detailsPopup;
    ControllerGarage::ItemType itemType = ControllerGarage::ItemType::Bus;

    virtual void ButtonItem();
    virtual void PerformTask(const std::string& id) { (void)id; }

    void SetDataOfItem(ItemPrefabDataHolder* _item, int _index, const GarageItem& data,
                       const std::shared_ptr<engine::Sprite>& defaultIcon, bool isLocked);
    void ButtonItemPrefab(int _index, const std::string& itemName, const std::string& itemID, bool isBought, int itemPrice);
    void SetPopupData(int _index, const std::string& itemName, const std::string& itemID, bool isBought, int itemPrice);
    int GetSavedSelectedItemIndex() const;
    void SetSelectedItem();
    void SelectFirstItem();

protected:
    // The page's rows: one per catalogue item that is owned or on sale, catalogue order.
    template <class Catalogue>
    void FillList(const Catalogue& so, const std::vector<Props>& owned);
    // The garage bus's dressing, where the previews fit their items.
    static BusInitializer* GarageBus();
};

template <class Catalogue>
class GaragePage : public ControllerGarageOtherItem {
public:
    std::string menuName;
    std::shared_ptr<Catalogue> SO;

    void ButtonItem() override {
        if (ControllerGarage::self && ControllerGarage::self->menuNameText) ControllerGarage::self->menuNameText->text = menuName;
        OnOpen();
        if (SO) {
            auto* owned = ControllerGarage::OwnedList(itemType);
            static const std::vector<Props> none;
            FillList(*SO, owned ? *owned : none);
        }
        ControllerGarageOtherItem::ButtonItem();
    }

protected:
    virtual void OnOpen() {}
};

class ControllerGarageSteering : public GaragePage<GarageSOSteering> {
public:
    engine::Ref<engine::Image> steeringImage;
    ControllerGarageSteering() { itemType = ControllerGarage::ItemType::Steering; }
    void PerformTask(const std::string& id) override;
};

class ControllerGarageWheel : public GaragePage<GarageSOWheel> {
public:
    ControllerGarageWheel() { itemType = ControllerGarage::ItemType::Wheel; }
    void PerformTask(const std::string& id) override;
};

class ControllerGarageHorn : public GaragePage<GarageSOHorn> {
public:
    engine::Ref<engine::AudioSource> audioSourceHorn;
    ControllerGarageHorn() { itemType = ControllerGarage::ItemType::Horn; }
    void PerformTask(const std::string& id) override;
};

class ControllerGarageLight : public GaragePage<GarageSOLight> {
public:
    ControllerGarageLight() { itemType = ControllerGarage::ItemType::Light; }
    void PerformTask(const std::string& id) override;
};

class ControllerGarageCharm : public GaragePage<GarageSOCharm> {
public:
    engine::Ref<engine::Transform> prefabSpawnPos;
    engine::Ref<engine::GameObject> spawnedItem;
    ControllerGarageCharm() { itemType = ControllerGarage::ItemType::Charm; }
    void PerformTask(const std::string& id) override;

protected:
    void OnOpen() override;
};

class ControllerGarageBumper : public GaragePage<GarageSOBumper> {
public:
    ControllerGarageBumper() { itemType = ControllerGarage::ItemType::Bumper; }
    void PerformTask(const std::string& id) override;
};

class ControllerGarageFuel : public GaragePage<GarageSOFuel> {
public:
    ControllerGarageFuel() { itemType = ControllerGarage::ItemType::Fuel; }
};

// The paint page: the selected bus's catalogue skins, and the way to its gallery skin.
class ControllerGaragePaint : public ControllerGarageOtherItem {
public:
    std::string menuName;
    std::string skinTemplateURL;
    std::shared_ptr<engine::Sprite> defaultIcon;
    engine::Ref<engine::GameObject> browseLibrary;
    int currentSelectedBusIndex = -1;
    std::vector<Bus> busList;

    ControllerGaragePaint() { itemType = ControllerGarage::ItemType::Paint; }
    void ButtonItem() override;
    void AddAllBus();
    void SetDataOfItemPaint(ItemPrefabDataHolder* _item, int _index);
    void BtnPaintItemPrefab(int index);
    void SetPopupData(int index);
    // Applies the picked pictures: at once with the season pass, else after a skin ad.
    void CustomSkinAdsShowBtn();
    void OnRewardCustomSkin();
    void OnTemplate();
};

template <class Catalogue>
void ControllerGarageOtherItem::FillList(const Catalogue& so, const std::vector<Props>& owned) {
    ControllerGarage* hub = ControllerGarage::self;
    if (!hub || !hub->itemPrefab) return;
    int index = 0;
    for (const auto& item : so.items) {
        bool isOwned = false;
        for (const Props& p : owned) isOwned = isOwned || p.itemId == item.itemID;
        isOwned = isOwned || so.IsNoAccessory(item.itemID);
        if (!isOwned && !item.showInStore) continue;
        engine::GameObject* row = engine::Instantiate(hub->itemPrefab, hub->customizeDashboardContentHolder.get());
        row->name = item.itemID;
        SetDataOfItem(row->GetComponent<ItemPrefabDataHolder>(), index, item, so.defaultIcon, !isOwned);
        ++index;
    }
}

}  // namespace game
