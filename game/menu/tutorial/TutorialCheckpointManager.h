#pragma once
// The tutorial's course: checkpoint volumes shown one at a time, then the pickup stop and the
// drop stop; past the last one the training is complete.
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace game {

class BusUiController;
class TutorialCheckpoint;
class TutorialPassengerHandler;

class TutorialCheckpointManager : public engine::MonoBehaviour {
public:
    engine::Ref<BusUiController> busUiController;
    engine::Ref<TutorialPassengerHandler> passengerHandler;
    std::string busTag = "BusBody";
    // In course order: the one before last is the pickup stop, the last the drop stop.
    std::vector<engine::Ref<TutorialCheckpoint>> checkpoints;
    int currentCheckpointIndex = 0;
    bool doShowDoorUI = false;

    void Start() override;
    void InitializeAllCheckpoints();
    void ShowNextCheckpoint();
    // At the pickup stop or the drop stop: the door switch is usable and the line says so.
    void PassengerPickupStep(bool pickup);
    // The passenger is aboard: on to the drop stop.
    void PassengerDropStep();
};

}  // namespace game
