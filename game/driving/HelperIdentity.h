#pragma once
// The bus's driving-assistant voice switch: the sensors' audio is on or muted by the player's
// choice, kept in the "helperVolume" preference; a player who never switched it on hears nothing.
#include <vector>

#include "engine/Engine.h"
#include "engine/media/AudioSource.h"
#include "engine/ui/Button.h"

namespace game {

class HelperIdentity : public engine::MonoBehaviour {
public:
    static constexpr const char* VolumeKey = "helperVolume";

    engine::Ref<engine::GameObject> sensor;
    engine::Ref<engine::AudioSource> sensorAudioSource;
    std::vector<engine::Ref<engine::GameObject>> childObjects;
    bool isMute = true;

    void Start() override;
    void OnDestroy() override;
    void Btn_Toggle();
    // Fills the fields from `sensor`: its audio source and its direct children.
    void Setup();

private:
    void Show();
    engine::Ref<engine::Button> boundButton_;
};

}  // namespace game
