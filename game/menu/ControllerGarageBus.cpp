#include "game/menu/ControllerGarageBus.h"

#include <algorithm>

#include "game/menu/BusBuyManager.h"
#include "game/menu/BusInitializer.h"
#include "game/menu/ControllerGarage.h"
#include "game/menu/CustomPaint.h"
#include "game/menu/MenuBusSpawner.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "game/shared/CurrencyController.h"

namespace game {

using namespace engine;

namespace {

bool OwnsPremium(const std::string& id) {
    return std::any_of(Global::ownedPremiumBuses.begin(), Global::ownedPremiumBuses.end(),
                       [&](const OwnBus& b) { return b.busId == id; });
}

}  // namespace

// ---- tile

void BusDataHolder::ItemBtn() {
    ControllerGarage* hub = ControllerGarage::self;
    if (!hub) return;
    if (hub->lastSelectedItem != -1 && hub->lastSelectedItem != spawnIndex && hub->busDataHolder &&
        hub->busDataHolder->dataHolder)
        hub->busDataHolder->dataHolder->UnselectUI();
    if (dataHolder) dataHolder->SelectUI();
    hub->busDataHolder = this;
    hub->lastSelectedItem = spawnIndex;
    if (hub->controllerGarageBus) hub->controllerGarageBus->SetPopupData(isPremium);
}

void BusDataHolder::GreenSelectUI(const std::string& id) {
    if (!dataHolder) return;
    if (id == busData.busID)
        dataHolder->GreenSelectUI();
    else
        dataHolder->GreenUnselectUI();
}

void BusDataHolder::UnlockUI(bool isLocked) {
    if (dataHolder) dataHolder->LockStatusUI(isLocked);
}

// ---- page

std::string ControllerGarageBus::SelectedBusId() const {
    ControllerGarage* hub = ControllerGarage::self;
    std::string fallback;
    if (hub && hub->garageBuses && hub->garageBuses->normalBusSO && !hub->garageBuses->normalBusSO->buses.empty())
        fallback = hub->garageBuses->normalBusSO->buses.front().busID;
    return PlayerPrefs::GetString("bs", fallback);
}

void ControllerGarageBus::ButtonBus() {
    ControllerGarage* hub = ControllerGarage::self;
    if (!hub || !hub->garageBuses) return;
    hub->ShowPopup();
    hub->isOnBusItem = true;
    hub->currentItemType = ControllerGarage::ItemType::Bus;
    if (hub->menuNameText) hub->menuNameText->text = menuName;
    busDataHolders.clear();
    busList = AllBuses(*hub->garageBuses);
    Transform* list = hub->customizeDashboardContentHolder.get();
    auto makeTile = [&](const Bus& bus, bool premium, bool locked) {
        GameObject* go = Instantiate(itemPrefab, list);
        go->name = bus.busID;
        auto* tile = go->GetComponent<BusDataHolder>();
        if (!tile) return;
        tile->busData = bus;
        tile->isPremium = premium;
        tile->spawnIndex = static_cast<int>(busDataHolders.size());
        if (tile->dataHolder && tile->dataHolder->itemNameText) tile->dataHolder->itemNameText->text = bus.busName;
        if (tile->dataHolder) tile->dataHolder->itemID = bus.busID;
        if (tile->dataHolder && tile->dataHolder->itemIcon) tile->dataHolder->itemIcon->sprite = bus.busIcon;
        busDataHolders.push_back(tile);
        tile->UnlockUI(locked);
    };
    bool anyPremium = false;
    if (hub->garageBuses->premiumBusSO)
        for (const auto& pack : hub->garageBuses->premiumBusSO->buses) {
            if (!ShowsInGarage(pack.packBus.busID) || !OwnsPremium(pack.packBus.busID)) continue;
            makeTile(pack.packBus, true, false);
            anyPremium = true;
        }
    if (anyPremium && itemDividerPrefab) Instantiate(itemDividerPrefab, list)->name = "Divider";
    if (hub->garageBuses->normalBusSO)
        for (const Bus& bus : hub->garageBuses->normalBusSO->buses) {
            if (!ShowsInGarage(bus.busID)) continue;
            bool owned = hub->busBuyManager && hub->busBuyManager->CheckIfBought(bus.busID);
            makeTile(bus, false, !owned);
        }
    if (GetSavedSelectedItemIndexInOwnedBusList() != -1) SetSelectedItemUI();
    if (busDetailsPopup) busDetailsPopup->SetActive(true);
    StartCoroutine(ViewFirstTile());
}

Routine ControllerGarageBus::ViewFirstTile() {
    co_await WaitForNextFrame{};
    if (!busDataHolders.empty() && busDataHolders.front()) busDataHolders.front()->ItemBtn();
}

void ControllerGarageBus::ButtonBuyBus() {
    if (ControllerGarage::self) ControllerGarage::self->ButtonBuyBus();
}

int ControllerGarageBus::GetSavedSelectedItemIndexInOwnedBusList() {
    const std::string id = SelectedBusId();
    for (size_t i = 0; i < busDataHolders.size(); ++i)
        if (busDataHolders[i] && busDataHolders[i]->busData.busID == id) return static_cast<int>(i);
    return -1;
}

void ControllerGarageBus::SetSelectedItemUI() {
    int at = GetSavedSelectedItemIndexInOwnedBusList();
    if (at < 0) return;
    BusDataHolder* tile = busDataHolders[static_cast<size_t>(at)].get();
    if (tile && tile->dataHolder) tile->dataHolder->GreenSelectUI();
    if (ControllerGarage::self && tile) ControllerGarage::self->savedSelectedItemIndex = tile->transform()->GetSiblingIndex();
}

void ControllerGarageBus::SetSelectedItemUI(const std::string& id) {
    for (auto& tile : busDataHolders)
        if (tile) tile->GreenSelectUI(id);
}

void ControllerGarageBus::SetPopupData(bool isPremium) {
    ControllerGarage* hub = ControllerGarage::self;
    if (!hub || !hub->busDataHolder) return;
    BusDataHolder* tile = hub->busDataHolder.get();
    const Bus& bus = tile->busData;
    if (busNameText) busNameText->text = bus.busName;
    if (busBrandName) busBrandName->text = bus.brandName;
    if (busPriceText) busPriceText->text = CurrencyController::CacualateToShort(static_cast<float>(bus.busPrice));
    const BusData* normal = hub->garageBuses ? hub->garageBuses->normalBusSO.get() : nullptr;
    if (normal) {
        if (busSpeedSlider) {
            busSpeedSlider->set_maxValue(static_cast<float>(normal->maxSpeed));
            busSpeedSlider->set_value(bus.topSpeed);
        }
        if (busAcclerationSlider) {
            busAcclerationSlider->set_maxValue(static_cast<float>(normal->maxTourqe));
            busAcclerationSlider->set_value(bus.acceleration);
        }
        if (busFuelSlider) {
            busFuelSlider->set_maxValue(static_cast<float>(normal->maxFuelCapasity));
            busFuelSlider->set_value(bus.fuelCapacity);
        }
    }
    const bool selected = GetSavedSelectedItemIndexInOwnedBusList() == tile->spawnIndex;
    if (isPremium) {
        if (busPriceText) busPriceText->text = "Owned";
        if (buyBtnText) buyBtnText->text = selected ? "Selected" : "Select";
    } else {
        const bool owned = hub->busBuyManager && hub->busBuyManager->CheckIfBought(bus.busID);
        if (buyBtnText) buyBtnText->text = selected ? "Selected" : owned ? "Select" : "Buy Now";
        if (owned && busPriceText) busPriceText->text = "Owned";
    }
    PutOnStage(bus);
}

void ControllerGarageBus::PutOnStage(const Bus& bus) {
    // The old bus leaves the stage at once: the previews dress the holder's first bus.
    if (lastBus) {
        lastBus->transform()->SetParent(nullptr, false);
        Object::Destroy(lastBus.get());
    }
    lastBus = nullptr;
    if (bus.showBusPrefab && busHolder) lastBus = Instantiate(bus.showBusPrefab, busHolder.get());
    GlobalData::BUSACCELERATION = bus.acceleration;
}

void ControllerGarageBus::SpawnSelectedBus() {
    ControllerGarage* hub = ControllerGarage::self;
    if (!hub || !hub->garageBuses) return;
    const std::string id = SelectedBusId();
    std::vector<Bus> all = AllBuses(*hub->garageBuses);
    auto found = std::find_if(all.begin(), all.end(), [&](const Bus& b) { return b.busID == id; });
    // A saved id the catalogue does not know puts the first normal bus on the stage.
    if (found == all.end() && hub->garageBuses->normalBusSO && !hub->garageBuses->normalBusSO->buses.empty())
        found = all.begin();
    if (found == all.end()) return;
    PutOnStage(*found);
    if (lastBus && hub->customPaint)
        if (auto* dress = lastBus->GetComponent<BusInitializer>()) hub->customPaint->busInitializer = dress;
}

}  // namespace game
