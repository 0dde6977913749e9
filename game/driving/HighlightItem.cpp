#include "game/driving/HighlightItem.h"

#include "game/driving/GameController.h"
#include "game/driving/MinimapManager.h"

namespace game {

namespace {

minimap::MinimapRenderer* Renderer() {
    auto* gc = GameController::instance.get();
    return gc && gc->minimapManager ? gc->minimapManager->minimapRenderer.get() : nullptr;
}

}  // namespace

void HighlightItem::Start() {
    if (auto* r = Renderer()) r->AddHighlightItem(item.get());
}

void HighlightItem::OnDestroy() {
    if (auto* r = Renderer()) r->RemoveHighlightItem(item.get());
}

}  // namespace game
