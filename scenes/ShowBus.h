#pragma once
// The menu's show bus in a window: the bus model on a small stage of its own, seen by a camera
// that paints it into a picture filling the menu's stage panel.
namespace engine {
class GameObject;
}

namespace game {
struct Bus;
}

namespace scenes {

// Builds the stage under `root` (the show model's object on the menu's stage panel).
void AddShowBusPicture(engine::GameObject& root, const game::Bus& bus);

}  // namespace scenes
