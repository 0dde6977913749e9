#include "game/driving/MapScanerHelperQIRO.h"

namespace game {

using namespace engine;

void MapScanerHelperQIRO::UpdateScanners() {
    for (auto& s : scanners)
        if (s) {
            s->scanArea = scanArea;
            s->resolution = resolution;
        }
    Debug::Log("Scanners updated");
}

void MapScanerHelperQIRO::Scan() {
    for (auto& s : scanners)
        if (s) s->Scan();
    Debug::Log("Scan Complete");
}

}  // namespace game
