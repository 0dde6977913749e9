#pragma once
// On the driving-control canvas: puts the controls where the player's stored layout has them each
// time the canvas is shown, shows the steering wheel or the arrows for the control type, and
// wears the steering wheel chosen in the garage.
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/driving/ButtonLayoutFile.h"
#include "game/player/catalog/GarageSO.h"

namespace vehicle {
class SteeringWheel;
}

namespace game {

class CustomizeBtnContainer : public engine::MonoBehaviour {
public:
    using JsonDataClass = ButtonLayoutData;

    engine::Ref<vehicle::SteeringWheel> steeringWheelController;
    engine::Ref<engine::Image> steeringWheelImage;
    std::shared_ptr<GarageSOSteering> SO;
    std::vector<engine::Ref<engine::RectTransform>> buttons;
    engine::Ref<engine::GameObject> steeringWheel, leftArrow, rightArrow;
    std::vector<engine::Vector2> buttonPosList;

    void OnEnable() override;
    void UpdatePositions();
};

}  // namespace game
