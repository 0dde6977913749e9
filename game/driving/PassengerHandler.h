#pragma once
// Bus stops and passengers: at the source stop every waiting passenger boards when the door
// opens; at the destination they alight one every 2 s and the trip-complete popup follows.
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/media/Delegate.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "game/driving/VehicleTrigger.h"
#include "game/player/catalog/TerminalObject.h"

namespace vehicle {
class Vehicle;
}

namespace game {

class Passengers;
class PassengerHandler;

enum class BusStopType { Source = 0, Destination = 1, BreakPoint = 2 };

class BusStop : public engine::MonoBehaviour {
public:
    std::shared_ptr<TerminalObject> terminalSO;
    std::string id;
    BusStopType busStopType = BusStopType::BreakPoint;
    int targetedLayerId = 8;
    engine::Ref<engine::GameObject> pickupFx, dropFx;
    std::vector<engine::Ref<Passengers>> passengers;
    std::vector<engine::Ref<engine::Transform>> passengerDropWalkPoints;
    engine::Ref<PassengerHandler> passengerHandler;
    engine::Ref<engine::Transform> destination;
    engine::Ref<engine::Transform> busInsidePos;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

    void FastTravel();
    void SaveLoad();
    void LoadSavedGame();
    engine::Routine ProcessSourcePassengers();
    engine::Routine ProcessDestinationPassengers(std::vector<engine::Ref<Passengers>> desPassengers,
                                                 engine::Ref<engine::Transform> busDoorPos,
                                                 engine::Ref<engine::Transform> _busInsidePos);
    void ResetMission(const std::vector<engine::Ref<Passengers>>& passengersList);

    // Drop point i of the stop (wrapping round); the stop's own position when it has none.
    engine::Vector3 DropPoint(size_t i) const;

    static constexpr float kAlightSeconds = 2.f;

private:
    VehicleTrigger bus_;
    int spawnSubscription_ = 0;
};

class PassengerHandler : public engine::MonoBehaviour {
public:
    engine::Ref<vehicle::Vehicle> playerBus;
    engine::Ref<engine::Transform> busDoorPos, insidePos;
    engine::Delegate<> OnMissionStart;
    engine::Ref<BusStop> currentBusStop;
    std::vector<engine::Ref<Passengers>> allPassengers;
    bool processingPassengers = false;
    bool canUseDoorBtn = false;
    engine::Ref<engine::Toggle> busDoorToggle;
    engine::Ref<engine::Button> engineBtn;

    bool InMission() const { return inMission_; }
    void SetInMission() { inMission_ = true; }

    void Start() override;

    void ShowDoorBtn();
    void HideDoorBtn();
    void BusDoorBtn(bool isOpen);
    void StartProcessing();
    engine::Routine GetIn();
    engine::Routine GetOut();
    void ChangeProcessingStateToNotProcessing();
    void QuitMission();
    void LoadSavedGame(BusStop* busStop);

private:
    bool inMission_ = false;
};

}  // namespace game
