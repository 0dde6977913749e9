#pragma once
// Stacks the active children of a UI object in a column or a row, as a screen made in an editor
// with layout groups does, so screens built in code need no hand-placed coordinates. The group
// owns its children's position along its axis and their anchors; the other coordinate stays the
// child's own, so a panel can still slide sideways in a column (or up and down in a row).
// Children keep their own sizes; a group that fits its content takes the size its children need.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class RectTransform;

// On a child of a layout group: the group places it but leaves its size alone (a picture keeps
// its shape in a column that widens everything else).
class LayoutElement : public Component {
public:
    bool keepSize = true;
};

class LayoutGroup : public MonoBehaviour {
public:
    float spacing = 8.f;
    float padding = 0.f;      // before the first child and after the last
    bool fitContent = false;  // the group's own size along its axis follows its children
    bool controlChildSize = false;  // children take the group's own size across its axis

    // Places the children now; also done every frame after Update.
    void Arrange();
    // What the children need along the axis, padding included.
    float ContentLength() const;

    void LateUpdate() override { Arrange(); }

protected:
    explicit LayoutGroup(bool vertical) : vertical_(vertical) {}

private:
    float LengthOf(const RectTransform* child) const;
    bool vertical_;
};

// Top to bottom, centred across.
class VerticalLayoutGroup : public LayoutGroup {
public:
    VerticalLayoutGroup() : LayoutGroup(true) {}
};

// Left to right, centred across.
class HorizontalLayoutGroup : public LayoutGroup {
public:
    HorizontalLayoutGroup() : LayoutGroup(false) {}
};

}  // namespace engine
