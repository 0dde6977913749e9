#include "engine/ui/Text.h"

#include <algorithm>

#include "engine/core/Utf8.h"

namespace engine {

float Text::preferredWidth() const {
    size_t widest = 0, line = 0;
    for (const std::string& ch : utf8::Split(text)) {
        if (ch == "\n") {
            line = 0;
            continue;
        }
        widest = std::max(widest, ++line);
    }
    return kAdvancePerFontSize * static_cast<float>(fontSize) * static_cast<float>(widest);
}

}  // namespace engine
