#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void GridLayoutGroup::Arrange() {
    auto* self = GetComponent<RectTransform>();
    if (!self) return;
    const int n = std::max(1, columns);
    const float width =
        std::max(0.f, (self->rect().width - 2 * padding - spacing.x * static_cast<float>(n - 1)) / static_cast<float>(n));
    const Vector2 corner{0.f, 1.f};
    int placed = 0;
    for (Transform* t : transform()->children()) {
        auto* rt = t->gameObject()->GetComponent<RectTransform>();
        if (!rt || !t->gameObject()->activeSelf()) continue;
        const int row = placed / n, col = placed % n;
        ++placed;
        if (rt->anchorMin() != corner) rt->set_anchorMin(corner);
        if (rt->anchorMax() != corner) rt->set_anchorMax(corner);
        if (rt->pivot() != corner) rt->set_pivot(corner);
        const Vector2 size{width, cellHeight};
        if (rt->sizeDelta() != size) rt->set_sizeDelta(size);
        const Vector2 at{padding + static_cast<float>(col) * (width + spacing.x),
                         -(padding + static_cast<float>(row) * (cellHeight + spacing.y))};
        if (rt->anchoredPosition() != at) rt->set_anchoredPosition(at);
    }
}

}  // namespace engine
