#include "packages/ads/AdNetwork.h"

#include <cctype>
#include <filesystem>
#include <map>
#include <utility>

#include "engine/Engine.h"
#include "engine/core/FileUtil.h"
#include "engine/media/Mp4Info.h"
#include "engine/media/RenderTexture.h"
#include "engine/media/VideoPlayer.h"
#include "engine/net/WebRequest.h"
#include "engine/ui/UI.h"

namespace ads {

using namespace engine;

struct AdNetworkAccess {
    static void Set(FullScreenAd& ad, const UnitScript& script, const std::string& creative) {
        ad.script_ = script;
        ad.creativePath_ = creative;
    }
};

namespace {

// Kept above every screen the game builds, and below the largest order a canvas can hold.
constexpr int kOverlaySortingOrder = 32000;
constexpr float kInterstitialCloseSeconds = 5.f;

struct Pending {
    double due;
    long long frame;  // queued in this frame: never runs before the next one
    std::function<void()> action;
};

class Pump : public MonoBehaviour {
public:
    void Update() override;
};

struct State {
    bool initialized = false;
    bool initializing = false;
    bool iosPause = false;
    bool mainThreadEvents = false;
    float initSeconds = 0;
    bool scripted = true;
    std::map<std::string, UnitScript> scripts;
    std::vector<std::string> clipUrls;
    std::string cacheDir;
    std::size_t nextClip = 0;
    std::map<std::string, int> loads;
    int totalLoads = 0;
    std::vector<ShowRecord> shows;
    std::weak_ptr<FullScreenAd> showing;
    std::vector<Pending> pending;
    Ref<Pump> pump;
    std::vector<std::function<void(const InitializationStatus&)>> initWaiters;
};

State& S() {
    static State state;
    return state;
}

std::function<void(const ShowRecord&, bool)>& ShowListener() {
    static std::function<void(const ShowRecord&, bool)> listener;
    return listener;
}

void TellShow(const ShowRecord& record, bool shown) {
    if (ShowListener()) ShowListener()(record, shown);
}

void EnsurePump() {
    // A fresh engine is a fresh process: the network starts again uninitialised.
    static const bool hooked = [] {
        MainLoop::AddResetHook("ad network", &AdNetwork::Reset);
        return true;
    }();
    (void)hooked;
    if (S().pump) return;
    GameObject* go = GameObject::Create("AdNetwork");
    Object::DontDestroyOnLoad(go);
    S().pump = go->AddComponent<Pump>();
}

void Pump::Update() {
    auto& pending = S().pending;
    std::vector<std::function<void()>> due;
    for (auto it = pending.begin(); it != pending.end();) {
        if (it->frame < Time::frameCount && it->due <= Time::unscaledTime + 1e-9) {
            due.push_back(std::move(it->action));
            it = pending.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& action : due) {
        try {
            action();
        } catch (const std::exception& e) {
            Debug::LogError(std::string("ad event handler failed: ") + e.what());
        }
    }
}

// A plain file name for a clip's cache copy, whatever the address holds.
std::string CacheName(const std::string& url, std::size_t index) {
    std::string path = url.substr(0, url.find_first_of("?#"));
    std::string name = path.substr(path.find_last_of('/') + 1);
    bool plain = !name.empty() && name != "." && name != "..";
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')) plain = false;
    return plain ? name : "clip_" + std::to_string(index) + ".mp4";
}

using FillCallback = std::function<void(std::optional<std::string> creative, std::optional<AdError> error)>;

// Inventory fill: the next clip in turn, from the cache when a playable copy is there.
void FillFromInventory(FillCallback done) {
    auto& s = S();
    if (s.clipUrls.empty()) {
        AdNetwork::Deliver(0, [done] { done(std::nullopt, AdError{kErrorNoFill, "No fill."}); });
        return;
    }
    const std::size_t index = s.nextClip++ % s.clipUrls.size();
    const std::string url = s.clipUrls[index];
    const std::string target = (std::filesystem::path(s.cacheDir) / CacheName(url, index)).string();
    if (Mp4Info::Read(target).ok) {
        AdNetwork::Deliver(0, [done, target] { done(target, std::nullopt); });
        return;
    }
    auto request = WebRequest::Get(url);
    request->timeout = 30;
    request->completed.push_back([done, target](WebRequest& r) {
        if (r.isNetworkError()) return done(std::nullopt, AdError{kErrorNetwork, "Network error: " + r.error});
        if (r.isHttpError()) return done(std::nullopt, AdError{kErrorNoFill, "No fill."});
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(target).parent_path(), ec);
        if (!WriteFileAtomic(target, r.downloadHandler.text))
            return done(std::nullopt, AdError{kErrorInternal, "Cannot cache the creative."});
        Mp4Info info = Mp4Info::Read(target);
        if (!info.ok) {
            std::filesystem::remove(target, ec);
            return done(std::nullopt, AdError{kErrorInternal, "Invalid creative: " + info.error});
        }
        done(target, std::nullopt);
    });
    request->SendWebRequest();
}

template <class Ad>
void FillAd(const std::string& unitId, std::function<void(std::shared_ptr<Ad>, std::optional<AdError>)> onLoaded) {
    auto& s = S();
    if (unitId.empty()) {
        AdNetwork::Deliver(0, [onLoaded] { onLoaded(nullptr, AdError{kErrorInternal, "No ad unit id."}); });
        return;
    }
    if (s.scripted) {
        UnitScript script = s.scripts.count(unitId) ? s.scripts[unitId] : UnitScript{};
        AdNetwork::Deliver(script.loadSeconds, [onLoaded, unitId, script] {
            if (!script.fill) return onLoaded(nullptr, script.error);
            auto ad = std::make_shared<Ad>(unitId);
            AdNetworkAccess::Set(*ad, script, "");
            onLoaded(ad, std::nullopt);
        });
        return;
    }
    FillFromInventory([onLoaded, unitId](std::optional<std::string> creative, std::optional<AdError> error) {
        if (!creative) return onLoaded(nullptr, error);
        auto ad = std::make_shared<Ad>(unitId);
        AdNetworkAccess::Set(*ad, UnitScript{}, *creative);
        onLoaded(ad, std::nullopt);
    });
}

// A load asked for while the network is still starting waits for it, as the phone's SDK does.
template <class Ad>
void LoadAd(const std::string& unitId, std::function<void(std::shared_ptr<Ad>, std::optional<AdError>)> onLoaded) {
    auto& s = S();
    ++s.loads[unitId];
    ++s.totalLoads;
    if (s.initializing) {
        s.initWaiters.push_back([unitId, onLoaded](const InitializationStatus&) { FillAd<Ad>(unitId, onLoaded); });
        return;
    }
    if (!s.initialized) {
        AdNetwork::Deliver(0, [onLoaded] {
            onLoaded(nullptr, AdError{kErrorInternal, "The ad network is not initialised."});
        });
        return;
    }
    FillAd<Ad>(unitId, std::move(onLoaded));
}

}  // namespace

// ---- the full-screen overlay of an inventory ad ----

namespace {

class OverlayView : public MonoBehaviour {
public:
    std::weak_ptr<FullScreenAd> ad;
    Ref<VideoPlayer> player;
    Ref<GameObject> closeButton;
    std::function<void(bool ended)> onFinished;
    float shownFor = 0;
    bool finished = false;

    void Update() override {
        shownFor += Time::unscaledDeltaTime;
        auto held = ad.lock();
        if (closeButton && held && !closeButton->activeSelf() && shownFor >= held->closeAfterSeconds())
            closeButton->SetActive(true);
    }
    void Finish(bool ended) {
        if (finished) return;
        finished = true;
        if (onFinished) onFinished(ended);
    }
};

}  // namespace

struct FullScreenAd::Overlay {
    Ref<GameObject> root;
    Ref<OverlayView> view;
    ~Overlay() {
        if (root) Object::Destroy(root.get());
    }
};

namespace {

std::shared_ptr<FullScreenAd::Overlay> BuildOverlay(FullScreenAd& ad, const std::string& creative,
                                                    std::function<void(bool ended)> onFinished,
                                                    std::function<void(const std::string&)> onError) {
    auto overlay = std::make_shared<FullScreenAd::Overlay>();
    GameObject* root = GameObject::Create("AdNetworkOverlay");
    Object::DontDestroyOnLoad(root);
    root->AddComponent<Canvas>()->sortingOrder = kOverlaySortingOrder;
    root->AddComponent<RectTransform>();
    auto* view = root->AddComponent<OverlayView>();
    view->ad = ad.weak_from_this();
    view->onFinished = std::move(onFinished);

    GameObject* background = GameObject::Create("Background", root->transform());
    background->AddComponent<RectTransform>()->FillParent();
    background->AddComponent<Image>()->color = Color(0, 0, 0, 1);

    GameObject* video = GameObject::Create("Video", root->transform());
    video->AddComponent<RectTransform>()->FillParent();
    auto texture = std::make_shared<RenderTexture>(160, 90, 0);
    texture->Create();
    video->AddComponent<RawImage>()->texture = texture;
    auto* label = GameObject::Create("AdLabel", root->transform())->AddComponent<Text>();
    label->gameObject()->AddComponent<RectTransform>();
    label->text = std::string(ad.format() == AdFormat::Rewarded ? "Rewarded ad: " : "Ad: ") +
                  std::filesystem::path(creative).stem().string();

    GameObject* close = GameObject::Create("CloseAdButton", root->transform());
    auto* closeRect = close->AddComponent<RectTransform>();
    closeRect->set_anchorMin({1, 1});
    closeRect->set_anchorMax({1, 1});
    closeRect->set_pivot({1, 1});
    closeRect->set_sizeDelta({60, 60});
    close->AddComponent<Image>();
    auto* closeText = GameObject::Create("Text", close->transform())->AddComponent<Text>();
    closeText->gameObject()->AddComponent<RectTransform>();
    closeText->text = "Close";
    auto weak = ad.weak_from_this();
    close->AddComponent<Button>()->onClick.AddListener([weak] {
        if (auto held = weak.lock()) held->Close();
    });
    close->SetActive(false);
    view->closeButton = close;

    auto* player = root->AddComponent<VideoPlayer>();
    player->playOnAwake = false;
    player->source = VideoSource::Url;
    player->url = creative;
    player->targetTexture = texture;
    player->timeUpdateMode = VideoTimeUpdateMode::UnscaledGameTime;
    player->loopPointReached += [view](VideoPlayer*) { view->Finish(true); };
    player->errorReceived += [onError](VideoPlayer*, const std::string& message) { onError(message); };
    player->Play();
    view->player = player;

    overlay->root = root;
    overlay->view = view;
    return overlay;
}

}  // namespace

// ---- AdNetwork ----

void AdNetwork::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
    auto& s = S();
    if (s.initialized) {
        Deliver(0, [onComplete] { if (onComplete) onComplete(InitializationStatus{}); });
        return;
    }
    s.initWaiters.push_back(std::move(onComplete));
    if (s.initializing) return;
    s.initializing = true;
    Deliver(s.initSeconds, [] {
        auto& st = S();
        st.initialized = true;
        st.initializing = false;
        auto waiters = std::move(st.initWaiters);
        st.initWaiters.clear();
        for (auto& w : waiters)
            if (w) w(InitializationStatus{});
    });
}

bool AdNetwork::IsInitialized() { return S().initialized; }
void AdNetwork::SetIOSAppPauseOnBackground(bool pause) { S().iosPause = pause; }
bool AdNetwork::IOSAppPauseOnBackground() { return S().iosPause; }
void AdNetwork::SetRaiseAdEventsOnMainThread(bool onMainThread) { S().mainThreadEvents = onMainThread; }
bool AdNetwork::RaiseAdEventsOnMainThread() { return S().mainThreadEvents; }

void AdNetwork::UseScript() { S().scripted = true; }
void AdNetwork::Script(const std::string& unitId, UnitScript script) { S().scripts[unitId] = std::move(script); }
void AdNetwork::SetInitializationSeconds(float seconds) { S().initSeconds = seconds; }

void AdNetwork::UseInventory(std::vector<std::string> clipUrls, std::string cacheDir) {
    auto& s = S();
    s.scripted = false;
    s.clipUrls = std::move(clipUrls);
    s.cacheDir = std::move(cacheDir);
    s.nextClip = 0;
}

void AdNetwork::Reset() {
    auto& s = S();
    if (s.pump) Object::Destroy(s.pump->gameObject());
    s = State{};
}

int AdNetwork::LoadCount(const std::string& unitId) {
    auto it = S().loads.find(unitId);
    return it == S().loads.end() ? 0 : it->second;
}
int AdNetwork::TotalLoads() { return S().totalLoads; }
const std::vector<ShowRecord>& AdNetwork::Shows() { return S().shows; }
std::shared_ptr<FullScreenAd> AdNetwork::Showing() { return S().showing.lock(); }

void AdNetwork::SetShowListener(std::function<void(const ShowRecord&, bool shown)> listener) {
    ShowListener() = std::move(listener);
}

void AdNetwork::Deliver(float seconds, std::function<void()> action) {
    EnsurePump();
    S().pending.push_back({Time::unscaledTime + (seconds > 0 ? seconds : 0), Time::frameCount, std::move(action)});
}

// ---- ads ----

void RewardedAd::Load(const std::string& unitId, const AdRequest&, LoadCallback onLoaded) {
    LoadAd<RewardedAd>(unitId, std::move(onLoaded));
}

void InterstitialAd::Load(const std::string& unitId, const AdRequest&, LoadCallback onLoaded) {
    LoadAd<InterstitialAd>(unitId, std::move(onLoaded));
}

FullScreenAd::~FullScreenAd() = default;

void FullScreenAd::Destroy() {
    if (state_ == State::Showing) return;  // the network lets go of a shown ad when it closes
    state_ = State::Destroyed;
    overlay_.reset();
}

float FullScreenAd::closeAfterSeconds() const {
    return format_ == AdFormat::Interstitial ? kInterstitialCloseSeconds : 0.f;
}

engine::GameObject* FullScreenAd::closeButton() const {
    if (state_ != State::Showing || !overlay_ || !overlay_->view) return nullptr;
    GameObject* button = overlay_->view->closeButton.get();
    return button && button->activeInHierarchy() ? button : nullptr;
}

bool FullScreenAd::Close() {
    if (state_ != State::Showing || !overlay_ || !overlay_->view) return false;
    if (overlay_->view->shownFor < closeAfterSeconds()) return false;
    overlay_->view->Finish(false);
    return true;
}

void FullScreenAd::ShowInternal(std::function<void(const Reward&)> onEarned) {
    auto self = shared_from_this();
    if (state_ != State::Loaded || script_.failToShow) {
        AdError error = state_ != State::Loaded ? AdError{kErrorNotReady, "The ad is not ready to be shown."}
                                                : AdError{kErrorInternal, "The ad failed to show."};
        if (state_ == State::Loaded) state_ = State::Done;
        AdNetwork::Deliver(0, [self, error] { self->failedToShow.Invoke(error); });
        return;
    }
    state_ = State::Showing;
    onEarned_ = std::move(onEarned);
    S().showing = self;
    S().shows.push_back({unitId_, format_, creativePath_.empty() ? "scripted" : creativePath_});
    TellShow(S().shows.back(), true);
    if (creativePath_.empty()) {
        const bool earned = !script_.closeBeforeReward;
        AdNetwork::Deliver(script_.showSeconds, [self, earned] { self->Finish(earned); });
        return;
    }
    overlay_ = BuildOverlay(
        *this, creativePath_,
        [weak = weak_from_this()](bool ended) {
            // Out of the player's event: the overlay goes away in the frame after.
            if (auto held = weak.lock()) AdNetwork::Deliver(0, [held, ended] { held->Finish(ended); });
        },
        [weak = weak_from_this()](const std::string& message) {
            auto held = weak.lock();
            if (!held || held->state_ != State::Showing) return;
            held->state_ = State::Done;
            AdError error{kErrorInternal, "The ad failed to show: " + message};
            AdNetwork::Deliver(0, [held, error] {
                held->overlay_.reset();
                if (AdNetwork::Showing() == held) S().showing.reset();
                TellShow({held->unitId_, held->format_, held->creativePath_}, false);
                held->failedToShow.Invoke(error);
            });
        });
}

void FullScreenAd::Finish(bool earned) {
    if (state_ != State::Showing) return;
    state_ = State::Done;
    overlay_.reset();
    if (AdNetwork::Showing().get() == this) S().showing.reset();
    TellShow({unitId_, format_, creativePath_.empty() ? "scripted" : creativePath_}, false);
    auto self = shared_from_this();
    if (earned && format_ == AdFormat::Rewarded && onEarned_) onEarned_(Reward{});
    onEarned_ = nullptr;
    self->closed.Invoke();
}

}  // namespace ads
