#include "game/player/NameRules.h"

#include "engine/core/Utf8.h"
#include "game/player/BackendController.h"

namespace game {

std::optional<std::string> NameRules::Claimable(const std::string& name) {
    auto normal = engine::utf8::Nfc(name);
    if (!normal || normal->empty() || !engine::utf8::OnlyLettersAndDigits(*normal) ||
        !BackendController::IsValidKey(*normal))
        return std::nullopt;
    return normal;
}

}  // namespace game
