#include "game/menu/MoneyPopup.h"

namespace game {

void MoneyPopup::GotGold(const std::string& m1) { Got(goldSprite, goldColor, m1, "GOLD"); }

void MoneyPopup::GotCash(const std::string& m1) { Got(cashSprite, cashColor, m1, "CASH"); }

void MoneyPopup::Got(const std::shared_ptr<engine::Sprite>& icon, const engine::Color& colour, const std::string& amount,
                     const char* word) {
    if (moneyIcon) moneyIcon->sprite = icon;
    for (size_t i = 0; i < massage.size(); ++i)
        if (textComponents[i]) textComponents[i]->text = massage[i];
    if (textComponents[2]) {
        textComponents[2]->text = amount;
        textComponents[2]->color = colour;
    }
    if (textComponents[3]) {
        textComponents[3]->text = word;
        textComponents[3]->color = colour;
    }
}

}  // namespace game
