#pragma once
// Physics layer names and masks. Layers 0 "Default", 2 "Ignore Raycast" and 5 "UI" are built in;
// the game names its own at start with SetProjectLayerName.
#include <initializer_list>
#include <string>

namespace engine {

class LayerMask {
public:
    static constexpr int kLayerCount = 32;

    int value = 0;

    LayerMask() = default;
    LayerMask(int mask) : value(mask) {}
    operator int() const { return value; }

    // -1 for a name no layer has.
    static int NameToLayer(const std::string& layerName);
    // Empty for an unnamed or out-of-range layer.
    static std::string LayerToName(int layer);
    // Names no layer has add nothing.
    static int GetMask(std::initializer_list<std::string> layerNames);
    template <class... Names>
    static int GetMask(const Names&... layerNames) {
        return GetMask({std::string(layerNames)...});
    }
    // An empty name clears the layer's name; a layer outside 0..31 throws std::invalid_argument.
    static void SetLayerName(int layer, const std::string& layerName);
    // Names the layer for the whole run: MainLoop::Reset() keeps it, as it keeps settings.
    static void SetProjectLayerName(int layer, const std::string& layerName);
};

}  // namespace engine
