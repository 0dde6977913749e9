#pragma once
// The bus a player sees, from a catalogue bus's measures: the painted shell with its window band
// (material slots paint, glass, rear glass, as the bus's look expects), the door leaves and the
// bumpers under the shell, and the wheels (the lamps and the wiper are the weather's). The driven bus, the garage's preview and the menu's show
// bus all dress themselves here, so they look alike.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/media/Mesh.h"

namespace engine {
class GameObject;
class Material;
}

namespace game {
struct Bus;
class BusBodyLook;
}

namespace scenes {

struct BusShape {
    engine::Vector3 size{2.5f, 3.f, 11.5f};  // the body's box: width, height, length
    engine::Vector3 center{0, 1.3f, 0};
    float wheelRadius = 0.5f;
    float wheelWidth = 0.36f;
    // The doors on the kerb side (+x), by their middles along the body, and their width.
    float frontDoorZ = 4.5f, sideDoorZ = 0.f, doorWidth = 1.1f;
    std::vector<engine::Vector3> wheels{{-1.1f, 0, 3.4f}, {1.1f, 0, 3.4f}, {-1.1f, 0, -3.4f}, {1.1f, 0, -3.4f}};
};

// The catalogue bus's own body on the wheels every bus stands on (where the physics body has them).
BusShape ShapeOf(const game::Bus& bus);

// The shell's faces: slot 0 the paint (its texture's u along the body, v up it), slot 1 the side
// windows and windscreen, slot 2 the rear window. Made once per bus and shape.
std::shared_ptr<const engine::Mesh> ShellMesh(const std::string& busID, const BusShape& shape);
// A wheel lying along x: slot 0 the tyre (and the dark spoke across the hub), slot 1 the hub.
std::shared_ptr<const engine::Mesh> WheelMesh(float radius, float width);

// Adds the door leaves and the bumpers under `shell` and fills `look`'s doors.
void AddBusFittings(engine::GameObject* shell, const BusShape& shape, game::BusBodyLook* look);
// Gives a wheel object its mesh and the tyre and hub materials.
void DressWheel(engine::GameObject* wheel, const BusShape& shape);

}  // namespace scenes
