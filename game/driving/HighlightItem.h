#pragma once
// A minimap item highlighted for as long as it exists.
#include "engine/Engine.h"
#include "packages/minimap/MinimapItem.h"

namespace game {

class HighlightItem : public engine::MonoBehaviour {
public:
    engine::Ref<minimap::MinimapItem> item;

    void Start() override;
    void OnDestroy() override;
};

}  // namespace game
