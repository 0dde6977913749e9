#include "game/driving/FerryGhat.h"

#include "game/driving/FerryManager.h"
#include "game/driving/InfoView.h"

namespace game {

void FerryGhat::CheckFerryAvailbility() {
    Invoke("DelayCall", kMessageDelaySeconds, [this] { DelayCall(); });
    CallFerry();
}

void FerryGhat::CallFerry() {
    if (manager) manager->UpdatePointMove(pointA.get(), pointB.get());
}

void FerryGhat::DelayCall() {
    if (InfoView::instance) InfoView::instance->ShowInfo("Ferry is coming, Please wait.", InfoType::Normal, true, 5);
}

}  // namespace game
