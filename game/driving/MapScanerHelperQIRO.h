#pragma once
// An authoring aid for the minimap's area scanners: one resolution and area for all of them, and
// one press to scan them all. The scene author runs it; play never does.
#include <vector>

#include "engine/Engine.h"
#include "packages/minimap/MapScanner.h"

namespace game {

class MapScanerHelperQIRO : public engine::MonoBehaviour {
public:
    std::vector<engine::Ref<minimap::MapScanner>> scanners;
    float resolution = 2.f;
    engine::Vector2 scanArea{200, 200};

    void UpdateScanners();
    void Scan();
};

}  // namespace game
