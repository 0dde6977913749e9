#pragma once
// While passengers ride they ask now and then for the fan to be switched on or off, on the
// message bar; a request left unanswered runs down their patience.
#include <utility>

#include "engine/Engine.h"

namespace game {

class BusUiController;
class PassengerHandler;

class PassengerFeedback : public engine::MonoBehaviour {
public:
    std::pair<int, int> fanOnDelay{20, 40};   // seconds, min inclusive, max exclusive
    std::pair<int, int> fanOffDelay{20, 40};
    float passengerPatienceLimit = 15.f;      // seconds
    bool isFanOn = false;
    float warnTime = 0.f;

    void Start() override;
    void OnDestroy() override;

    void OnPassengerPickup();
    void OnFanSwitchPress(bool isOn);
    void AskToTurnOnFan();
    void AskToTurnOffFan();
    void PassengerRanOutOfPatience();

private:
    engine::Routine Subscribe();
    engine::Routine Patience();
    void ScheduleRequest();
    static bool Riding();
    int fanSubscription_ = 0, pickupSubscription_ = 0;
    engine::Ref<BusUiController> fanSource_;
    engine::Ref<PassengerHandler> pickupSource_;
    int countdown_ = 0;  // which countdown runs; a new one ends the one before
};

}  // namespace game
