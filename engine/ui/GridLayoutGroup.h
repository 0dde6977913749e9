#pragma once
// Lays the active children of a UI object out in rows of `columns` cells, left to right and then
// down from the top, the cells sharing the object's width: a list of buttons too long for one
// column stands in two. The grid owns its children's anchors, places and sizes.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class GridLayoutGroup : public MonoBehaviour {
public:
    int columns = 2;
    float cellHeight = 40.f;
    Vector2 spacing{8.f, 8.f};
    float padding = 0.f;  // around the cells on every side

    // Places the children now; also done every frame after Update.
    void Arrange();
    void LateUpdate() override { Arrange(); }
};

}  // namespace engine
