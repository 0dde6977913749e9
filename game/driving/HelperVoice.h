#pragma once
// One of the bus's three proximity sensors: a traffic car coming into it plays the warning once
// and quiets the two other sensors until the cool-down is over.
#include <memory>

#include "engine/Engine.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"

namespace game {

class HelperVoice : public engine::MonoBehaviour {
public:
    std::shared_ptr<engine::AudioClip> audioClip;
    engine::Ref<engine::AudioSource> carAudio;
    float triggerCooldown = 10.f;  // seconds
    bool isCoolingDown = false;
    engine::Ref<engine::GameObject> otherSensor1;
    engine::Ref<engine::GameObject> otherSensor2;

    void OnTriggerEnter(engine::Collider* other) override;

private:
    void EndCooldown();
    void SetOthers(bool on);
};

}  // namespace game
