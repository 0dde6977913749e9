#include "game/player/NameRules.h"

#include <utf8proc.h>

#include <cstdlib>

#include "game/player/BackendController.h"

namespace game {

std::optional<std::string> NameRules::Normalize(const std::string& name) {
    utf8proc_uint8_t* out = nullptr;
    utf8proc_ssize_t n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(name.data()),
                                      static_cast<utf8proc_ssize_t>(name.size()), &out,
                                      static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    if (n < 0) return std::nullopt;
    std::string result(reinterpret_cast<char*>(out), static_cast<size_t>(n));
    std::free(out);
    return result;
}

bool NameRules::OnlyLettersAndDigits(const std::string& name) {
    auto* p = reinterpret_cast<const utf8proc_uint8_t*>(name.data());
    utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(name.size());
    bool afterLetter = false;
    while (left > 0) {
        utf8proc_int32_t c = 0;
        utf8proc_ssize_t used = utf8proc_iterate(p, left, &c);
        if (used <= 0) return false;
        switch (utf8proc_category(c)) {
            case UTF8PROC_CATEGORY_LU: case UTF8PROC_CATEGORY_LL: case UTF8PROC_CATEGORY_LT:
            case UTF8PROC_CATEGORY_LM: case UTF8PROC_CATEGORY_LO: case UTF8PROC_CATEGORY_ND:
                afterLetter = true;
                break;
            case UTF8PROC_CATEGORY_MN: case UTF8PROC_CATEGORY_MC:
                if (!afterLetter) return false;
                break;
            default:
                return false;
        }
        p += used;
        left -= used;
    }
    return true;
}

std::optional<std::string> NameRules::Claimable(const std::string& name) {
    auto normal = Normalize(name);
    if (!normal || normal->empty() || !OnlyLettersAndDigits(*normal) || !BackendController::IsValidKey(*normal))
        return std::nullopt;
    return normal;
}

}  // namespace game
