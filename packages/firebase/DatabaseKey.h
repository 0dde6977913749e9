#pragma once
// What the database accepts as one key of a path, checked on this side so a request it would
// refuse is never sent.
#include <cstddef>
#include <string_view>

namespace firebase {

class DatabaseKey {
public:
    static constexpr std::size_t kMaxBytes = 768;
    // 1 to kMaxBytes bytes of well-formed UTF-8 holding none of . $ # [ ] / or a control
    // character (U+0000 to U+001F, U+007F).
    static bool IsValid(std::string_view key);
};

}  // namespace firebase
