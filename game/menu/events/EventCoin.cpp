#include "game/menu/events/EventCoin.h"

#include "engine/media/AudioSource.h"
#include "engine/physics/Collider.h"
#include "game/menu/events/CoinEventManager.h"

namespace game {

using namespace engine;

void EventCoin::Start() { CoinCollectAudioSource = GetComponent<AudioSource>(); }

void EventCoin::OnTriggerEnter(Collider* other) {
    if (!other || other->gameObject()->layer != 8 || collected_) return;
    collected_ = true;
    if (CoinCollectAudioSource && collectSFX) CoinCollectAudioSource->PlayOneShot(collectSFX);
    if (auto* manager = CoinEventManager::Instance.get()) manager->IncreaseCoinCollected(coinIndexPos);
}

}  // namespace game
