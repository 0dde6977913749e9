#pragma once
// The seasonal events: each is achieved by watching rewarded ads and driving event missions, and
// then pays a premium bus or coins once. Keeps the events' progress for the run, counts ads and
// trips, loads and stores each event's progress record, starts the mission and grants the reward.
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/UIEvent.h"
#include "game/menu/SeasonalEventRecords.h"

namespace game {

class SeasonalEventsManager : public engine::MonoBehaviour {
public:
    struct EventsConfig {
        enum class RewardType { BUS = 0, COIN = 1 };
        RewardType rewardType = RewardType::COIN;
        std::string eventID;
        bool isAchived = false;
        int terminalIndex = 0, routeIndex = 0;
        std::string rewardBusId;
        std::string busSkinId;
        int coin = 0;
        int targetWatchAdsAmount = 0, targetTravelAmount = 0;
        int watchedAdsAmount = 0, travelAmount = 0;
        bool isClaimed = false;
    };
    using EventsConfigForDataBase = game::EventsConfigForDataBase;

    static inline engine::Ref<SeasonalEventsManager> self;

    std::vector<EventsConfig> config;
    engine::UIEvent<int> OnDataLoad;

    void Awake() override;

    void LoadConfigData();
    void UpdateData(const EventsConfigForDataBase& data, int index);
    virtual void IncreaseWatchAdsCount();
    void EnteredInEndPoint(int index);
    void IncreaseTravelCount(int index);
    void Btn_Play(int index);
    void Play(int index);
    void RewardPlayer(int index);
    void SaveData(int index);
    void ResetSeasonalEventData(int index);

    // Both targets reached.
    static bool Achieved(const EventsConfig& e);
    // The event at `index`, or none when the position lies outside the list.
    EventsConfig* At(int index);

private:
    void LoadAt(int index);
    void TakeOver(int index, const EventsConfigForDataBase& record);
    void ShowClaimedPopup(int index);
};

}  // namespace game
