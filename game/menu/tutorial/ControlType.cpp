#include "game/menu/tutorial/ControlType.h"

#include "engine/ui/Image.h"
#include "game/menu/tutorial/ControllerTutorial.h"
#include "packages/vehicle/VehicleManager.h"

namespace game {

using namespace engine;

void ControlType::Start() { ButtonChooseType(0); }

void ControlType::ButtonChooseType(int _index) {
    ChangeSprite(_index);
    if (nextBtn) nextBtn->interactable = true;
}

Image* ControlType::TypeButtonImage(int i) const {
    const auto& rows = transform()->children();
    if (rows.empty()) return nullptr;
    const auto& buttons = rows.front()->children();
    if (i < 0 || i >= static_cast<int>(buttons.size())) return nullptr;
    return buttons[static_cast<size_t>(i)]->gameObject()->GetComponent<Image>();
}

void ControlType::ChangeSprite(int i) {
    if (i == lastSelected) return;
    if (Image* img = TypeButtonImage(i)) img->sprite = selectedTypeSprite;
    if (Image* prev = TypeButtonImage(lastSelected)) prev->sprite = defaultSprite;
    lastSelected = i;
    SetTypeOfControl(i);
}

void ControlType::SetTypeOfControl(int i) {
    if (i >= 0 && i <= 2) {
        if (auto* hub = ControllerTutorial::self.get()) hub->typeOfControl = static_cast<TypeOfControl>(i);
        vehicle::VehicleManager::SetMobileController(i);
    }
    PlayerPrefs::SetInt("_ctrl", i);
}

}  // namespace game
