#pragma once
// One coin of the coin event: the player's bus driving through it collects it with a sound.
#include <memory>

#include "engine/Engine.h"
#include "engine/media/AudioClip.h"

namespace engine {
class AudioSource;
}

namespace game {

class EventCoin : public engine::MonoBehaviour {
public:
    int coinIndexPos = 0;
    engine::Ref<engine::AudioSource> CoinCollectAudioSource;  // found when it starts
    std::shared_ptr<engine::AudioClip> collectSFX;

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;

    bool collected() const { return collected_; }

private:
    // Several colliders of one bus may enter in the same step: the coin is taken once.
    bool collected_ = false;
};

}  // namespace game
