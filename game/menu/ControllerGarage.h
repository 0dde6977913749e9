#pragma once
// The garage scene's hub as other screens see it: gone with its scene. The garage pages come
// later; what is here is what the coin button needs.
#include "engine/Engine.h"
#include "engine/ui/Text.h"

namespace game {

class ControllerGarage : public engine::MonoBehaviour {
public:
    static inline engine::Ref<ControllerGarage> self;
    engine::Ref<engine::Text> coinText;

    void Awake() override { self = this; }
};

}  // namespace game
