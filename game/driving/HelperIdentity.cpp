#include "game/driving/HelperIdentity.h"

#include "game/driving/GameController.h"
#include "game/driving/GameUIController.h"
#include "game/driving/HudAccess.h"

namespace game {

using namespace engine;

using hud::Ui;

void HelperIdentity::Start() {
    isMute = PlayerPrefs::GetInt(VolumeKey, 0) != 1;
    Show();
    if (auto* ui = Ui(); ui && ui->helperVoiceToggleBtn) {
        boundButton_ = ui->helperVoiceToggleBtn;
        boundButton_->onClick.AddListener(this, "Btn_Toggle", [this] { Btn_Toggle(); });
    }
}

// Only this bus's own listener goes: the button outlives the bus.
void HelperIdentity::OnDestroy() {
    if (auto* button = boundButton_.get()) button->onClick.RemoveListener(this, "Btn_Toggle");
}

void HelperIdentity::Btn_Toggle() {
    isMute = !isMute;
    PlayerPrefs::SetInt(VolumeKey, isMute ? 0 : 1);
    Show();
}

void HelperIdentity::Show() {
    if (auto* source = sensorAudioSource.get()) source->volume = isMute ? 0.f : 1.f;
    if (auto* ui = Ui(); ui && ui->helperVoiceOnImage) ui->helperVoiceOnImage->SetActive(!isMute);
}

void HelperIdentity::Setup() {
    childObjects.clear();
    GameObject* s = sensor.get();
    if (!s) return;
    sensorAudioSource = s->GetComponent<AudioSource>();
    Transform* t = s->transform();
    for (int i = 0; i < t->childCount(); ++i) childObjects.push_back(t->GetChild(i)->gameObject());
}

}  // namespace game
