#include "game/driving/InfoView.h"

#include "game/driving/GameController.h"

namespace game {

using namespace engine;

void InfoView::Awake() {
    if (instance && instance.get() != this) {
        Object::Destroy(this);
        return;
    }
    instance = this;
}

void InfoView::SetBar(bool on, float width) {
    if (backgroundRT) {
        Vector2 size = backgroundRT->sizeDelta();
        backgroundRT->set_sizeDelta(Vector2(width, size.y));
    }
    if (infoText && infoText->transform()->parent()) infoText->transform()->parent()->gameObject()->SetActive(on);
}

void InfoView::FuelIndicators(bool low, bool empty) {
    if (lowFuelUI) lowFuelUI->SetActive(low);
    if (lowFuelBlink) lowFuelBlink->SetActive(low);
    if (emptyFuelUI) emptyFuelUI->SetActive(empty);
    if (emptyFuelBlink) emptyFuelBlink->SetActive(empty);
}

void InfoView::ShowInfo(const std::string& infoMsg, InfoType infoType, bool autoHide, float hideDelay) {
    if (auto* gc = GameController::instance.get(); gc && gc->insideTerminal) return;
    if (infoText) {
        infoText->color = infoType == InfoType::Error     ? errorColor
                          : infoType == InfoType::Warning ? warningColor
                                                          : Color::white();
        infoText->text = infoMsg;
    }
    SetBar(true, (infoText ? infoText->preferredWidth() : 0.f) + 50.f);
    if (infoMsg.empty() && autoHide) {
        SetBar(false, 0.f);
        FuelIndicators(false, false);
        return;
    }
    CancelInvoke("DelayCall");
    Invoke("DelayCall", hideDelay, [this] { DelayCall(); });
}

void InfoView::DelayCall() {
    SetBar(false, 0.f);
    FuelIndicators(false, false);
}

void InfoView::ShowLowFuel() { FuelIndicators(true, false); }
void InfoView::ShowEmptyFuel() { FuelIndicators(false, true); }

}  // namespace game
