#include "game/driving/OtherEventTrigger.h"

#include "engine/physics/Collider.h"
#include "game/driving/GameController.h"
#include "game/driving/GameUIController.h"
#include "game/driving/InfoView.h"
#include "game/menu/OtherEventManager.h"
#include "game/player/GlobalData.h"

namespace game {

using namespace engine;

void OtherEventTrigger::Awake() {
    if (GlobalData::GAME_MODE_TYPE != GameMode::Other) {
        gameObject()->SetActive(false);
        return;
    }
    if (fx) fx->SetActive(terminalID == GlobalData::SELECTED_ROUTE_ID);
}

void OtherEventTrigger::OnTriggerEnter(Collider* other) {
    if (other->layer() != kPlayerLayer || !bus_.Enter(other)) return;
    if (terminalID != GlobalData::SELECTED_ROUTE_ID) return;
    if (OtherEventManager::self) OtherEventManager::self->IncreaseRewardCount();
    if (GameController::instance && GameController::instance->gameUIController)
        GameController::instance->gameUIController->ShowSeasonalEventPopup(true);
}

void OtherEventTrigger::OnTriggerExit(Collider* other) {
    if (other->layer() != kPlayerLayer || !bus_.Exit(other)) return;
    if (terminalID != GlobalData::SELECTED_TERMINAL_ID) return;
    if (InfoView::instance) InfoView::instance->ShowInfo("Goto " + GlobalData::SELECTED_ROUTE_NAME, InfoType::Normal, true, 5.f);
}

}  // namespace game
