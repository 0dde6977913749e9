#pragma once
// Panel moves of the sign-in screens. The first three switch their target on before the move
// and run the command, when given, once it has ended.
#include <functional>

#include "engine/core/GameObject.h"

namespace game {

class UIExtension {
public:
    using Command = std::function<void()>;

    static void DoFadeGroup(engine::GameObject* target, float fadeValue, Command command = {});
    static void DoHorizontalTransition(engine::GameObject* target, float value, Command command = {}, float speed = 0.3f);
    static void DoVerticalTransition(engine::GameObject* target, float value, Command command = {}, float speed = 0.3f);
    static void DoActiveDeactivateTransitionX(engine::GameObject* panelToActivate, engine::GameObject* panelToDeactivate,
                                              float activatePanelPos, float deactivatePanelPos, float speed);
    static void DoActiveDeactivateTransitionY(engine::GameObject* panelToActivate, engine::GameObject* panelToDeactivate,
                                              float activatePanelPos, float deactivatePanelPos, float speed);
};

}  // namespace game
