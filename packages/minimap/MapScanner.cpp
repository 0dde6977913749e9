#include "packages/minimap/MapScanner.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"

namespace minimap {

void MapScanner::Scan() {
    float cell = resolution > 0.01f ? resolution : 0.01f;
    width_ = std::max(1, static_cast<int>(std::ceil(scanArea.x / cell)));
    depth_ = std::max(1, static_cast<int>(std::ceil(scanArea.y / cell)));
    cells_.assign(static_cast<size_t>(width_) * depth_, 0);
    engine::Vector3 c = transform()->position();
    float x0 = c.x - scanArea.x * 0.5f, z0 = c.z - scanArea.y * 0.5f;
    for (int j = 0; j < depth_; ++j)
        for (int i = 0; i < width_; ++i) {
            engine::Vector3 from{x0 + (i + 0.5f) * cell, c.y + scanHeight, z0 + (j + 0.5f) * cell};
            bool hit = engine::Physics::Raycast(from, {0, -1, 0}, scanHeight * 2.f, layerMask,
                                                engine::QueryTriggerInteraction::Ignore);
            cells_[static_cast<size_t>(j) * width_ + i] = hit ? 255 : 0;
        }
    scanned_ = true;
}

}  // namespace minimap
