#include "game/menu/SeasonalEventsManager.h"

#include <algorithm>

#include "engine/core/NumberFormat.h"
#include "game/driving/GameController.h"
#include "game/driving/GameUIController.h"
#include "game/driving/PlayerSpawner.h"
#include "game/menu/MenuController.h"
#include "game/menu/SeasonalEventHelper.h"
#include "game/player/BackendController.h"
#include "game/player/DataManager.h"
#include "game/player/Global.h"

namespace game {

using namespace engine;

namespace {

std::string Uid() { return Global::zarvoUser ? Global::zarvoUser->UID : std::string(); }

}  // namespace

void SeasonalEventsManager::Awake() {
    if (self && self.get() != this) {
        Object::Destroy(gameObject());
        return;
    }
    self = this;
    Object::DontDestroyOnLoad(gameObject());
    SpawnForwardCalls::missionRewardBus = [](int missionIndex) {
        EventsConfig* e = self ? self->At(missionIndex) : nullptr;
        return e ? e->rewardBusId : std::string();
    };
}

bool SeasonalEventsManager::Achieved(const EventsConfig& e) {
    return e.watchedAdsAmount >= e.targetWatchAdsAmount && e.travelAmount >= e.targetTravelAmount;
}

SeasonalEventsManager::EventsConfig* SeasonalEventsManager::At(int index) {
    if (index < 0 || static_cast<size_t>(index) >= config.size()) return nullptr;
    return &config[static_cast<size_t>(index)];
}

void SeasonalEventsManager::IncreaseWatchAdsCount() {
    int index = PlayerPrefs::GetInt("eventIndex", 0);
    EventsConfig* e = At(index);
    // A position kept from a longer list of events names none of today's.
    if (!e) {
        Debug::LogWarning(NumberFormat::Composite("watched ad not counted: no seasonal event at position {0}", index));
        return;
    }
    if (e->isAchived) return;
    e->watchedAdsAmount += 1;
    e->isAchived = Achieved(*e);
    SaveData(index);
}

void SeasonalEventsManager::EnteredInEndPoint(int index) {
    IncreaseTravelCount(index);
    if (GameController::instance && GameController::instance->gameUIController)
        GameController::instance->gameUIController->ShowSeasonalEventPopup(true);
}

void SeasonalEventsManager::IncreaseTravelCount(int index) {
    EventsConfig* e = At(index);
    if (!e || e->isAchived) return;
    e->travelAmount += 1;
    e->isAchived = Achieved(*e);
    SaveData(index);
}

void SeasonalEventsManager::Btn_Play(int index) {
    EventsConfig* e = At(index);
    if (!e) return;
    if (e->isAchived) RewardPlayer(index);
    else Play(index);
    PlayerPrefs::SetInt("eventIndex", index);
}

void SeasonalEventsManager::Play(int index) {
    EventsConfig* e = At(index);
    if (!e || !MenuController::instance) return;
    MenuController::instance->MissionMode(e->terminalIndex, e->routeIndex, index);
}

void SeasonalEventsManager::RewardPlayer(int index) {
    EventsConfig* e = At(index);
    // A reward is taken once, however often the card is pressed.
    if (!e || e->isClaimed || !BackendController::instance) return;
    std::string uid = Uid();
    Ref<SeasonalEventsManager> me = this;
    if (e->rewardType == EventsConfig::RewardType::COIN) {
        e->isClaimed = true;
        e->isAchived = true;
        SaveData(index);
        // Paid onto the stored balance, not the device's copy.
        BackendController::instance->ChangeCoins(uid, static_cast<float>(e->coin)).OnSuccess([me, index] {
            if (MenuController::instance && MenuController::instance->menuUIController)
                MenuController::instance->menuUIController->SetCoins(Global::coins);
            if (DataManager::self) DataManager::self->SaveCoin(Global::coins);
            if (me) me->ShowClaimedPopup(index);
        });
        return;
    }
    e->isClaimed = true;
    const auto& owned = Global::ownedPremiumBuses;
    if (std::any_of(owned.begin(), owned.end(), [e](const OwnBus& b) { return b.busId == e->rewardBusId; })) {
        Debug::Log(NumberFormat::Composite("event[{0}] reward bus alredy owned", index));
        return;
    }
    e->isAchived = true;
    SaveData(index);
    OwnBus bus{e->rewardBusId, e->busSkinId, BackendController::GetPushID()};
    BackendController::instance->StoreBus(uid, bus, true).OnSuccess([me, index, bus] {
        Global::AddPremiumBus(bus);
        if (DataManager::self) DataManager::self->SaveBus();
        if (me) me->ShowClaimedPopup(index);
    });
}

void SeasonalEventsManager::ShowClaimedPopup(int index) {
    SeasonalEventHelper* cards = MenuController::instance ? MenuController::instance->seasonalEvent.get() : nullptr;
    if (!cards || index < 0 || static_cast<size_t>(index) >= cards->data.size()) return;
    if (auto& popup = cards->data[static_cast<size_t>(index)].busClaimedPopup) popup->SetActive(true);
    cards->UpdateData(index);
}

void SeasonalEventsManager::SaveData(int index) {
    EventsConfig* e = At(index);
    if (!e || !BackendController::instance) return;
    EventsConfigForDataBase record{e->eventID, e->isAchived, e->watchedAdsAmount, e->travelAmount, e->isClaimed};
    BackendController::instance->StoreEvent(Uid(), record, std::to_string(index));
}

void SeasonalEventsManager::ResetSeasonalEventData(int index) {
    EventsConfig* e = At(index);
    if (!e || !BackendController::instance) return;
    EventsConfigForDataBase record{e->eventID, false, 0, 0, false};
    BackendController::instance->StoreEvent(Uid(), record, std::to_string(index)).OnError([index](const firebase::RequestException& ex) {
        Debug::LogError(NumberFormat::Composite("event {0}: the reset was not stored: ", index) + ex.what());
    });
}

void SeasonalEventsManager::LoadConfigData() {
    if (config.empty()) return;
    LoadAt(0);
}

void SeasonalEventsManager::LoadAt(int index) {
    EventsConfig* e = At(index);
    if (!e) return;
    DataManager* cache = DataManager::self;
    if (cache && cache->HasDataSeasonalEvent(e->eventID)) {
        if (auto record = cache->GetSeasonalEventData(e->eventID)) {
            TakeOver(index, *record);
            return;
        }
    }
    if (!BackendController::instance) return;
    Ref<SeasonalEventsManager> me = this;
    BackendController::instance->GetEvent(Uid(), std::to_string(index))
        .OnSuccess([me, index](const std::string& text) {
            if (!me) return;
            if (text == "null") {
                me->ResetSeasonalEventData(index);
                me->LoadAt(index + 1);
                return;
            }
            EventsConfigForDataBase record;
            try {
                record = JsonUtility::FromJson<EventsConfigForDataBase>(text);
            } catch (const std::exception& ex) {
                Debug::LogError(NumberFormat::Composite("event {0}: the stored progress does not read: ", index) + ex.what());
                me->LoadAt(index + 1);
                return;
            }
            Debug::Log(text);
            if (DataManager::self) DataManager::self->SaveSeasonalEventData(record);
            me->TakeOver(index, record);
        })
        // The stored progress stays as it is; the card keeps the scene's values and the others load.
        .OnError([me, index](const firebase::RequestException& ex) {
            Debug::LogError(NumberFormat::Composite("event {0}: the stored progress was not read: ", index) + ex.what());
            if (me) me->LoadAt(index + 1);
        });
}

void SeasonalEventsManager::TakeOver(int index, const EventsConfigForDataBase& record) {
    EventsConfig* e = At(index);
    if (!e) return;
    if (record.eventID != e->eventID) {
        ResetSeasonalEventData(index);
        return;
    }
    e->isAchived = record.isAchived;
    // A load answered after this run's claim carries the record from before it: the reward stays taken.
    e->isClaimed = e->isClaimed || record.isClaimed;
    e->isAchived = e->isAchived || e->isClaimed;
    e->watchedAdsAmount = record.adsProgress;
    e->travelAmount = record.travelProgress;
    OnDataLoad.Invoke(index);
    LoadAt(index + 1);
}

void SeasonalEventsManager::UpdateData(const EventsConfigForDataBase& data, int index) {
    EventsConfig* e = At(index);
    if (!e) return;
    if (data.eventID != e->eventID) {
        ResetSeasonalEventData(index);
        return;
    }
    e->isAchived = data.isAchived;
    e->watchedAdsAmount = data.adsProgress;
    e->travelAmount = data.travelProgress;
    OnDataLoad.Invoke(index);
}

}  // namespace game
