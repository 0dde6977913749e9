#pragma once
// Small null-safe reaches into the route scene's HUD, shared by the road services, the crane and
// the bus's voice switch: every one of them may run before the hub or a popup exists.
#include <functional>
#include <string>
#include <utility>

#include "game/driving/GameController.h"
#include "game/driving/GameUIController.h"

namespace game::hud {

// The scene's popups and panels, or none outside a route scene.
inline GameUIController* Ui() {
    auto* gc = GameController::instance.get();
    return gc ? gc->gameUIController.get() : nullptr;
}

inline void SetText(const engine::Ref<engine::Text>& t, const std::string& s) {
    if (t) t->text = s;
}

inline void Show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

// One offer at a time: the button's earlier code listeners go, the scene's own bindings stay.
inline void Bind(const engine::Ref<engine::Button>& b, const engine::Object* owner, const std::string& method,
                 std::function<void()> fn) {
    if (!b) return;
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener(owner, method, std::move(fn));
}

}  // namespace game::hud
