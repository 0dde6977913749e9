#include "scenes/PhotoMode.h"

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "engine/media/Camera.h"
#include "engine/media/Texture2D.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UI.h"
#include "game/menu/photo/DragAndRotate.h"
#include "game/menu/photo/ScreenShotTaker.h"
#include "scenes/UiBuild.h"

namespace scenes {

using namespace engine;
using namespace game;

namespace {

using ui::Place;
using ui::Widget;

Text* Caption(Transform* parent, const std::string& text, int size = 20) {
    return ui::Caption(parent, text, size, Color::black());
}

Button* MakeButton(const std::string& name, Transform* parent, const std::string& caption, Vector2 corner,
                   Vector2 offset, Vector2 size) {
    GameObject* go = Widget(name, parent);
    go->AddComponent<Image>()->color = Color(0.93f, 0.76f, 0.25f, 1.f);
    Caption(go->transform(), caption);
    Place(go, corner, offset, size);
    return go->AddComponent<Button>();
}

Slider* MakeSlider(const std::string& name, Transform* parent, float y, float lo, float hi) {
    GameObject* row = Widget(name, parent);
    Place(row, {0, 1}, {10, y}, {300, 36});
    auto* label = Widget("Label", row->transform())->AddComponent<Text>();
    label->text = name;
    label->fontSize = 16;
    label->color = Color::white();
    Place(label->gameObject(), {0, 0.5f}, {0, 0}, {110, 30});
    GameObject* bar = Widget("Bar", row->transform());
    bar->AddComponent<Image>()->color = Color(0.85f, 0.87f, 0.9f, 1.f);
    Place(bar, {1, 0.5f}, {0, 0}, {180, 24});
    auto* slider = bar->AddComponent<Slider>();
    slider->set_minValue(lo);
    slider->set_maxValue(hi);
    return slider;
}

}  // namespace

void BuildPhotoMode(GameObject* hud) {
    GameObject* camGo = GameObject::Create("PhotoCamera");
    auto* camera = camGo->AddComponent<Camera>();
    camera->depth = 5.f;  // over the chase camera while it is out
    camera->farClipPlane = 1500.f;
    camera->cullingMask = ~(1 << 30);
    auto* drag = camGo->AddComponent<DragAndRotate>();
    drag->yRotMinMaxClamp = {-180.f, 180.f};
    drag->maxMoveDistance = 12.f;

    GameObject* canvas = Widget("PhotoUI", nullptr);
    canvas->AddComponent<Canvas>()->sortingOrder = 15;
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1280, 720};
    scaler->matchWidthOrHeight = 0.5f;
    auto* taker = canvas->AddComponent<ScreenShotTaker>();
    taker->screenShotCameraObj = camGo->transform();
    taker->ssCamera = camera;
    taker->gObjsToDisable.push_back(hud);
    taker->setPos = {4.f, 2.5f, 9.f};
    taker->setRot = {12.f, -155.f, 0.f};
    taker->audioSource = canvas->AddComponent<AudioSource>();
    taker->audioSource->clip = AudioClip::Create("shutter", 0.3f);

    // The framing controls, over the picture that one finger drags round.
    GameObject* panel = Widget("PhotoPanel", canvas->transform());
    panel->GetComponent<RectTransform>()->FillParent();
    taker->ssPanel = panel;
    GameObject* area = Widget("DragArea", panel->transform());
    area->GetComponent<RectTransform>()->FillParent();
    area->AddComponent<Image>()->color = Color(0, 0, 0, 0.01f);
    drag->dragSurface = area;
    GameObject* logo = Widget("GameLogo", panel->transform());
    Place(logo, {1, 0}, {-20, 20}, {160, 60});
    taker->gameLogo = logo->AddComponent<Image>();
    taker->gameLogo->color = Color(1.f, 0.62f, 0.12f, 0.9f);
    taker->gameLogo->raycastTarget = false;
    auto* logoText = Caption(logo->transform(), "CITYBUS", 26);
    logoText->color = Color::white();
    GameObject* options = Widget("Options", panel->transform());
    Place(options, {0, 1}, {20, -20}, {320, 330});
    options->AddComponent<Image>()->color = Color(0, 0, 0, 0.5f);
    taker->ssOptionPanelCanvasGroup = options->AddComponent<CanvasGroup>();
    taker->rollCameraSlider = MakeSlider("Roll", options->transform(), -10, -45, 45);
    taker->xOffSetSlider = MakeSlider("XOffset", options->transform(), -50, -10, 10);
    taker->yOffSetSlider = MakeSlider("YOffset", options->transform(), -90, 0.5f, 8);
    taker->logoSizeSlider = MakeSlider("LogoSize", options->transform(), -130, 0.3f, 2);
    taker->fieldOfViewSlider = MakeSlider("FieldOfView", options->transform(), -170, 25, 90);
    Ref<ScreenShotTaker> t = taker;
    taker->rollCameraSlider->onValueChanged.AddPersistentListener(taker, "RollCamera", [t](float v) {
        if (t) t->RollCamera(v);
    });
    taker->xOffSetSlider->onValueChanged.AddPersistentListener(taker, "ChangeCameraXOffset", [t](float v) {
        if (t) t->ChangeCameraXOffset(v);
    });
    taker->yOffSetSlider->onValueChanged.AddPersistentListener(taker, "ChangeCameraYOffset", [t](float v) {
        if (t) t->ChangeCameraYOffset(v);
    });
    taker->logoSizeSlider->onValueChanged.AddPersistentListener(taker, "ChangeLogoSize", [t](float v) {
        if (t) t->ChangeLogoSize(v);
    });
    taker->fieldOfViewSlider->onValueChanged.AddPersistentListener(taker, "ChangeFOV", [t](float v) {
        if (t) t->ChangeFOV(v);
    });
    drag->moveForwardButton = MakeButton("Forward", options->transform(), "FORWARD", {0, 0}, {10, 60}, {140, 44});
    drag->moveBackwardButton = MakeButton("Backward", options->transform(), "BACK", {1, 0}, {-10, 60}, {140, 44});
    MakeButton("TakePicture", options->transform(), "TAKE", {0, 0}, {10, 10}, {140, 44})
        ->onClick.AddPersistentListener(taker, "TakeSS", [t] {
            if (t) t->TakeSS();
        });
    MakeButton("Close", options->transform(), "CLOSE", {1, 0}, {-10, 10}, {140, 44})
        ->onClick.AddPersistentListener(taker, "Reset", [t] {
            if (t) t->Reset();
        });

    // The taken picture with its buttons, and the flash over everything.
    GameObject* preview = Widget("PhotoPreview", canvas->transform());
    preview->GetComponent<RectTransform>()->FillParent();
    preview->AddComponent<Image>()->color = Color(0, 0, 0, 0.7f);
    taker->ssSavePanel = preview;
    GameObject* picture = Widget("Picture", preview->transform());
    Place(picture, {0.5f, 0.5f}, {0, 30}, {640, 360});
    taker->ssDisplayImg = picture->AddComponent<RawImage>();
    taker->saveBtn = MakeButton("Save", preview->transform(), "Save", {0.5f, 0}, {-160, 20}, {140, 50});
    taker->shareBtn = MakeButton("Share", preview->transform(), "Share", {0.5f, 0}, {0, 20}, {140, 50});
    Button* back = MakeButton("Back", preview->transform(), "Back", {0.5f, 0}, {160, 20}, {140, 50});
    taker->saveBtn->onClick.AddPersistentListener(taker, "SaveSS", [t] {
        if (t) t->SaveSS();
    });
    taker->shareBtn->onClick.AddPersistentListener(taker, "ShareSS", [t] {
        if (t) t->ShareSS();
    });
    back->onClick.AddPersistentListener(taker, "DisableScreenShotDisplayPanel", [t] {
        if (t) t->DisableScreenShotDisplayPanel();
    });
    GameObject* flash = Widget("Flash", canvas->transform());
    flash->GetComponent<RectTransform>()->FillParent();
    auto* flashImage = flash->AddComponent<Image>();
    flashImage->raycastTarget = false;
    taker->ssEffectImg = flash->AddComponent<CanvasGroup>();
    flash->SetActive(false);
    panel->SetActive(false);

    Button* open = MakeButton("PhotoButton", hud->transform(), "PHOTO", {0, 1}, {610, -20}, {100, 64});
    open->onClick.AddPersistentListener(taker, "WatchAdAndTakeSS", [t] {
        if (t) t->WatchAdAndTakeSS();
    });
}

}  // namespace scenes
