#include "game/driving/PlayerHint.h"

#include "engine/physics/Collider.h"
#include "game/driving/GameController.h"
#include "game/driving/GameUIController.h"
#include "game/driving/PassengerHandler.h"
#include "game/player/GlobalData.h"
#include "game/shared/Waiter.h"

namespace game {

using namespace engine;

namespace {

const char* TypeName(BusStopType t) {
    switch (t) {
        case BusStopType::Source: return "Source";
        case BusStopType::Destination: return "Destination";
        case BusStopType::BreakPoint: return "BreakPoint";
    }
    return "";
}

}  // namespace

bool PlayerHint::Career() const { return GlobalData::GAME_MODE_TYPE == GameMode::Career; }

void PlayerHint::UpdateHintText(const std::string& msg) {
    if (!hintText) return;
    Transform* box = hintText->transform()->parent();
    GameObject* shown = box ? box->gameObject() : hintText->gameObject();
    if (msg.empty()) {
        shown->SetActive(false);
        return;
    }
    shown->SetActive(true);
    hintText->text = msg;
}

void PlayerHint::ShowAgain() {
    if (!hintText) return;
    Transform* box = hintText->transform()->parent();
    (box ? box->gameObject() : hintText->gameObject())->SetActive(true);
}

void PlayerHint::Start() {
    if (auto* gc = GameController::instance.get(); gc && gc->gameUIController) {
        hintText = gc->gameUIController->infoText;
        busStartbtn = gc->gameUIController->busStartBtn;
    }
    GameMode mode = GlobalData::GAME_MODE_TYPE;
    if (mode == GameMode::Other) {
        UpdateHintText("Goto " + GlobalData::SELECTED_ROUTE_NAME);
        return;
    }
    if (mode != GameMode::Career) {
        UpdateHintText("");
        return;
    }
    Waiter::Wait(2.f, [this] { AfterStart(); }, this);
}

void PlayerHint::AfterStart() {
    auto* gc = GameController::instance.get();
    if (!gc || !gc->insideTerminal) return;
    if (busStop && busStop->busStopType == BusStopType::Source) {
        UpdateHintText("Start bus engine");
        if (busStartbtn) {
            busStartbtn->onClick.RemoveAllListeners();
            Ref<PlayerHint> self(this);
            busStartbtn->onClick.AddListener(this, "GotoPickupPoint", [self] {
                if (!self) return;
                self->UpdateHintText("Goto pickup point");
                if (self->busStartbtn) self->busStartbtn->onClick.RemoveListener(self.get(), "GotoPickupPoint");
            });
        }
    } else {
        UpdateHintText("");
        Debug::Log(std::string("bus stop type-") + TypeName(busStop ? busStop->busStopType : BusStopType::BreakPoint));
    }
}

void PlayerHint::OnTriggerEnter(Collider* other) {
    if (!Career() || !busStop || other->layer() != busStop->targetedLayerId || !bus_.Enter(other)) return;
    if (busStop->busStopType == BusStopType::Destination) {
        UpdateHintText("Open door for passengers' to get out");
    } else if (busStop->busStopType == BusStopType::Source) {
        UpdateHintText("Open door for passengers' to get in");
        if (!watching_) StartCoroutine(WatchMissionStart());
    }
}

void PlayerHint::OnTriggerExit(Collider* other) {
    if (!Career() || !busStop || other->layer() != busStop->targetedLayerId || !bus_.Exit(other)) return;
    if (busStop->busStopType == BusStopType::Destination) {
        UpdateHintText("");
    } else if (busStop->busStopType == BusStopType::Source) {
        auto* gc = GameController::instance.get();
        if (!gc || !gc->hasPassenger) UpdateHintText("Goto pickup point");
        watching_ = false;
    }
}

Routine PlayerHint::WatchMissionStart() {
    watching_ = true;
    while (watching_) {
        auto* gc = GameController::instance.get();
        if (gc && gc->passengerHandler && gc->passengerHandler->InMission()) {
            UpdateHintText("");
            hintShowingComplete = true;
            watching_ = false;
            set_enabled(false);
            co_return;
        }
        co_await WaitForFixedUpdate{};
    }
}

}  // namespace game
