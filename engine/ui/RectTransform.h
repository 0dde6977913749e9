#pragma once
// The layout rectangle of a UI object, kept beside its Transform. The Transform's local position
// stays the one source of truth: the anchored position is read and written through it, so moves
// of either kind agree.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/media/Rect.h"

namespace engine {

class RectTransform : public Component {
public:
    Vector2 anchoredPosition() const;
    void set_anchoredPosition(Vector2 v);
    Vector2 sizeDelta() const { return sizeDelta_; }
    void set_sizeDelta(Vector2 v);
    Vector2 anchorMin() const { return anchorMin_; }
    void set_anchorMin(Vector2 v);
    Vector2 anchorMax() const { return anchorMax_; }
    void set_anchorMax(Vector2 v);
    Vector2 pivot() const { return pivot_; }
    void set_pivot(Vector2 v);
    // Edges relative to the anchors: lower-left and upper-right corner.
    Vector2 offsetMin() const;
    void set_offsetMin(Vector2 v);
    Vector2 offsetMax() const;
    void set_offsetMax(Vector2 v);
    // Anchors at the parent's corners, no offsets: the rect covers its parent exactly.
    void FillParent();

    // In local space around the pivot. A root canvas spans the screen; stretched anchors take
    // their share of the parent's rect.
    Rect rect() const;
    float width() const { return rect().width; }
    float height() const { return rect().height; }

    RectTransform* parentRect() const;

private:
    Vector2 AnchorReference() const;
    // Changes layout values while every rect below keeps its anchored position, as the editor does.
    template <class F> void Relayout(F&& change);

    Vector2 sizeDelta_{100, 100};
    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
};

}  // namespace engine
