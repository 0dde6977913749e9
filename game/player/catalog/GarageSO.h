#pragma once
// The garage's accessory catalogues and the per-bus bumper poses. Each catalogue begins with its
// no-accessory entry (nothing to fit), which every player owns.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/media/AudioClip.h"
#include "engine/media/Sprite.h"

namespace game {

struct GarageItem {
    std::string itemID = "ID";
    std::string itemName = "Name";
    int itemPrice = 0;
    std::shared_ptr<engine::Sprite> itemIcon;  // none: the catalogue's defaultIcon
    bool showInStore = false;
};

// One catalogue asset: a default row icon and the entries, garage order.
template <class Entry>
struct GarageCatalogue {
    std::shared_ptr<engine::Sprite> defaultIcon;
    std::vector<Entry> items;

    // The first entry with that id, or none.
    const Entry* Find(const std::string& id) const {
        for (const Entry& e : items)
            if (e.itemID == id) return &e;
        return nullptr;
    }
    int IndexOf(const std::string& id) const {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].itemID == id) return static_cast<int>(i);
        return -1;
    }
    // The entry every player owns: the first, when it fits nothing.
    bool IsNoAccessory(const std::string& id) const {
        return !items.empty() && items.front().itemID == id && !items.front().Fits();
    }
};

struct GarageItemSteering : GarageItem {
    std::shared_ptr<engine::Sprite> itemSprite;
    bool Fits() const { return itemSprite != nullptr; }
};
struct GarageItemModel : GarageItem {
    engine::Prefab itemPrefab;
    bool Fits() const { return static_cast<bool>(itemPrefab); }
};
struct GarageItemHorn : GarageItem {
    std::shared_ptr<engine::AudioClip> itemAudio;
    bool Fits() const { return itemAudio != nullptr; }
};
struct GarageItemFuel : GarageItem {
    int itemTankSize = 0;  // 0 leaves the bus's own fuel
    bool Fits() const { return itemTankSize != 0; }
};

struct GarageSOSteering : GarageCatalogue<GarageItemSteering> {
    using GarageItemSteering = game::GarageItemSteering;
};
struct GarageSOWheel : GarageCatalogue<GarageItemModel> {
    using GarageItemWheel = GarageItemModel;
};
struct GarageSOHorn : GarageCatalogue<GarageItemHorn> {
    using GarageItemHorn = game::GarageItemHorn;
};
struct GarageSOLight : GarageCatalogue<GarageItemModel> {
    using GarageItemLight = GarageItemModel;
};
struct GarageSOCharm : GarageCatalogue<GarageItemModel> {
    using GarageItemCharm = GarageItemModel;
};
struct GarageSOBumper : GarageCatalogue<GarageItemModel> {
    using GarageItemBumper = GarageItemModel;
};
struct GarageSOFuel : GarageCatalogue<GarageItemFuel> {
    using GarageItemFuel = game::GarageItemFuel;
};

// One bus model's bumper poses: one entry per bumper catalogue entry, in catalogue order.
struct BumperData {
    struct Bumper {
        std::string bumperID;
        engine::Vector3 pos;   // local position under the bumper mount
        engine::Vector3 size;  // local scale
    };
    std::vector<Bumper> bumpers;

    const Bumper* Find(const std::string& id) const {
        for (const Bumper& b : bumpers)
            if (b.bumperID == id) return &b;
        return nullptr;
    }
};

struct GarageCatalogues {
    std::shared_ptr<GarageSOSteering> steering;
    std::shared_ptr<GarageSOWheel> wheel;
    std::shared_ptr<GarageSOHorn> horn;
    std::shared_ptr<GarageSOLight> light;
    std::shared_ptr<GarageSOCharm> charm;
    std::shared_ptr<GarageSOBumper> bumper;
    std::shared_ptr<GarageSOFuel> fuel;
    std::map<std::string, std::shared_ptr<BumperData>> bumperData;  // by bus id

    std::shared_ptr<BumperData> BumpersOf(const std::string& busId) const {
        auto it = bumperData.find(busId);
        return it == bumperData.end() ? nullptr : it->second;
    }
};

}  // namespace game
