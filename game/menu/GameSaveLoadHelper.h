#pragma once
// The menu's saved-ride buttons: the check that offers the continue popup, continue and cancel.
#include "engine/Engine.h"
#include "engine/ui/Button.h"

namespace game {

class GameSaveLoadHelper : public engine::MonoBehaviour {
public:
    engine::Ref<engine::GameObject> continueGamePopup;
    engine::Ref<engine::Button> savedGameDataCheckBtn, gameContinueBtn, cancelBtn;

    // Each button gets one listener in code (actions bound in the scene stay).
    void Start() override;
    void OnDestroy() override;
};

}  // namespace game
