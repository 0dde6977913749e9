#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasLayout.h"

namespace engine {

// A screen size set by game code re-flows every canvas, headless as in the window.
Canvas::Canvas() { CanvasLayout::WatchScreen(); }

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (t->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() {
    // Each canvas met on the way up replaces the last, so the outermost wins.
    Canvas* top = this;
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<Canvas>()) top = c;
    return top;
}

}  // namespace engine
