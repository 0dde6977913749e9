#include "game/driving/CustomizeBtnContainer.h"

#include "engine/core/NumberFormat.h"
#include "packages/vehicle/SteeringWheel.h"
#include "packages/vehicle/VehicleManager.h"

namespace game {

using namespace engine;

void CustomizeBtnContainer::OnEnable() {
    UpdatePositions();
    const auto mode = vehicle::VehicleManager::mobileController;
    if (steeringWheel) steeringWheel->SetActive(mode == vehicle::MobileController::SteeringWheel);
    const bool arrows = mode == vehicle::MobileController::TouchScreen;
    if (leftArrow) leftArrow->SetActive(arrows);
    if (rightArrow) rightArrow->SetActive(arrows);
    if (steeringWheelImage && SO) {
        const auto* item = SO->Find(PlayerPrefs::GetString("steering"));
        if (item && item->itemSprite) steeringWheelImage->sprite = item->itemSprite;
    }
}

void CustomizeBtnContainer::UpdatePositions() {
    std::vector<Vector2> stored;
    switch (ButtonLayoutFile::Load(stored)) {
        case ButtonLayoutFile::Read::Missing:
            return;
        case ButtonLayoutFile::Read::Damaged:
            Debug::LogWarning("button layout file damaged; keeping the default layout");
            return;
        case ButtonLayoutFile::Read::Ok:
            break;
    }
    buttonPosList = stored;
    if (buttonPosList.size() != buttons.size()) {
        Debug::Log("Need to update save data, or button position won't update. ");
        Debug::Log(NumberFormat::Composite("savedDataButtons-{0}, referenceButtons-{1}", static_cast<int>(buttonPosList.size()),
                                           static_cast<int>(buttons.size())));
        return;
    }
    // A position that would put a control off its canvas leaves the whole layout as it is.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (!buttons[i] || !ButtonLayoutFile::Fits(buttons[i].get(), buttonPosList[i])) {
            Debug::LogWarning("stored button position " + std::to_string(i) + " is off the canvas; keeping the default layout");
            return;
        }
    for (size_t i = 0; i < buttons.size(); ++i) buttons[i]->set_anchoredPosition(buttonPosList[i]);
    if (steeringWheelController) steeringWheelController->Init();
    Debug::Log("Button position updated");
}

}  // namespace game
