#include "packages/minimap/MinimapRenderer.h"

#include <algorithm>

#include "engine/media/RenderTexture.h"
#include "engine/ui/RawImage.h"
#include "packages/minimap/MinimapCamera.h"
#include "packages/minimap/MinimapItem.h"

namespace minimap {

void MinimapRenderer::AddHighlightItem(MinimapItem* item) {
    if (!item) return;
    std::erase_if(items_, [](const engine::Ref<MinimapItem>& r) { return !r.get(); });
    for (const auto& r : items_)
        if (r.get() == item) return;
    items_.push_back(item);
}

void MinimapRenderer::RemoveHighlightItem(MinimapItem* item) {
    std::erase_if(items_, [item](const engine::Ref<MinimapItem>& r) { return !r.get() || r.get() == item; });
}

std::vector<MinimapItem*> MinimapRenderer::highlightedItems() const {
    std::vector<MinimapItem*> out;
    for (const auto& r : items_)
        if (MinimapItem* i = r.get()) out.push_back(i);
    return out;
}

std::shared_ptr<engine::RenderTexture> MinimapRenderer::texture() const {
    MinimapCamera* cam = minimapCamera.get();
    return cam ? cam->targetTexture() : nullptr;
}

void MinimapRenderer::LateUpdate() {
    if (engine::RawImage* v = view.get()) v->texture = texture();
}

}  // namespace minimap
