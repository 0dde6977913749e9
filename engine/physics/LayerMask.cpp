#include "engine/physics/LayerMask.h"

#include <stdexcept>

#include "engine/physics/PhysicsWorld.h"

namespace engine {

int LayerMask::NameToLayer(const std::string& layerName) {
    if (layerName.empty()) return -1;
    const auto& names = PhysicsWorld::Settings().layerNames;
    for (int i = 0; i < kLayerCount; ++i)
        if (names[i] == layerName) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    return PhysicsWorld::Settings().layerNames[layer];
}

int LayerMask::GetMask(std::initializer_list<std::string> layerNames) {
    unsigned mask = 0;
    for (const auto& n : layerNames)
        if (int layer = NameToLayer(n); layer >= 0) mask |= 1u << layer;
    return static_cast<int>(mask);
}

void LayerMask::SetLayerName(int layer, const std::string& layerName) {
    if (layer < 0 || layer >= kLayerCount)
        throw std::invalid_argument("layer " + std::to_string(layer) + " is outside 0..31");
    PhysicsWorld::Hook();
    PhysicsWorld::Settings().layerNames[layer] = layerName;
}

}  // namespace engine

namespace engine {

void LayerMask::SetProjectLayerName(int layer, const std::string& layerName) {
    PhysicsWorld::Hook();
    PhysicsSettings::SetProjectLayerName(layer, layerName);
}

}  // namespace engine
