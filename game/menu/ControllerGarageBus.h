#pragma once
// The garage's bus page: the buses the player may fit or buy as tiles (owned premium buses
// first), a tile's details, and the bus on the garage stage.
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/menu/ItemPrefabDataHolder.h"
#include "game/player/catalog/BusData.h"

namespace game {

class BusDataHolder : public engine::MonoBehaviour {
public:
    int spawnIndex = 0;
    engine::Ref<ItemPrefabDataHolder> dataHolder;
    bool isPremium = false;
    Bus busData;

    void ItemBtn();
    void GreenSelectUI(const std::string& id);
    void UnlockUI(bool isLocked);
};

class ControllerGarageBus : public engine::MonoBehaviour {
public:
    engine::Prefab itemPrefab;         // a tile, carrying a BusDataHolder
    engine::Prefab itemDividerPrefab;  // between the premium and the normal tiles
    engine::Ref<engine::GameObject> busDetailsPopup;
    engine::Ref<engine::Text> busNameText, busBrandName, busPriceText;
    engine::Ref<engine::Slider> busSpeedSlider, busAcclerationSlider, busFuelSlider;
    engine::Ref<engine::Text> buyBtnText;
    std::string menuName = "Buses";
    engine::Ref<engine::Transform> busHolder;
    engine::Ref<engine::GameObject> lastBus;
    std::vector<Bus> busList;
    std::vector<engine::Ref<BusDataHolder>> busDataHolders;

    void ButtonBus();
    void ButtonBuyBus();
    void SpawnSelectedBus();
    void SetPopupData(bool isPremium);
    void SetSelectedItemUI();
    void SetSelectedItemUI(const std::string& id);
    int GetSavedSelectedItemIndexInOwnedBusList();

    // The selected bus id: preference "bs", or the first normal bus's.
    std::string SelectedBusId() const;

private:
    void PutOnStage(const Bus& bus);
    engine::Routine ViewFirstTile();
};

}  // namespace game
