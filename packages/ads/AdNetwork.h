#pragma once
// The mobile ad network as the game sees it: initialisation, rewarded and interstitial ads that
// load per ad unit, show full screen and report back. Every completion and event is delivered
// during a frame on the main thread, never inside the call that caused it.
//
// Two sources of ads:
//  - a script per unit (tests): fill or error, load delay, how long an ad stays up, closed
//    before the reward, failed to show;
//  - an inventory of house-made clips fetched over HTTP (a run): a load downloads the next clip
//    into a cache folder and fills when it is a playable MP4; a shown ad is a full-screen overlay
//    that closes at the clip's end, or earlier when the player closes it where the format allows.
// Load and show timing runs on unscaled time, so ads work while the game is paused.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/media/Delegate.h"

namespace engine {
class GameObject;
}

namespace ads {

struct AdError {
    int code = 0;
    std::string message;
};

// Error codes of AdError.
inline constexpr int kErrorInternal = 0;
inline constexpr int kErrorNetwork = 2;
inline constexpr int kErrorNoFill = 3;
inline constexpr int kErrorNotReady = 4;  // shown while not loaded, already shown or destroyed

struct Reward {
    std::string type = "reward";
    double amount = 1;
};

// Targeting options would go here; the game sends plain requests.
struct AdRequest {};

enum class AdFormat { Rewarded, Interstitial };

struct InitializationStatus {
    bool ready = true;
};

// What one ad unit does in a scripted run.
struct UnitScript {
    bool fill = true;
    AdError error{kErrorNoFill, "No fill."};  // the load error when !fill
    float loadSeconds = 0;    // real time until the load completes
    float showSeconds = 0;    // real time an ad stays up before it ends
    bool closeBeforeReward = false;
    bool failToShow = false;
};

// What the network has shown, for tests and the headless transcript.
struct ShowRecord {
    std::string unitId;
    AdFormat format = AdFormat::Rewarded;
    std::string creative;  // clip file in a run, "scripted" otherwise
};

class FullScreenAd;

class AdNetwork {
public:
    AdNetwork() = delete;

    static void Initialize(std::function<void(const InitializationStatus&)> onComplete);
    static bool IsInitialized();
    // On iPhone the app can be paused while an ad covers it.
    static void SetIOSAppPauseOnBackground(bool pause);
    static bool IOSAppPauseOnBackground();
    static void SetRaiseAdEventsOnMainThread(bool onMainThread);
    static bool RaiseAdEventsOnMainThread();

    // Scripted mode: every unit fills at once unless scripted otherwise.
    static void UseScript();
    static void Script(const std::string& unitId, UnitScript script);
    static void SetInitializationSeconds(float seconds);

    // Inventory mode: clips fetched from `clipUrls` in turn, cached in `cacheDir`.
    static void UseInventory(std::vector<std::string> clipUrls, std::string cacheDir);

    // Back to a fresh process: not initialised, scripted with no scripts, nothing recorded.
    // The engine's reset runs it too.
    static void Reset();

    static int LoadCount(const std::string& unitId);
    static int TotalLoads();
    static const std::vector<ShowRecord>& Shows();
    // The ad on screen, if any.
    static std::shared_ptr<FullScreenAd> Showing();

    // Told when an ad goes up on screen (true) and when it is gone (false); survives Reset.
    static void SetShowListener(std::function<void(const ShowRecord&, bool shown)> listener);

    // Runs `action` after `seconds` of real time during a frame (0: the next frame).
    static void Deliver(float seconds, std::function<void()> action);
};

// A loaded ad. Shown at most once; Destroy releases it.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
public:
    virtual ~FullScreenAd();

    engine::Delegate<> closed;
    engine::Delegate<const AdError&> failedToShow;

    const std::string& unitId() const { return unitId_; }
    AdFormat format() const { return format_; }
    bool CanShowAd() const { return state_ == State::Loaded; }
    bool isShowing() const { return state_ == State::Showing; }
    void Destroy();

    // The player taps the overlay's close button; refused where the format does not allow it yet.
    bool Close();
    // Real seconds the player must watch before the close button appears.
    float closeAfterSeconds() const;
    // The overlay's close button while it shows; none for a scripted ad or before it appears.
    engine::GameObject* closeButton() const;

    struct Overlay;  // the on-screen part of an inventory ad

protected:
    FullScreenAd(std::string unitId, AdFormat format) : unitId_(std::move(unitId)), format_(format) {}
    void ShowInternal(std::function<void(const Reward&)> onEarned);

private:
    friend class AdNetwork;
    friend struct AdNetworkAccess;
    enum class State { Loaded, Showing, Done, Destroyed };
    void Finish(bool earned);

    std::string unitId_;
    AdFormat format_;
    State state_ = State::Loaded;
    std::string creativePath_;  // empty when scripted
    UnitScript script_;
    std::function<void(const Reward&)> onEarned_;
    std::shared_ptr<Overlay> overlay_;
};

class RewardedAd : public FullScreenAd {
public:
    using LoadCallback = std::function<void(std::shared_ptr<RewardedAd>, std::optional<AdError>)>;
    static void Load(const std::string& unitId, const AdRequest& request, LoadCallback onLoaded);
    void Show(std::function<void(const Reward&)> onEarned) { ShowInternal(std::move(onEarned)); }

    explicit RewardedAd(std::string unitId) : FullScreenAd(std::move(unitId), AdFormat::Rewarded) {}
};

class InterstitialAd : public FullScreenAd {
public:
    using LoadCallback = std::function<void(std::shared_ptr<InterstitialAd>, std::optional<AdError>)>;
    static void Load(const std::string& unitId, const AdRequest& request, LoadCallback onLoaded);
    void Show() { ShowInternal(nullptr); }

    explicit InterstitialAd(std::string unitId) : FullScreenAd(std::move(unitId), AdFormat::Interstitial) {}
};

}  // namespace ads
