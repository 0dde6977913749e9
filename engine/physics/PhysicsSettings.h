#pragma once
// Layer names and which layer pairs collide. The live settings go back to the project's at
// MainLoop::Reset(); the project's are the built-in layers plus those the game names at start.
#include <array>
#include <cstdint>
#include <string>

namespace engine {

struct PhysicsSettings {
    std::array<std::string, 32> layerNames;
    std::array<std::uint32_t, 32> ignoreMasks{};  // bit b of entry a: layers a and b do not collide

    // 0 "Default", 2 "Ignore Raycast", 5 "UI" and the project's layers; every pair collides.
    static PhysicsSettings Defaults();
    static PhysicsSettings& Current();
    // Names a layer in the project's settings and the live ones.
    static void SetProjectLayerName(int layer, const std::string& name);
};

}  // namespace engine
