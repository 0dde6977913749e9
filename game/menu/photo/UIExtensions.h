#pragma once
// Press and release actions on a button, for controls that act while they are held.
#include <functional>

#include "engine/ui/Button.h"

namespace game {

class UIExtensions {
public:
    static void onPointerDown(engine::Button* button, std::function<void()> action);
    static void onPointerUp(engine::Button* button, std::function<void()> action);
};

}  // namespace game
