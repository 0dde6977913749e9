/*
 * Finds the width of a label's widest line, with the measuring function when one is set and by
 * counting characters otherwise.
 */
#include "engine/ui/Text.h"

#include <algorithm>

#include "engine/core/Utf8.h"

namespace engine {

float Text::preferredWidth() const {
    if (measureLine) {
        float widest = 0;
        std::size_t start = 0;
        // Equality is included so that empty text is still measured, as one empty line.
        while (start <= text.size()) {
            std::size_t nl = text.find('\n', start);
            if (nl == std::string::npos) nl = text.size();
            widest = std::max(widest, measureLine(text.substr(start, nl - start), fontSize));
            start = nl + 1;
        }
        return widest;
    }
    size_t widest = 0, line = 0;
    for (const std::string& ch : utf8::Split(text)) {
        if (ch == "\n") {
            line = 0;
            continue;
        }
        widest = std::max(widest, ++line);
    }
    // A line of 2 characters above one of 4 at size 14 gives 0.5 * 14 * 4 = 28.
    return kAdvancePerFontSize * static_cast<float>(fontSize) * static_cast<float>(widest);
}

}  // namespace engine
