#pragma once
// The tutorial's control chooser: touch buttons, tilt or the on-screen steering wheel; the choice
// drives the vehicle package's controls and is kept in the preference "_ctrl".
#include <memory>

#include "engine/Engine.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace game {

class ControlType : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Button> nextBtn;
    std::shared_ptr<engine::Sprite> selectedTypeSprite, defaultSprite;
    int lastSelected = -1;

    void Start() override;
    void ButtonChooseType(int _index);
    void ChangeSprite(int i);
    void SetTypeOfControl(int i);

private:
    engine::Image* TypeButtonImage(int i) const;
};

}  // namespace game
