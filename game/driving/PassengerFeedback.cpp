#include "game/driving/PassengerFeedback.h"

#include "engine/core/Random.h"
#include "game/driving/BusUiController.h"
#include "game/driving/GameController.h"
#include "game/driving/InfoView.h"
#include "game/driving/PassengerHandler.h"

namespace game {

using namespace engine;

namespace {

int Draw(const std::pair<int, int>& range) {
    return range.second > range.first ? Random::Range(range.first, range.second) : range.first;
}

}  // namespace

bool PassengerFeedback::Riding() {
    auto* gc = GameController::instance.get();
    return gc && gc->passengerHandler && gc->passengerHandler->InMission();
}

void PassengerFeedback::Start() { StartCoroutine(Subscribe()); }

Routine PassengerFeedback::Subscribe() {
    co_await WaitForSeconds(1.f);
    auto* gc = GameController::instance.get();
    if (!gc) co_return;
    if (gc->busUiController) {
        fanSource_ = gc->busUiController;
        fanSubscription_ = fanSource_->OnFanSwitchPress.Add(this, [this](bool on) { OnFanSwitchPress(on); });
    }
    if (gc->passengerHandler) {
        pickupSource_ = gc->passengerHandler;
        pickupSubscription_ = pickupSource_->OnMissionStart.Add(this, [this] { OnPassengerPickup(); });
    }
}

void PassengerFeedback::OnDestroy() {
    if (fanSource_ && fanSubscription_) fanSource_->OnFanSwitchPress.Remove(fanSubscription_);
    if (pickupSource_ && pickupSubscription_) pickupSource_->OnMissionStart.Remove(pickupSubscription_);
    StopAllCoroutines();
}

void PassengerFeedback::ScheduleRequest() {
    if (isFanOn)
        Invoke("AskToTurnOffFan", static_cast<float>(Draw(fanOffDelay)), [this] { AskToTurnOffFan(); });
    else
        Invoke("AskToTurnOnFan", static_cast<float>(Draw(fanOnDelay)), [this] { AskToTurnOnFan(); });
}

void PassengerFeedback::OnPassengerPickup() {
    Debug::Log("passengers on board: fan is " + std::string(isFanOn ? "on" : "off"));
    ScheduleRequest();
}

void PassengerFeedback::OnFanSwitchPress(bool isOn) {
    Debug::Log("fan switched " + std::string(isOn ? "on" : "off"));
    isFanOn = isOn;
    CancelInvoke("AskToTurnOnFan");
    CancelInvoke("AskToTurnOffFan");
    ++countdown_;
    if (Riding()) ScheduleRequest();
}

void PassengerFeedback::AskToTurnOnFan() {
    Debug::Log("passengers ask for the fan on");
    if (!Riding()) return;
    if (InfoView::instance) InfoView::instance->ShowInfo("Turn On Fan", InfoType::Normal, false, 5.f);
    StartCoroutine(Patience());
}

void PassengerFeedback::AskToTurnOffFan() {
    Debug::Log("passengers ask for the fan off");
    if (!Riding()) return;
    if (InfoView::instance) InfoView::instance->ShowInfo("Turn OFF Fan", InfoType::Normal, false, 5.f);
    StartCoroutine(Patience());
}

Routine PassengerFeedback::Patience() {
    int mine = ++countdown_;
    warnTime = passengerPatienceLimit;
    while (mine == countdown_) {
        if (warnTime <= 0.f) {
            PassengerRanOutOfPatience();
            co_return;
        }
        co_await WaitForSeconds(1.f);
        if (mine != countdown_) co_return;
        warnTime -= 1.f;
    }
}

void PassengerFeedback::PassengerRanOutOfPatience() { Debug::Log("passengers ran out of patience"); }

}  // namespace game
