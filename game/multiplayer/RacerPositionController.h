#pragma once
// The race's finishing order, alerts, result panel and the way out of the room. The places come
// from the room's own order of finishes, so every client shows the same ones.
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/Text.h"
#include "packages/rooms/RoomCallbacks.h"

namespace game {

class RacerPositionController : public engine::MonoBehaviour, public rooms::RoomCallbacks {
public:
    static inline engine::Ref<RacerPositionController> instance;

    std::vector<std::string> completedRacer;
    engine::Ref<engine::GameObject> racefinishedPanel, overlay;
    engine::Prefab alert;  // a template whose root carries a Text
    engine::Ref<engine::Transform> alertHolder;
    engine::Ref<engine::Text> rewardText, bonusText, totalRewardText, positionText;

    static constexpr float kAlertSeconds = 3.f;
    // The player property a finishing client sets: the service orders it among the room's
    // events and delivers it to everyone, the finisher included.
    static constexpr const char* kFinishedKey = "Finished";

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    void AddRacer(const std::string& racer);
    // The own bus reached a finish: its place shows once the room has ordered the finish.
    void FinishRace();
    void ShowAlert(const std::string& alertMsg);
    void DisableResultPanel();
    void Giving2xReward();
    void ClaimReward();
    void ClaimDoubleReward();
    void LeaveRoom();

    void OnLeftRoom() override;
    void OnPlayerLeftRoom(const rooms::Player& player) override;
    void OnPlayerPropertiesUpdate(const rooms::Player& player, const rooms::Props& changed) override;

    bool finished = false;

private:
    void ShowResult(int place);
    bool registered_ = false;
    bool leaving_ = false;
};

}  // namespace game
