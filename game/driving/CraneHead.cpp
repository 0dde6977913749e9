#include "game/driving/CraneHead.h"

#include "engine/physics/Collider.h"
#include "game/driving/CraneRapairingSystem.h"
#include "game/driving/GameController.h"
#include "game/driving/GameUIController.h"

namespace game {

using namespace engine;

namespace {

bool IsBusBody(const Collider* c) { return c && c->transform() && c->gameObject()->tag == CraneHead::kBusBodyTag; }

}  // namespace

void CraneHead::Start() {
    if (!craneRapairingSystem) craneRapairingSystem = gameObject()->GetComponentInParent<CraneRapairingSystem>();
}

void CraneHead::OnTriggerEnter(Collider* other) {
    if (!IsBusBody(other) || !bus_.Enter(other)) return;
    collidedWithBus = !collidedWithBus;
    SetAttachable(true);
}

void CraneHead::OnTriggerExit(Collider* other) {
    if (!IsBusBody(other) || !bus_.Exit(other)) return;
    collidedWithBus = !collidedWithBus;
    SetAttachable(false);
}

void CraneHead::SetAttachable(bool on) {
    auto* gc = GameController::instance.get();
    auto* ui = gc ? gc->gameUIController.get() : nullptr;
    if (ui && ui->attachToBusBtn) ui->attachToBusBtn->interactable = on;
}

}  // namespace game
