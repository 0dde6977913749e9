#pragma once
// A reward popup for gold and cash: the two message lines, the amount and the currency word in
// the currency's colour, beside its icon.
#include <array>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

class MoneyPopup : public engine::MonoBehaviour {
public:
    std::shared_ptr<engine::Sprite> goldSprite, cashSprite;
    engine::Color goldColor{1.f, 0.8f, 0.1f, 1.f};
    engine::Color cashColor{0.2f, 0.8f, 0.3f, 1.f};
    std::array<std::string, 2> massage;
    engine::Ref<engine::Image> moneyIcon;
    // The two message lines, the amount, the currency word.
    std::array<engine::Ref<engine::Text>, 4> textComponents;

    void GotGold(const std::string& m1);
    void GotCash(const std::string& m1);

private:
    void Got(const std::shared_ptr<engine::Sprite>& icon, const engine::Color& colour, const std::string& amount,
             const char* word);
};

}  // namespace game
