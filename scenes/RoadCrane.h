#pragma once
// The crane repair's part of a route scene: the crane itself (parked out of sight), its popup
// and the panel of joysticks and buttons that work it, opened from the services panel's crane
// button (built before it).
namespace engine {
class GameObject;
}
namespace game {
class GameController;
class GameUIController;
}

namespace scenes {

void BuildCrane(engine::GameObject* hub, game::GameController* gc, game::GameUIController* ui);

}  // namespace scenes
