#pragma once
// The house-ad overlay: a full-screen canvas built in code, above every canvas of the scene it
// starts in, that plays a clip or a cached video file on a black background with a close button.
#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/media/RenderTexture.h"
#include "engine/media/Sprite.h"
#include "engine/media/VideoClip.h"
#include "engine/media/VideoPlayer.h"
#include "engine/ui/UI.h"

namespace game::houseads {

class View : public engine::MonoBehaviour {
public:
    static constexpr int kMaxSortingOrder = 32767;
    static constexpr float kCloseButtonSeconds = 3.f;
    // A rewarded video that has not ended this long (real seconds) after its expected end, or
    // that never starts, gets its close button so the player is never stuck.
    static constexpr float kStallSeconds = 5.f;
    static constexpr float kReferenceWidth = 800.f;
    static constexpr float kReferenceHeight = 600.f;

    engine::Ref<engine::Image> bannerImage;
    engine::Ref<engine::VideoPlayer> player;
    std::shared_ptr<engine::RenderTexture> texture;
    engine::Ref<engine::RawImage> videoImage;
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::Transform> holder;
    engine::Ref<engine::Button> closeBtn;
    engine::Ref<engine::GameObject> background;
    bool isInitialized = false;
    bool isAdComplete = false;
    bool isRewarded = false;
    std::string bannerLinkURL;

    // Hooks for the controller.
    std::function<void()> initialized;
    std::function<void(bool skippable)> videoStarted;
    // A cached file would not play; `rewarded` tells which kind's file it was.
    std::function<void(bool rewarded)> fileFailed;

    // Told when the ad panel goes up (true) or down, with whether it plays a rewarded video.
    static inline std::function<void(bool up, bool rewarded)> panelListener;

    void Initialize();
    // False when refused (not initialised).
    bool PlayVideo(const std::shared_ptr<engine::VideoClip>& clip, bool isSkipable);
    bool PlayVideo(const std::string& path, bool isSkipable);
    void Btn_Close();
    void BannerClick();
    void ShowBanner(const std::shared_ptr<engine::Sprite>& sprite, const std::string& url);

    bool isShowing() const { return panelUp_; }
    bool closeButtonShown() const;

    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine Build();
    engine::Routine ShowCloseButtonLater(float seconds);
    bool Play(bool isSkipable);
    void SetPanel(bool up);
    static int HighestSortingOrder();

    engine::Ref<engine::GameObject> videoObject_;
    bool initializing_ = false;
    bool panelUp_ = false;
    bool playingFile_ = false;
    float upFor_ = 0;
    int startedId_ = 0, endedId_ = 0, errorId_ = 0;
    engine::Coroutine closeLater_;
};

}  // namespace game::houseads
