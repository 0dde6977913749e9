#pragma once
// The random-route event's menu panel: the player's name and the arrivals so far.
#include "engine/Engine.h"
#include "engine/ui/Text.h"

namespace game {

class OtherEventHelper : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Text> usernameText, rewardText;

    void Init();
    void Btn_Play();
};

}  // namespace game
