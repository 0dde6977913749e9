#include "game/menu/tutorial/FieldValidator.h"

namespace game {

using namespace engine;

namespace {

template <class W>
void Mark(const std::vector<Ref<W>>& list, bool show, const Color* tint) {
    for (const auto& w : list) {
        if (!w) continue;
        if (show) {
            w->gameObject()->SetActive(true);
            if (tint) w->color = *tint;
        } else if (w->gameObject()->activeSelf()) {
            w->gameObject()->SetActive(false);
        }
    }
}

}  // namespace

void FieldValidator::ShowFeedback(bool isValid) {
    if (isValid) {
        Mark(imagesInvalid, false, nullptr);
        Mark(textsInvalid, false, nullptr);
        Mark(imagesValid, true, &validColor);
        Mark(textsValid, true, &validColor);
    } else {
        Mark(imagesInvalid, true, &invalidColor);
        Mark(textsInvalid, true, &invalidColor);
    }
}

}  // namespace game
