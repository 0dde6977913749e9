#pragma once
// Photo mode: the bus stops, a free camera near it frames a picture (roll, offsets, field of
// view, the game's logo), the picture is taken, previewed and saved to the phone's gallery.
// Opening it costs a rewarded ad unless the player holds the season pass.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/media/AudioSource.h"
#include "engine/media/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Slider.h"

namespace vehicle {
class Vehicle;
}

namespace game {

class ScreenShotTaker : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Transform> screenShotCameraObj;
    engine::Ref<engine::Image> gameLogo;
    std::vector<engine::Ref<engine::GameObject>> gObjsToDisable;
    engine::Ref<engine::Camera> ssCamera;
    engine::Ref<engine::GameObject> ssPanel, ssSavePanel;
    engine::Ref<engine::RawImage> ssDisplayImg;
    engine::Ref<engine::CanvasGroup> ssEffectImg, ssOptionPanelCanvasGroup;
    engine::Ref<engine::Slider> rollCameraSlider, xOffSetSlider, yOffSetSlider, logoSizeSlider, fieldOfViewSlider;
    engine::Ref<engine::Button> saveBtn, shareBtn;
    float fadeTweanTime = 1.f;
    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<vehicle::Vehicle> playerBusTrans;
    std::string fileName = "ORVA_Main_SS";
    engine::Vector3 ssPrevPos;
    engine::Vector2 ssPrevRot;
    std::vector<std::uint8_t> byteArrayForSS;
    std::vector<engine::Ref<engine::GameObject>> tempDisableObjList;
    engine::Vector3 setPos, setRot;

    void Start() override;

    void WatchAdAndTakeSS();
    void EnableDisableScreenShotCamera();
    void Reset();
    void RollCamera(float);
    void ChangeCameraXOffset(float v);
    void ChangeCameraYOffset(float v);
    void ChangeFOV(float v);
    void ChangeLogoSize(float s);
    void TakeSS();
    void SaveSS();
    void ShareSS();
    void DisableScreenShotDisplayPanel();
    void ResetBtns();

    bool photoModeOn() const;
    // Where the last saved picture went; empty before one was saved.
    const std::string& savedPath() const { return savedPath_; }
    // The preview's size for a picture of w x h pixels.
    static engine::Vector2 PreviewSize(int w, int h);
    // "dd-MMMM-yyyy HHmmss" of a local time.
    static std::string StampOf(std::int64_t unixSeconds);

private:
    engine::Routine Capture();
    static void SetCaption(engine::Button* button, const std::string& text);
    float logoStartScale_ = 1.f;
    std::string savedPath_;
    std::shared_ptr<engine::Texture2D> shown_;
};

}  // namespace game
