#pragma once
// A scroll view over a content rect. Positions are normalised: vertical 1 is the top, 0 the
// bottom; horizontal 0 is the left edge, 1 the right.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class RectTransform;

class ScrollRect : public Behaviour {
public:
    Ref<RectTransform> content;
    bool horizontal = true;
    bool vertical = true;
    UIEvent<Vector2> onValueChanged;  // the normalised position, when it changes

    Vector2 normalizedPosition() const { return position_; }
    void set_normalizedPosition(Vector2 p);  // each axis kept within 0..1
    float horizontalNormalizedPosition() const { return position_.x; }
    void set_horizontalNormalizedPosition(float x) { set_normalizedPosition({x, position_.y}); }
    float verticalNormalizedPosition() const { return position_.y; }
    void set_verticalNormalizedPosition(float y) { set_normalizedPosition({position_.x, y}); }

    // The player drags the content by `screenDelta` pixels: the position follows along each
    // scrolling axis where the content is larger than the view.
    void Drag(Vector2 screenDelta);
    // Places the content for the position: at vertical 1 its top edge meets the view's top, at 0
    // its bottom edge meets the view's bottom (and the same with left and right).
    void PlaceContent();

private:
    Vector2 position_{0.f, 1.f};
};

}  // namespace engine
