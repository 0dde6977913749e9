#include "game/ads/house/Root.h"

namespace game::houseads {

using namespace engine;

Root* Root::Self() {
    if (!self) GameObject::Create("AdsManager")->AddComponent<Root>();
    return self.get();
}

void Root::Awake() {
    if (self && self.get() != this) {
        Object::Destroy(gameObject());
        return;
    }
    self = this;
    backend = gameObject()->AddComponent<Backend>();
    view = gameObject()->AddComponent<View>();
    Object::DontDestroyOnLoad(gameObject());
}

void Root::SetClip(const std::shared_ptr<VideoClip>& videoClip) {
    clip = videoClip;
    if (backend) backend->clip = videoClip;
}

void Root::Initialize() {
    if (initializeCalled_) return;
    initializeCalled_ = true;
    Ref<Backend> cache = backend;
    view->videoStarted = [cache](bool skippable) {
        if (cache) cache->IncreaseAdWatchCount(skippable ? Backend::AdType::Interstitial : Backend::AdType::Rewarded);
    };
    // A clip is built in and never rotates; only cached files do.
    view->fileFailed = [cache](bool rewarded) {
        if (cache) cache->RotateOut(rewarded ? Backend::AdType::Rewarded : Backend::AdType::Interstitial);
    };
    backend->initialized = [this] { isBackendInit = true; };
    view->initialized = [this] { isViewInit = true; };
    backend->Initialize();
    view->Initialize();
}

bool Root::ShowRewardedAd() {
    if (clip) return view->PlayVideo(clip, true);
    if (backend->IsReadyReward()) return view->PlayVideo(backend->GetPathRewarded(), false);
    return true;
}

bool Root::ShowInterstitialAd() {
    if (clip) return view->PlayVideo(clip, true);
    if (backend->IsReadyInterstatial()) return view->PlayVideo(backend->GetPathInterstitial(), true);
    return true;
}

void Root::LoadRewardedAd() { backend->LoadReward(); }
void Root::LoadInterstitialAd() { backend->LoadInterstatial(); }

}  // namespace game::houseads
