#pragma once
// What the minimap panel shows: the picture of one minimap camera and, on it, the highlighted
// items and the route line. A window front end draws from this state; headless it is read.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class RenderTexture;
class RawImage;
}

namespace minimap {

class MinimapCamera;
class MinimapItem;

class MinimapRenderer : public engine::MonoBehaviour {
public:
    engine::Ref<MinimapCamera> minimapCamera;
    // The HUD picture that shows the camera's render texture, kept pointing at it.
    engine::Ref<engine::RawImage> view;

    // Each item once; items whose object is gone drop out.
    void AddHighlightItem(MinimapItem* item);
    void RemoveHighlightItem(MinimapItem* item);
    std::vector<MinimapItem*> highlightedItems() const;

    // The picture shown: the camera's render texture; none without a camera.
    std::shared_ptr<engine::RenderTexture> texture() const;

    void LateUpdate() override;

private:
    std::vector<engine::Ref<MinimapItem>> items_;
};

}  // namespace minimap
