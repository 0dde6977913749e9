#pragma once
// A terminal's finish volume in a race: the own bus entering it ends this player's race.
#include <string>

#include "engine/Engine.h"

namespace game {

class MultiplayerTrigger : public engine::MonoBehaviour {
public:
    std::string terminalId;

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
};

}  // namespace game
