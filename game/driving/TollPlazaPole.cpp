#include "game/driving/TollPlazaPole.h"

#include "packages/tween/Tweens.h"

namespace game {

void TollPlazaPole::Start() { OpenPole(); }

void TollPlazaPole::OpenPole() {
    open_ = true;
    TurnTo(kOpen);
}

void TollPlazaPole::ClosePole() {
    open_ = false;
    TurnTo(kClosed);
}

void TollPlazaPole::TurnTo(engine::Vector3 euler) {
    if (poleTween) poleTween->Kill();
    poleTween = tween::Tweens::LocalRotate(transform(), euler, duration, tween::RotateMode::Fast);
}

}  // namespace game
