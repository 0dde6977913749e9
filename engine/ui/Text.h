#pragma once
// A text label.
#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

class Text : public Graphic {
public:
    Text() { color = Color::black(); }

    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;

    // There are no fonts: every character advances half the font size, so the width is
    // 0.5 * fontSize * (characters on the longest line). Characters are UTF-8 code points.
    float preferredWidth() const;

    static constexpr float kAdvancePerFontSize = 0.5f;
};

}  // namespace engine
