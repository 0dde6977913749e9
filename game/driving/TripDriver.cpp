#include "game/driving/TripDriver.h"

#include <sstream>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Finger.h"
#include "engine/ui/Toggle.h"
#include "game/driving/BusUiController.h"
#include "game/driving/GameController.h"
#include "game/driving/GameUIController.h"
#include "game/driving/PassengerHandler.h"
#include "game/driving/RouteWorld.h"
#include "game/driving/SpeedChecker.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "packages/vehicle/Autopilot.h"
#include "packages/vehicle/MobileControls.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleManager.h"

namespace game {

using namespace engine;

namespace {

// A finger's tap on `go` would land on it now.
bool Tappable(GameObject* go) { return EventSystem::current() && Finger::At(go).reached; }

}  // namespace

TripDriver* TripDriver::Attach() {
    auto* gc = GameController::instance.get();
    if (!gc) return nullptr;
    if (auto* existing = gc->GetComponent<TripDriver>()) return existing;
    return gc->gameObject()->AddComponent<TripDriver>();
}

void TripDriver::Begin() {
    auto* gc = GameController::instance.get();
    auto world = RouteWorld::ForMotherScene(GlobalData::SELECTED_MOTHER_SCENE_NAME);
    float limit = gc->speedChecker ? static_cast<float>(gc->speedChecker->maximumSpeedLimit) : 50.f;
    auto* pilot = gameObject()->AddComponent<vehicle::Autopilot>();
    pilot->controls = gc->carUiMobileBtns ? gc->carUiMobileBtns.get() : FindObjectOfType<vehicle::MobileControls>();
    Ref<GameController> hub(gc);
    auto handler = [hub]() -> PassengerHandler* { return hub ? hub->passengerHandler.get() : nullptr; };
    // The door button is tapped as a finger would, so the pilot waits while something covers it.
    auto door = [hub]() -> Toggle* {
        return hub && hub->busUiController ? hub->busUiController->doorToggle.get() : nullptr;
    };
    pilot->setDoor = [door](bool open) {
        if (Toggle* t = door(); t && t->isOn() != open) Finger::Tap(t->gameObject());
    };
    auto canTapDoor = [handler, door] {
        auto* h = handler();
        Toggle* t = door();
        return h && h->canUseDoorBtn && !h->processingPassengers && t && t->CanBeUsed() && Tappable(t->gameObject());
    };
    pilot->doorUsable = canTapDoor;
    pilot->passengersDone = canTapDoor;
    pilot->Begin(world->OutboundPath(limit));
    autopilot = pilot;
    stage_ = Stage::Driving;
}

void TripDriver::Update() {
    auto* gc = GameController::instance.get();
    if (!gc) return;
    if (gc->rideAborted()) {
        stage_ = Stage::Aborted;
        return;
    }
    auto* ui = gc->gameUIController.get();
    switch (stage_) {
        case Stage::WaitingForBus: {
            bool ready = GlobalData::busSpawned && gc->inGameMenuController && gc->inGameMenuController->targetedVehicle &&
                         ui && ui->busStartBtn && ui->busStartBtn->CanBeUsed();
            if (ready && Finger::Tap(ui->busStartBtn->gameObject())) Begin();
            break;
        }
        case Stage::Driving:
            if (ui && ui->tripPaid()) stage_ = Stage::AtPopup;
            break;
        case Stage::AtPopup:
            // The popup opens while the door is still open; the menu waits until it has closed.
            if (autopilot && autopilot->phase() != vehicle::Autopilot::Phase::Finished) break;
            if (pressMenuAtEnd && ui->menuBtn && ui->menuBtn->CanBeUsed() && Finger::Tap(ui->menuBtn->gameObject()))
                stage_ = Stage::LeavingForMenu;
            break;
        case Stage::LeavingForMenu:
        case Stage::Aborted:
            break;
    }
}

std::string TripDriver::TripResult() {
    auto* gc = GameController::instance.get();
    auto* ui = gc ? gc->gameUIController.get() : nullptr;
    if (!ui || !ui->tripPaid()) return "no trip result yet";
    std::ostringstream out;
    out << "Trip complete: " << GlobalData::SELECTED_TERMINAL_NAME << " -> " << GlobalData::SELECTED_ROUTE_NAME << "\n";
    out << "  in time: " << (ui->inTimeJourneyToggle && ui->inTimeJourneyToggle->isOn() ? "yes" : "no")
        << ", drove safely: " << (ui->driveSafelyToggle && ui->driveSafelyToggle->isOn() ? "yes" : "no") << "\n";
    out << "  experience " << (ui->xpText ? ui->xpText->text : "") << ", coins "
        << (ui->rewardCoinText ? ui->rewardCoinText->text : "") << ", bonus "
        << (ui->xpBonusText ? ui->xpBonusText->text : "") << ", total "
        << (ui->totalRewardText ? ui->totalRewardText->text : "") << "\n";
    return out.str();
}

std::string TripDriver::Progress() {
    std::ostringstream out;
    auto* v = vehicle::VehicleManager::activePlayerVehicle();
    auto* gc = GameController::instance.get();
    auto* driver = gc ? gc->GetComponent<TripDriver>() : nullptr;
    if (driver && driver->autopilot)
        out << "autopilot " << driver->autopilot->PhaseName() << " at " << static_cast<int>(driver->autopilot->progress())
            << " of " << static_cast<int>(driver->autopilot->path().Length()) << " m";
    else
        out << "no bus driving yet";
    if (v) out << ", " << static_cast<int>(v->speed()) << " km/h";
    return out.str();
}

}  // namespace game
