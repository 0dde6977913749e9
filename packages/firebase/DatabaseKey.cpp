#include "packages/firebase/DatabaseKey.h"

#include "engine/core/Utf8.h"

namespace firebase {

bool DatabaseKey::IsValid(std::string_view key) {
    if (key.empty() || key.size() > kMaxBytes) return false;
    for (unsigned char c : key) {
        if (c < 0x20 || c == 0x7F) return false;
        switch (c) {
            case '.': case '$': case '#': case '[': case ']': case '/': return false;
            default: break;
        }
    }
    return engine::utf8::IsValid(key);
}

}  // namespace firebase
