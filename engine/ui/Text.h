#pragma once
// A text label.
#include <functional>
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

    // The width of the longest line. Headless there are no fonts: every character advances half
    // the font size, so the width is 0.5 * fontSize * (code points on the longest line). A window
    // measures with the font it draws with, through measureLine.
    float preferredWidth() const;
    static inline std::function<float(const std::string& line, int fontSize)> measureLine;

    static constexpr float kAdvancePerFontSize = 0.5f;
};

}  // namespace engine
