#include "game/menu/photo/ScreenShotTaker.h"

#include <ctime>
#include <fstream>

#include "engine/core/FileUtil.h"
#include "engine/core/NumberFormat.h"
#include "engine/media/ScreenCapture.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/AdManager.h"
#include "game/player/Global.h"
#include "packages/gallery/PhotoGallery.h"
#include "packages/tween/Tweens.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleManager.h"

namespace game {

using namespace engine;

namespace {

constexpr const char* kAlbum = "ORVA-Main";
constexpr const char* kLastShot = "orva-main-ss.jpg";

void SetAlpha(GameObject* go, bool visible) {
    if (!go) return;
    if (auto* group = go->GetComponent<CanvasGroup>()) group->alpha = visible ? 1.f : 0.f;
    else go->SetActive(visible);
}

}  // namespace

void ScreenShotTaker::Start() {
    if (Transform* cam = screenShotCameraObj.get()) {
        cam->gameObject()->SetActive(false);
        ssPrevPos = cam->position();
        Vector3 e = cam->localEulerAngles();
        ssPrevRot = Vector2(e.x, e.y);
    }
    if (ssSavePanel) ssSavePanel->SetActive(false);
    if (gameLogo) {
        logoStartScale_ = gameLogo->transform()->localScale().x;
        gameLogo->gameObject()->SetActive(true);
        if (logoSizeSlider) logoSizeSlider->SetValueWithoutNotify(logoStartScale_);
    }
    if (fieldOfViewSlider && ssCamera) fieldOfViewSlider->SetValueWithoutNotify(ssCamera->fieldOfView);
    if (Transform* cam = screenShotCameraObj.get()) {
        if (xOffSetSlider) xOffSetSlider->SetValueWithoutNotify(cam->position().x);
        if (yOffSetSlider) yOffSetSlider->SetValueWithoutNotify(cam->position().y);
    }
}

bool ScreenShotTaker::photoModeOn() const {
    return screenShotCameraObj && screenShotCameraObj->gameObject()->activeSelf();
}

void ScreenShotTaker::WatchAdAndTakeSS() {
    if (Global::hasSeasonPass) {
        EnableDisableScreenShotCamera();
        return;
    }
    Ref<ScreenShotTaker> self = this;
    if (auto* ads = AdManager::instance.get())
        ads->ShowGoogleRewardAd([self] {
            if (self) self->EnableDisableScreenShotCamera();
        });
}

void ScreenShotTaker::EnableDisableScreenShotCamera() {
    Transform* cam = screenShotCameraObj.get();
    if (!cam) return;
    const bool on = !cam->gameObject()->activeSelf();
    vehicle::Vehicle* bus = vehicle::VehicleManager::activePlayerVehicle();
    playerBusTrans = bus;
    if (!bus) return;
    if (on) {
        cam->SetParent(bus->transform(), false);
        cam->set_localPosition(setPos);
        cam->set_localEulerAngles(setRot);
        tempDisableObjList.clear();
        for (const auto& go : gObjsToDisable)
            if (go && go->activeInHierarchy()) {
                // Hidden by a clear canvas group counts as not shown either.
                auto* group = go->GetComponent<CanvasGroup>();
                if (!group || group->alpha > 0.f) tempDisableObjList.push_back(go);
            }
        ResetBtns();
    } else {
        cam->SetParent(nullptr);
    }
    if (ssPanel) ssPanel->SetActive(on);
    bus->canControl = !on;
    if (on) bus->KillEngine();
    else bus->StartEngine();
    if (Rigidbody* rb = bus->Rigid()) {
        rb->set_velocity(Vector3::zero());
        rb->set_angularVelocity(Vector3::zero());
    }
    for (const auto& go : tempDisableObjList) SetAlpha(go.get(), !on);
    if (!on) tempDisableObjList.clear();
    if (GameObject* console = GameObject::Find("LogConsole")) SetAlpha(console, !on);
    cam->gameObject()->SetActive(on);
}

void ScreenShotTaker::Reset() {
    if (Transform* cam = screenShotCameraObj.get()) {
        cam->set_position(ssPrevPos);
        cam->set_localEulerAngles(Vector3(ssPrevRot.x, ssPrevRot.y, 0));
    }
    EnableDisableScreenShotCamera();
    // The logo goes back to the size it started with, where its slider starts too.
    ChangeLogoSize(logoStartScale_);
    if (logoSizeSlider) logoSizeSlider->SetValueWithoutNotify(logoStartScale_);
}

void ScreenShotTaker::RollCamera(float) {
    Transform* cam = screenShotCameraObj.get();
    if (!cam || !rollCameraSlider) return;
    Vector3 e = cam->localEulerAngles();
    cam->set_localEulerAngles(Vector3(e.x, e.y, rollCameraSlider->value()));
}

void ScreenShotTaker::ChangeCameraXOffset(float v) {
    if (Transform* cam = screenShotCameraObj.get()) {
        Vector3 p = cam->localPosition();
        cam->set_localPosition(Vector3(v, p.y, p.z));
    }
}

void ScreenShotTaker::ChangeCameraYOffset(float v) {
    if (Transform* cam = screenShotCameraObj.get()) {
        Vector3 p = cam->localPosition();
        cam->set_localPosition(Vector3(p.x, v, p.z));
    }
}

void ScreenShotTaker::ChangeFOV(float v) {
    if (ssCamera) ssCamera->fieldOfView = v;
}

void ScreenShotTaker::ChangeLogoSize(float s) {
    if (gameLogo) gameLogo->transform()->set_localScale(Vector3(s, s, 1));
}

void ScreenShotTaker::TakeSS() {
    if (ssOptionPanelCanvasGroup) ssOptionPanelCanvasGroup->alpha = 0.f;
    StartCoroutine(Capture());
}

Vector2 ScreenShotTaker::PreviewSize(int w, int h) {
    float k = w > 2500 ? 0.6f : w > 1500 ? 0.7f : w > 1100 ? 0.9f : 1.f;
    return Vector2(k * static_cast<float>(w), k * static_cast<float>(h));
}

Routine ScreenShotTaker::Capture() {
    co_await WaitForEndOfFrame();
    std::shared_ptr<Texture2D> shot = ScreenCapture::CaptureScreenshotAsTexture();
    byteArrayForSS = shot->EncodeToJPG();
    {
        std::ofstream out(Application::persistentDataPath() + "/" + kLastShot, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(byteArrayForSS.data()), static_cast<std::streamsize>(byteArrayForSS.size()));
    }
    co_await WaitForEndOfFrame();

    if (audioSource) audioSource->Play();
    if (ssSavePanel) ssSavePanel->SetActive(true);
    if (CanvasGroup* flash = ssEffectImg.get()) {
        flash->gameObject()->SetActive(true);
        // A white flash that fades away.
        flash->alpha = 1.f;
        Ref<CanvasGroup> f = flash;
        tween::Tweens::Fade(flash, 0.f, fadeTweanTime)->OnComplete([f] {
            if (!f) return;
            f->gameObject()->SetActive(false);
            f->transform()->set_localScale(Vector3::one());
            f->alpha = 1.f;
        });
    }
    auto picture = std::make_shared<Texture2D>(2, 2);
    picture->LoadImage(std::span<const std::uint8_t>(byteArrayForSS.data(), byteArrayForSS.size()));
    shown_ = picture;
    Vector2 size = PreviewSize(picture->width(), picture->height());
    if (RawImage* img = ssDisplayImg.get()) {
        img->texture = picture;
        img->transform()->set_localScale(Vector3::one());
        img->SetNativeSize();
        img->rectTransform()->set_sizeDelta(size);
    }
    Debug::Log("Size: " + std::to_string(picture->width()) + " X " + std::to_string(picture->height()) +
               ", SizeDelte: (" + NumberFormat::Format(size.x, "0.00") + ", " + NumberFormat::Format(size.y, "0.00") + ")");
}

std::string ScreenShotTaker::StampOf(std::int64_t unixSeconds) {
    static const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    char day[8], clock[16];
    std::snprintf(day, sizeof day, "%02d", local.tm_mday);
    std::snprintf(clock, sizeof clock, "%02d%02d%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return std::string(day) + "-" + months[local.tm_mon] + "-" + std::to_string(local.tm_year + 1900) + " " + clock;
}

void ScreenShotTaker::SaveSS() {
    if (byteArrayForSS.empty()) return;
    const std::string name = fileName + StampOf(static_cast<std::int64_t>(std::time(nullptr))) + ".jpg";
    std::string path;
    // "Saved" only once the picture is in the gallery; a failed save leaves the button to retry.
    if (!gallery::PhotoGallery::SaveImageToGallery(byteArrayForSS, kAlbum, name, &path)) {
        Debug::LogWarning("The picture could not be saved to the gallery");
        if (saveBtn) {
            saveBtn->interactable = true;
            SetCaption(saveBtn.get(), "Save");
        }
        return;
    }
    savedPath_ = path;
    if (saveBtn) {
        saveBtn->interactable = false;
        SetCaption(saveBtn.get(), "Saved");
    }
}

// Sharing needs the phone's share sheet, which this machine does not have.
void ScreenShotTaker::ShareSS() {}

void ScreenShotTaker::SetCaption(Button* button, const std::string& text) {
    if (!button) return;
    if (auto* label = button->GetComponentInChildren<Text>(true)) label->text = text;
}

void ScreenShotTaker::DisableScreenShotDisplayPanel() {
    if (ssSavePanel) ssSavePanel->SetActive(false);
    if (ssOptionPanelCanvasGroup) ssOptionPanelCanvasGroup->alpha = 1.f;
    ResetBtns();
}

void ScreenShotTaker::ResetBtns() {
    for (auto [button, caption] : {std::pair{shareBtn.get(), "Share"}, std::pair{saveBtn.get(), "Save"}}) {
        if (!button) continue;
        button->interactable = true;
        SetCaption(button, caption);
    }
}

}  // namespace game
