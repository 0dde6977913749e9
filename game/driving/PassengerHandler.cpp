#include "game/driving/PassengerHandler.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/driving/BusUiController.h"
#include "game/driving/GameController.h"
#include "game/driving/GameSaveLoad.h"
#include "game/driving/GameUIController.h"
#include "game/driving/MinimapManager.h"
#include "game/driving/Passengers.h"
#include "game/driving/PlayerXPHandler.h"
#include "packages/vehicle/Vehicle.h"
#include "game/player/GlobalData.h"

namespace game {

using namespace engine;

namespace {

GameController* Hub() { return GameController::instance.get(); }

void ShowRoutes() {
    if (auto* gc = Hub(); gc && gc->minimapManager) gc->minimapManager->ShowRoutes();
}

}  // namespace

// ---------------------------------------------------------------- stop

void BusStop::Awake() {
    if (GlobalData::fastTravel)
        if (auto* gc = Hub()) spawnSubscription_ = gc->OnPlayerBusSpawn.Add([this] { FastTravel(); });
}

void BusStop::OnDestroy() {
    if (auto* gc = Hub(); gc && spawnSubscription_) gc->OnPlayerBusSpawn.Remove(spawnSubscription_);
}

void BusStop::Start() {
    if (GlobalData::GAME_MODE_TYPE != GameMode::Career) {
        Transform* parent = transform()->parent();
        (parent ? parent->gameObject() : gameObject())->SetActive(false);
        return;
    }
    if (id.empty()) return;
    if (id == GlobalData::SELECTED_TERMINAL_ID) {
        busStopType = BusStopType::Source;
        if (dropFx) dropFx->SetActive(false);
        if (GameSaveLoad::self && GameSaveLoad::self->HasSavedData)
            if (auto* gc = Hub()) {
                if (spawnSubscription_) gc->OnPlayerBusSpawn.Remove(spawnSubscription_);
                spawnSubscription_ = gc->OnPlayerBusSpawn.Add([this] { SaveLoad(); });
            }
    } else if (id == GlobalData::SELECTED_ROUTE_ID) {
        busStopType = BusStopType::Destination;
        if (pickupFx) pickupFx->SetActive(false);
        for (auto& p : passengers)
            if (p) p->gameObject()->SetActive(false);
        passengers.clear();
    }
}

void BusStop::OnTriggerEnter(Collider* other) {
    if (other->layer() != targetedLayerId || !bus_.Enter(other)) return;
    PassengerHandler* handler = other->GetComponentInParent<PassengerHandler>();
    if (!handler) handler = Hub() ? Hub()->passengerHandler.get() : nullptr;
    if (!handler) return;
    handler->currentBusStop = this;
    passengerHandler = handler;
    destination = handler->busDoorPos;
    busInsidePos = handler->insidePos;
    handler->ShowDoorBtn();
}

void BusStop::OnTriggerExit(Collider* other) {
    if (other->layer() != targetedLayerId || !bus_.Exit(other)) return;
    destination = nullptr;
    if (passengerHandler) passengerHandler->HideDoorBtn();
}

Vector3 BusStop::DropPoint(size_t i) const {
    std::vector<Transform*> points;
    for (const auto& t : passengerDropWalkPoints)
        if (t) points.push_back(t.get());
    if (points.empty()) return transform()->position();
    return points[i % points.size()]->position();
}

Routine BusStop::ProcessSourcePassengers() {
    auto waiting = passengers;
    for (auto& p : waiting)
        if (p) p->GetIntoBus(destination, busInsidePos, this, passengerHandler);
    while (!passengers.empty()) co_await WaitForNextFrame{};
}

Routine BusStop::ProcessDestinationPassengers(std::vector<Ref<Passengers>> desPassengers, Ref<Transform> busDoorPos,
                                              Ref<Transform> _busInsidePos) {
    for (size_t i = 0; i < desPassengers.size(); ++i) {
        if (auto* p = desPassengers[i].get()) {
            p->gameObject()->SetActive(true);
            p->GetOutFromBus(DropPoint(i), _busInsidePos, busDoorPos);
        }
        co_await WaitForSeconds(kAlightSeconds);
    }
}

void BusStop::ResetMission(const std::vector<Ref<Passengers>>& passengersList) {
    passengers = passengersList;
    for (size_t i = 0; i < passengers.size(); ++i) {
        auto* p = passengers[i].get();
        if (!p) continue;
        p->transform()->SetParent(nullptr);
        p->transform()->set_position(DropPoint(i));
        p->gameObject()->SetActive(true);
        p->EnableAgent(true);
    }
}

void BusStop::LoadSavedGame() {
    if (!passengerHandler && Hub()) passengerHandler = Hub()->passengerHandler;
    Ref<Transform> inside = passengerHandler ? passengerHandler->insidePos : Ref<Transform>();
    auto waiting = passengers;
    for (auto& p : waiting)
        if (p) p->GetIntoBusInstantly(inside, this, passengerHandler);
    passengers.clear();
}

void BusStop::SaveLoad() {
    auto* gc = Hub();
    if (!gc || !gc->passengerHandler) return;
    gc->passengerHandler->LoadSavedGame(this);
}

void BusStop::FastTravel() {
    auto* gc = Hub();
    if (!GlobalData::isInMission || !gc || !gc->passengerHandler) return;
    LoadSavedGame();
    gc->passengerHandler->SetInMission();
    ShowRoutes();
}

// ---------------------------------------------------------------- bus

void PassengerHandler::Start() {
    auto* gc = Hub();
    if (!gc) return;
    gc->passengerHandler = this;
    if (gc->busUiController) busDoorToggle = gc->busUiController->doorToggle;
    if (gc->gameUIController) engineBtn = gc->gameUIController->busStartBtn;
    if (busDoorToggle) {
        busDoorToggle->onValueChanged.RemoveListener(this, "BusDoorBtn");
        busDoorToggle->onValueChanged.AddListener(this, "BusDoorBtn", [this](bool on) { BusDoorBtn(on); });
    }
    if (!gc->OnPlayerBusSpawn.empty()) gc->OnPlayerBusSpawn.Invoke();
}

void PassengerHandler::ShowDoorBtn() {
    canUseDoorBtn = true;
    if (busDoorToggle) busDoorToggle->interactable = true;
}

void PassengerHandler::HideDoorBtn() {
    canUseDoorBtn = false;
    if (busDoorToggle) busDoorToggle->interactable = false;
}

void PassengerHandler::BusDoorBtn(bool isOpen) {
    if (!canUseDoorBtn || !currentBusStop || processingPassengers) return;
    if (isOpen) {
        bool source = currentBusStop->busStopType == BusStopType::Source;
        if (source) inMission_ = true;
        // The bus is locked and the door hidden before the passengers start: a stop with nobody
        // to board or alight ends its routine at once and hands the door back straight away.
        HideDoorBtn();
        if (playerBus) {
            playerBus->canControl = false;
            if (auto* rb = playerBus->Rigid()) rb->set_velocity(Vector3());
        }
        if (engineBtn) engineBtn->interactable = false;
        StartProcessing();
    } else {
        processingPassengers = false;
        if (playerBus) playerBus->canControl = true;
        if (engineBtn) engineBtn->interactable = true;
        if (inMission_) {
            if (auto* gc = Hub()) gc->hasPassenger = true;
            ShowRoutes();
            OnMissionStart.Invoke();
        }
    }
}

void PassengerHandler::StartProcessing() {
    processingPassengers = true;
    if (currentBusStop->busStopType == BusStopType::Source)
        StartCoroutine(GetIn());
    else
        StartCoroutine(GetOut());
}

Routine PassengerHandler::GetIn() {
    Ref<BusStop> stop = currentBusStop;
    co_await stop->ProcessSourcePassengers();
    ChangeProcessingStateToNotProcessing();
}

Routine PassengerHandler::GetOut() {
    Ref<BusStop> stop = currentBusStop;
    co_await stop->ProcessDestinationPassengers(allPassengers, busDoorPos, insidePos);
    ChangeProcessingStateToNotProcessing();
    allPassengers = {};
}

void PassengerHandler::ChangeProcessingStateToNotProcessing() {
    processingPassengers = false;
    auto* gc = Hub();
    bool destination = currentBusStop && currentBusStop->busStopType == BusStopType::Destination;
    if (destination && gc && gc->playerXPHandler && gc->gameUIController) {
        auto* xp = gc->playerXPHandler.get();
        if (inMission_) {
            int earned = xp->GetXP();
            auto [coins, bonus] = xp->GetEarnedMoney(true);
            gc->gameUIController->ShowMissionCompletePopup(earned, coins, bonus);
            inMission_ = false;
            if (gc->minimapManager) gc->minimapManager->StopShowingRoutes();
        } else {
            int earned = xp->GetXpForNoPassenger();
            auto [coins, bonus] = xp->GetEarnedMoney(false);
            gc->gameUIController->ShowMissionCompletePopup(earned, coins, bonus);
        }
    }
    ShowDoorBtn();
}

void PassengerHandler::QuitMission() {
    inMission_ = false;
    if (currentBusStop && currentBusStop->busStopType == BusStopType::Source) currentBusStop->ResetMission(allPassengers);
    allPassengers.clear();
}

void PassengerHandler::LoadSavedGame(BusStop* busStop) {
    auto* save = GameSaveLoad::self.get();
    inMission_ = save && save->LoadedData && save->LoadedData->inPassengerMission;
    if (inMission_ && busStop) busStop->LoadSavedGame();
    ShowRoutes();
}

}  // namespace game
