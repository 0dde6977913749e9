#pragma once
// Scans the ground of an area into a small picture for the minimap's background: one cell per
// `resolution` metres over `scanArea` around the scanner, lit where a ray from above meets solid
// ground (roads, pavements) and dark where it meets nothing.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace minimap {

class MapScanner : public engine::MonoBehaviour {
public:
    engine::Vector2 scanArea{200, 200};  // metres along X and Z
    float resolution = 2.f;              // metres per cell
    int layerMask = ~0;
    float scanHeight = 200.f;            // rays start this far above the scanner

    void Scan();
    bool scanned() const { return scanned_; }
    int width() const { return width_; }
    int depth() const { return depth_; }
    // Row by row from the area's lower X and Z corner: 255 ground, 0 nothing.
    const std::vector<std::uint8_t>& cells() const { return cells_; }

private:
    bool scanned_ = false;
    int width_ = 0, depth_ = 0;
    std::vector<std::uint8_t> cells_;
};

}  // namespace minimap
