#include "engine/physics/PhysicsSettings.h"

#include <stdexcept>

namespace engine {

namespace {
std::array<std::string, 32>& ProjectLayers() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        n[0] = "Default";
        n[2] = "Ignore Raycast";
        n[5] = "UI";
        return n;
    }();
    return names;
}
}  // namespace

PhysicsSettings PhysicsSettings::Defaults() {
    PhysicsSettings s;
    s.layerNames = ProjectLayers();
    return s;
}

PhysicsSettings& PhysicsSettings::Current() {
    static PhysicsSettings settings = Defaults();
    return settings;
}

void PhysicsSettings::SetProjectLayerName(int layer, const std::string& name) {
    if (layer < 0 || layer >= 32) throw std::invalid_argument("layer " + std::to_string(layer) + " is outside 0..31");
    ProjectLayers()[static_cast<size_t>(layer)] = name;
    Current().layerNames[static_cast<size_t>(layer)] = name;
}

}  // namespace engine
