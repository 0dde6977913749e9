#include "game/ads/house/View.h"

#include <algorithm>

#include "engine/media/Renderer.h"
#include "engine/ui/CanvasScaler.h"
#include "game/ads/FullScreenAdHold.h"

namespace game::houseads {

using namespace engine;

int View::HighestSortingOrder() {
    int highest = 0;
    bool any = false;
    for (auto* c : FindObjectsOfType<Canvas>(true)) {
        highest = any ? std::max(highest, c->sortingOrder) : c->sortingOrder;
        any = true;
    }
    for (auto* r : FindObjectsOfType<Renderer>(true)) {
        highest = any ? std::max(highest, r->sortingOrder) : r->sortingOrder;
        any = true;
    }
    return highest;
}

void View::Initialize() {
    if (isInitialized || initializing_) {
        Debug::LogError("Already initialized");
        return;
    }
    try {
        StopAllCoroutines();
        initializing_ = true;
        StartCoroutine(Build());
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Initialization failed. Error: ") + e.what());
    }
}

Routine View::Build() {
    const int highest = HighestSortingOrder();
    const bool atMax = highest == kMaxSortingOrder;
    gameObject()->name = "AdsManager";
    holder = transform();
    player = gameObject()->AddComponent<VideoPlayer>();
    player->playOnAwake = false;
    GameObject* canvasObject = GameObject::Create("Canvas", transform());
    canvasObject->AddComponent<RectTransform>();
    canvas = canvasObject->AddComponent<Canvas>();
    canvas->sortingOrder = atMax ? highest : highest + 1;
    co_await WaitForEndOfFrame{};

    // Every canvas here is a screen-space overlay; only the scaling is set.
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {kReferenceWidth, kReferenceHeight};
    co_await WaitForEndOfFrame{};

    canvasObject->SetActive(false);
    auto place = [&](const char* name) {
        GameObject* go = GameObject::Create(name, canvasObject->transform());
        return go->AddComponent<RectTransform>();
    };
    RectTransform* banner = place("Banner_Image");
    banner->set_anchorMin({0.5f, 0.f});
    banner->set_anchorMax({0.5f, 0.f});
    banner->set_pivot({0.5f, 0.f});
    banner->set_sizeDelta({728, 90});
    bannerImage = banner->gameObject()->AddComponent<Image>();
    banner->gameObject()->AddComponent<Button>()->onClick.AddListener([this] { BannerClick(); });
    banner->gameObject()->SetActive(false);

    RectTransform* back = place("Background");
    back->FillParent();
    back->gameObject()->AddComponent<Image>()->color = Color(0, 0, 0, 1);
    background = back->gameObject();

    RectTransform* video = place("Video_Image");
    videoImage = video->gameObject()->AddComponent<RawImage>();
    videoObject_ = video->gameObject();

    RectTransform* close = place("CloseButton");
    close->set_anchorMin({1, 1});
    close->set_anchorMax({1, 1});
    close->set_pivot({1, 1});
    close->set_sizeDelta({50, 50});
    close->set_anchoredPosition({-50, -50});
    close->gameObject()->AddComponent<Image>();
    closeBtn = close->gameObject()->AddComponent<Button>();
    closeBtn->onClick.RemoveAllListeners();
    closeBtn->onClick.AddListener([this] { Btn_Close(); });
    close->gameObject()->SetActive(false);

    const float factor = scaler->ComputeScaleFactor();
    const float canvasWidth = factor > 0 ? static_cast<float>(Screen::width) / factor : kReferenceWidth;
    const int width = std::max(1, static_cast<int>(canvasWidth));
    texture = std::make_shared<RenderTexture>(width, width, 0);
    texture->Create();
    co_await WaitForEndOfFrame{};

    player->renderMode = VideoRenderMode::RenderTexture;
    player->targetTexture = texture;
    videoImage->texture = texture;
    co_await WaitForEndOfFrame{};

    video->set_sizeDelta({canvasWidth, canvasWidth});
    co_await WaitForEndOfFrame{};

    startedId_ = player->started.Add([this](VideoPlayer*) {
        if (videoStarted) videoStarted(!isRewarded);
        isAdComplete = false;
        Debug::Log("Video started playing.");
    });
    endedId_ = player->loopPointReached.Add([this](VideoPlayer*) {
        isAdComplete = true;
        if (closeBtn) closeBtn->gameObject()->SetActive(true);
        Debug::Log("Video ended playing.");
    });
    errorId_ = player->errorReceived.Add([this](VideoPlayer*, const std::string& message) {
        player->Stop();
        closeLater_ = {};
        StopAllCoroutines();
        if (closeBtn) closeBtn->gameObject()->SetActive(false);
        SetPanel(false);
        Debug::LogError("Could not play the ad. Error: " + message);
        if (playingFile_ && fileFailed) fileFailed(isRewarded);
    });
    SetPanel(false);
    canvasObject->SetActive(true);
    initializing_ = false;
    isInitialized = !atMax;
    if (atMax)
        Debug::LogError(
            "Ad SDK initialization failed. There is a canvas that has a sorthng layer set to the max value");
    if (initialized) initialized();
}

void View::SetPanel(bool up) {
    if (background) background->SetActive(up);
    if (videoObject_) videoObject_->SetActive(up);
    if (up == panelUp_) return;
    panelUp_ = up;
    upFor_ = 0;
    if (up)
        FullScreenAdHold::Hold();
    else
        FullScreenAdHold::Release();
    if (panelListener) panelListener(up, isRewarded);
}

bool View::PlayVideo(const std::shared_ptr<VideoClip>& clip, bool isSkipable) {
    if (!isInitialized) {
        Debug::LogError("SDK not initialized");
        return false;
    }
    player->source = VideoSource::VideoClip;
    player->clip = clip;
    playingFile_ = false;
    return Play(isSkipable);
}

bool View::PlayVideo(const std::string& path, bool isSkipable) {
    if (!isInitialized) {
        Debug::LogError("SDK not initialized");
        return false;
    }
    player->source = VideoSource::Url;
    player->url = path;
    playingFile_ = true;
    return Play(isSkipable);
}

bool View::Play(bool isSkipable) {
    isRewarded = !isSkipable;
    try {
        player->Stop();
        closeBtn->gameObject()->SetActive(false);
        SetPanel(true);
        // Real time: the game's clock stands still while the ad is up.
        if (isSkipable) closeLater_ = StartCoroutine(ShowCloseButtonLater(kCloseButtonSeconds));
        player->Play();
    } catch (const std::exception& e) {
        SetPanel(false);
        Debug::LogError(std::string("Could not play ad. Error: ") + e.what());
    }
    return true;
}

Routine View::ShowCloseButtonLater(float seconds) {
    co_await WaitForSecondsRealtime(seconds);
    if (panelUp_ && closeBtn) closeBtn->gameObject()->SetActive(true);
}

void View::Update() {
    if (!panelUp_ || !isRewarded || !closeBtn || closeBtn->gameObject()->activeSelf()) return;
    upFor_ += Time::unscaledDeltaTime;
    const double expected = player ? player->length() : 0.0;  // 0 until the file has been read
    if (upFor_ >= expected + kStallSeconds) {
        Debug::LogWarning("The ad video stalled; it can be closed");
        closeBtn->gameObject()->SetActive(true);
    }
}

bool View::closeButtonShown() const { return closeBtn && closeBtn->gameObject()->activeSelf(); }

void View::Btn_Close() {
    if (player) player->Stop();
    StopAllCoroutines();
    if (closeBtn) closeBtn->gameObject()->SetActive(false);
    SetPanel(false);
}

void View::BannerClick() { Application::OpenURL(bannerLinkURL); }

void View::ShowBanner(const std::shared_ptr<Sprite>& sprite, const std::string& url) {
    bannerLinkURL = url;
    if (!bannerImage) return;
    bannerImage->sprite = sprite;
    bannerImage->gameObject()->SetActive(true);
}

void View::OnDestroy() {
    StopAllCoroutines();
    if (texture) texture->Release();
    if (player) {
        player->started.Remove(startedId_);
        player->loopPointReached.Remove(endedId_);
        player->errorReceived.Remove(errorId_);
    }
    if (panelUp_) FullScreenAdHold::Release();
    panelUp_ = false;
}

}  // namespace game::houseads
