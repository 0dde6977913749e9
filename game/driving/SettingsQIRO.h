#pragma once
// The settings panel of the menu and the route scenes (controls, graphics, sound, profile) and,
// in a route scene, the pause menu and the trip-end statistics writer.
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/media/AudioMixer.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/player/catalog/BadgeSO.h"

namespace vehicle {
class SteeringWheel;
}

namespace game {

class AudioManager;


class SettingsQIRO : public engine::MonoBehaviour {
public:
    engine::Ref<AudioManager> audioManager;
    engine::Ref<vehicle::SteeringWheel> steeringWheelController;
    std::string menuSceneName = "Menu";
    std::shared_ptr<engine::Sprite> defaultSprite, selectedSprite;
    std::vector<engine::Ref<engine::Image>> tabButtons;
    std::vector<engine::Ref<engine::GameObject>> tabs;
    engine::Ref<engine::Slider> sensitivitySlider;
    engine::Ref<engine::Text> sensiText;
    engine::Vector2 buttonSensiLimit{0.5f, 10.f};
    int steeringSensiLimit[2] = {90, 1260};
    engine::Vector2 tiltSensiLimit{0.5f, 4.f};
    std::shared_ptr<engine::Sprite> selectedControlTypeSprite, defaultControlTypeSprite;
    std::vector<engine::Ref<engine::Image>> controlTypeChooseButtonsImage;
    engine::Ref<engine::Slider> ambientSlider, musicSlider, sfxSlider, trafficSlider;
    engine::Ref<engine::Text> ambientText, musicText, sfxText, trafficText;
    engine::Ref<engine::Text> zarvoIdNameText, usernameText, emailText, totalBusAmountText, playerLevelText,
        totalDistanceTravelledText, totalPlayedMPAmountText;
    engine::Ref<engine::Transform> bagdeHolder;
    std::shared_ptr<BadgeSO> badgeSO;
    engine::Prefab badgePrefab;  // an object with an Image
    engine::Ref<engine::Text> currentCityText, destinationText, playTimeText, totalTravelText;
    std::vector<engine::Ref<engine::Image>> graphicsBtnImages;
    std::vector<engine::Ref<engine::GameObject>> graphicsBtnSelectedImages;
    engine::Color offColor = engine::Color::white();
    engine::Color onColor = engine::Color(0.2f, 0.8f, 0.3f, 1.f);
    engine::Ref<engine::GameObject> graphicsChangeWarnPopup;
    engine::Ref<engine::GameObject> journeyDetail;
    engine::Ref<engine::GameObject> pausePanel;
    bool isEngineOn = false;
    bool hasBadgeData = false;
    int lastSelectedControType = -1;

    void Setup();
    // The panel shown: the first tab, the profile, the stored control type.
    void OnEnable() override;
    void TabButton(int value);
    void ControlTypeChooseBtn(int index);
    void SetTypeOfControl(int type);
    void SensiSlider();
    void SetButtonSensitivity();
    void SetTiltSensitivity();
    void SetSteeringWheelSensitivity();
    void AmbientSlider();
    void MusicSlider();
    void SfxSlider();
    void TrafficSlider();
    void SetQuality(int index);
    void SetScreenResulation(int qualityIndex);
    void SetProfileData();
    void ShowGraphicsWarn();
    void CopyUID();

    void PauseGameBtn();
    void PauseMenuDataUpdate();
    void ResumeGameBtn();
    void GameSaveBtn();
    void BackToMainMenuBtn();

    // Once per trip, however the popup's buttons and the double-coin ad are pressed; a write that
    // failed is sent again on the next press without counting the trip twice.
    void UpdateStatsForWinMissionAndBackToMainMenu();
    void UpdateStatsForFailedMission();
    void QuitMissionBtn();

    // "CurrentResolution" as width and height; the screen's own when absent or malformed.
    static engine::Resolution BaseResolution();
    static float ResolutionFactor(int qualityIndex);
    // The win rate in percent over the counted trips; 0 before any.
    static float WinRate(int wins, int played);

private:
    enum class TripEnd { None, Writing, Failed, Done };
    void StoreTripEnd();
    void ReadBadges();
    bool readingBadges_ = false;
    static void LeaveToMenu(const std::string& menu);
    TripEnd tripEnd_ = TripEnd::None;
};

class AudioManager : public engine::MonoBehaviour {
public:
    std::shared_ptr<engine::AudioMixer> mixer;
    static float ToDecibels(float value);
    void SetAmbientValue(float value);
    void SetMusicValue(float value);
    void SetSfxValue(float value);
    void SetTrafficValue(float value);
};

}  // namespace game
