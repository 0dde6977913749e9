#pragma once
// Valid or invalid marks beside a field of the licence card.
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

class FieldValidator : public engine::MonoBehaviour {
public:
    engine::Color validColor = engine::Color(0.2f, 0.7f, 0.3f, 1.f);
    engine::Color invalidColor = engine::Color(0.8f, 0.2f, 0.2f, 1.f);
    std::vector<engine::Ref<engine::Image>> imagesValid, imagesInvalid;
    std::vector<engine::Ref<engine::Text>> textsValid, textsInvalid;

    void ShowFeedback(bool isValid);
};

}  // namespace game
