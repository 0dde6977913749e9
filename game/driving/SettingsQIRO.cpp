#include "game/driving/SettingsQIRO.h"

#include "game/multiplayer/NetworkController.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "engine/core/GUIUtility.h"
#include "engine/core/NumberFormat.h"
#include "game/driving/GameController.h"
#include "game/driving/GameUIController.h"
#include "game/player/DataManager.h"
#include "game/driving/GameSaveLoad.h"
#include "game/driving/GameTimer.h"
#include "game/driving/MinimapManager.h"
#include "game/driving/PassengerHandler.h"
#include "game/driving/TimeScaleOwner.h"
#include "packages/vehicle/SteeringWheel.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleCamera.h"
#include "packages/vehicle/VehicleManager.h"
#include "game/player/BackendController.h"
#include "game/player/Global.h"
#include "game/shared/ClearChildren.h"
#include "game/player/GlobalData.h"
#include "game/shared/Waiter.h"

namespace game {

using namespace engine;
using vehicle::MobileController;
using vehicle::VehicleCamera;
using vehicle::VehicleManager;

namespace {

std::string Uid() { return Global::zarvoUser ? Global::zarvoUser->UID : std::string(); }

float SliderValue(const Ref<Slider>& s) { return s ? s->value() : 0.f; }

bool ParseInt(std::string_view text, int& out) {
    if (text.empty()) return false;
    auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

}  // namespace

// ---------------------------------------------------------------- audio

float AudioManager::ToDecibels(float value) {
    return 20.f * std::log10(std::clamp(value / 100.f, 0.f, 1.f) * 0.9999f + 0.0001f);
}
void AudioManager::SetAmbientValue(float v) { if (mixer) mixer->SetFloat("ambient", ToDecibels(v)); }
void AudioManager::SetMusicValue(float v) { if (mixer) mixer->SetFloat("music", ToDecibels(v)); }
void AudioManager::SetSfxValue(float v) { if (mixer) mixer->SetFloat("sfx", ToDecibels(v)); }
void AudioManager::SetTrafficValue(float v) { if (mixer) mixer->SetFloat("traffic", ToDecibels(v)); }

// ---------------------------------------------------------------- settings

void SettingsQIRO::Setup() {
    ControlTypeChooseBtn(PlayerPrefs::GetInt("_ctrl", 0));
    int vdo = PlayerPrefs::GetInt("VDO", 1);
    SetQuality(vdo);
    SetScreenResulation(vdo);
    struct Row {
        Ref<Slider> slider;
        Ref<Text> label;
        const char* key;
    };
    for (const Row& row : {Row{sfxSlider, sfxText, "sfx"}, Row{ambientSlider, ambientText, "ambientVolume"},
                           Row{trafficSlider, trafficText, "trafficVolume"}, Row{musicSlider, musicText, "musicVolume"}}) {
        float v = static_cast<float>(PlayerPrefs::GetInt(row.key, 70));
        if (row.slider) row.slider->SetValueWithoutNotify(v);
        if (row.label) row.label->text = NumberFormat::Format(v, "0");
    }
    if (audioManager) {
        audioManager->SetSfxValue(static_cast<float>(PlayerPrefs::GetInt("sfx", 70)));
        audioManager->SetAmbientValue(static_cast<float>(PlayerPrefs::GetInt("ambientVolume", 70)));
        audioManager->SetTrafficValue(static_cast<float>(PlayerPrefs::GetInt("trafficVolume", 70)));
        audioManager->SetMusicValue(static_cast<float>(PlayerPrefs::GetInt("musicVolume", 70)));
    }
}

void SettingsQIRO::OnEnable() {
    TabButton(0);
    SetProfileData();
    ControlTypeChooseBtn(PlayerPrefs::GetInt("_ctrl", 0));
}

void SettingsQIRO::TabButton(int value) {
    for (size_t i = 0; i < tabButtons.size(); ++i)
        if (auto* img = tabButtons[i].get()) img->sprite = static_cast<int>(i) == value ? selectedSprite : defaultSprite;
    for (size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i]) tabs[i]->SetActive(static_cast<int>(i) == value);
}

void SettingsQIRO::ControlTypeChooseBtn(int index) {
    if (index == lastSelectedControType) return;
    for (size_t i = 0; i < controlTypeChooseButtonsImage.size(); ++i)
        if (auto* img = controlTypeChooseButtonsImage[i].get())
            img->sprite = static_cast<int>(i) == index ? selectedControlTypeSprite : defaultControlTypeSprite;
    SetTypeOfControl(index);
    lastSelectedControType = index;
}

void SettingsQIRO::SetTypeOfControl(int type) {
    auto show = [this](bool on) {
        if (sensitivitySlider) sensitivitySlider->gameObject()->SetActive(on);
    };
    if (type == 2) {
        show(true);
        VehicleManager::SetMobileController(MobileController::SteeringWheel);
        if (sensitivitySlider) sensitivitySlider->SetValueWithoutNotify(static_cast<float>(PlayerPrefs::GetInt("steeringSensi", 90)));
        SetSteeringWheelSensitivity();
    } else if (type == 1) {
        show(true);
        VehicleManager::SetMobileController(MobileController::Gyro);
        if (sensitivitySlider) sensitivitySlider->SetValueWithoutNotify(static_cast<float>(PlayerPrefs::GetInt("tiltSensi", 43)));
        SetTiltSensitivity();
    } else if (type == 0) {
        show(false);
        VehicleManager::SetMobileController(MobileController::TouchScreen);
    }
    PlayerPrefs::SetInt("_ctrl", type);
}

void SettingsQIRO::SensiSlider() {
    if (sensiText) sensiText->text = NumberFormat::Format(SliderValue(sensitivitySlider), "0");
    switch (VehicleManager::mobileController) {
        case MobileController::SteeringWheel: SetSteeringWheelSensitivity(); break;
        case MobileController::Gyro: SetTiltSensitivity(); break;
        case MobileController::TouchScreen: SetButtonSensitivity(); break;
    }
}

void SettingsQIRO::SetButtonSensitivity() {
    float v = SliderValue(sensitivitySlider);
    float c = std::clamp(v / 100.f, 0.f, 1.f);
    VehicleManager::UIButtonSensitivity = (buttonSensiLimit.x + (buttonSensiLimit.y - buttonSensiLimit.x) * c);
    PlayerPrefs::SetInt("buttonSensi", static_cast<int>(v));
}

void SettingsQIRO::SetTiltSensitivity() {
    float v = SliderValue(sensitivitySlider);
    float c = std::clamp(v / 100.f, 0.f, 1.f);
    VehicleManager::gyroSensitivity = (tiltSensiLimit.x + (tiltSensiLimit.y - tiltSensiLimit.x) * c);
    PlayerPrefs::SetInt("tiltSensi", static_cast<int>(v));
}

void SettingsQIRO::SetSteeringWheelSensitivity() {
    float v = SliderValue(sensitivitySlider);
    float c = std::clamp(v / 100.f, 0.f, 1.f);
    PlayerPrefs::SetInt("steeringSensi", static_cast<int>(v));
    float lo = static_cast<float>(steeringSensiLimit[0]), hi = static_cast<float>(steeringSensiLimit[1]);
    if (steeringWheelController) steeringWheelController->steerAngleMaximum = static_cast<int>(lo + (hi - lo) * c);
}

void SettingsQIRO::AmbientSlider() {
    float v = SliderValue(ambientSlider);
    if (ambientText) ambientText->text = NumberFormat::Format(v, "0");
    if (audioManager) audioManager->SetAmbientValue(v);
    PlayerPrefs::SetInt("ambientVolume", static_cast<int>(v));
}
void SettingsQIRO::MusicSlider() {
    float v = SliderValue(musicSlider);
    if (musicText) musicText->text = NumberFormat::Format(v, "0");
    if (audioManager) audioManager->SetMusicValue(v);
    PlayerPrefs::SetInt("musicVolume", static_cast<int>(v));
}
void SettingsQIRO::SfxSlider() {
    float v = SliderValue(sfxSlider);
    if (sfxText) sfxText->text = NumberFormat::Format(v, "0");
    if (audioManager) audioManager->SetSfxValue(v);
    PlayerPrefs::SetInt("sfx", static_cast<int>(v));
}
void SettingsQIRO::TrafficSlider() {
    float v = SliderValue(trafficSlider);
    if (trafficText) trafficText->text = NumberFormat::Format(v, "0");
    if (audioManager) audioManager->SetTrafficValue(v);
    PlayerPrefs::SetInt("trafficVolume", static_cast<int>(v));
}

void SettingsQIRO::SetQuality(int index) {
    PlayerPrefs::SetInt("VDO", index);
    for (size_t i = 0; i < graphicsBtnImages.size(); ++i)
        if (auto* img = graphicsBtnImages[i].get()) img->color = static_cast<int>(i) == index ? onColor : offColor;
    for (size_t i = 0; i < graphicsBtnSelectedImages.size(); ++i)
        if (auto* mark = graphicsBtnSelectedImages[i].get()) mark->SetActive(static_cast<int>(i) == index);
}

Resolution SettingsQIRO::BaseResolution() {
    Resolution screen = Screen::currentResolution();
    if (!PlayerPrefs::HasKey("CurrentResolution")) return screen;
    std::string text = PlayerPrefs::GetString("CurrentResolution", "");
    auto x = text.find('x');
    int w = 0, h = 0;
    if (x == std::string::npos || !ParseInt(std::string_view(text).substr(0, x), w) ||
        !ParseInt(std::string_view(text).substr(x + 1), h) || w <= 0 || h <= 0) {
        Debug::LogWarning("CurrentResolution \"" + text + "\" is not width x height; using the screen's");
        return screen;
    }
    return {w, h};
}

float SettingsQIRO::ResolutionFactor(int qualityIndex) {
    switch (qualityIndex) {
        case 0: return 0.6f;
        case 1: return 0.8f;
        case 2: return 0.9f;
        default: return 1.0f;
    }
}

void SettingsQIRO::SetScreenResulation(int qualityIndex) {
    Resolution base = BaseResolution();
    float f = ResolutionFactor(qualityIndex);
    Screen::SetResolution(static_cast<int>(f * static_cast<float>(base.width)),
                          static_cast<int>(f * static_cast<float>(base.height)), true);
    QualitySettings::SetQualityLevel(qualityIndex);
}

void SettingsQIRO::SetProfileData() {
    auto two = [](double v) { return NumberFormat::Format(v, "00"); };
    if (Global::user) {
        if (zarvoIdNameText) zarvoIdNameText->text = Global::user->Username;
        if (usernameText) usernameText->text = Global::user->Username;
    }
    if (emailText && Global::zarvoUser) emailText->text = Global::zarvoUser->Email;
    if (totalBusAmountText)
        totalBusAmountText->text = two(static_cast<double>(Global::ownedBuses.size() + Global::ownedPremiumBuses.size()));
    if (Global::statistics) {
        if (playerLevelText) playerLevelText->text = two(Global::statistics->level);
        if (totalDistanceTravelledText) totalDistanceTravelledText->text = two(Global::statistics->travelledDistance);
        if (totalPlayedMPAmountText) totalPlayedMPAmountText->text = two(Global::statistics->totalMatchesMP);
    }
    if (!hasBadgeData) ReadBadges();
}

void SettingsQIRO::ReadBadges() {
    auto* backend = BackendController::instance.get();
    // Only a panel with a place for the badges reads them.
    if (!backend || readingBadges_ || !bagdeHolder) return;
    readingBadges_ = true;
    Ref<SettingsQIRO> self(this);
    backend->GetSeasonBadge(Uid())
        .OnSuccess([self](const firebase::KeyedTable<int>& seasons) {
            if (!self) return;
            self->readingBadges_ = false;
            if (Transform* holder = self->bagdeHolder.get()) {
                ClearChildren(holder);
                if (self->badgeSO && self->badgePrefab)
                    for (const auto& [season, value] : seasons)
                        for (const auto& badge : self->badgeSO->badges) {
                            if (badge.id != season) continue;
                            GameObject* go = Instantiate(self->badgePrefab, holder);
                            go->name = badge.id;
                            if (auto* img = go->GetComponent<Image>())
                                img->sprite = value == 1 ? badge.spritePremium : badge.spriteNormal;
                        }
            }
            self->hasBadgeData = true;
        })
        .OnError([self](const std::exception& e) {
            Debug::LogWarning(std::string("season badges not read: ") + e.what());
            if (self) self->readingBadges_ = false;
        });
}

void SettingsQIRO::ShowGraphicsWarn() {
    Ref<GameObject> popup = graphicsChangeWarnPopup;
    Waiter::Wait(0.2f, [popup] {
        if (popup) popup->SetActive(true);
    }, this);
}

void SettingsQIRO::CopyUID() { GUIUtility::systemCopyBuffer = Global::zarvoUser ? Global::zarvoUser->UID : std::string(); }

// ---------------------------------------------------------------- pause

void SettingsQIRO::PauseGameBtn() {
    // One pause however often it is pressed: a second press would count a second hold and
    // remember the engine it stopped itself as off.
    if (TimeScaleOwner::IsHeld(TimeScaleOwner::kPause)) return;
    if (journeyDetail) journeyDetail->SetActive(GlobalData::GAME_MODE_TYPE == GameMode::Career);
    auto* bus = VehicleManager::activePlayerVehicle();
    isEngineOn = bus && bus->engineRunning();
    if (bus) bus->KillEngine();
    TimeScaleOwner::Hold(TimeScaleOwner::kPause);
    auto* gc = GameController::instance.get();
    if (gc && gc->gameTimer) gc->gameTimer->PauseGameTimer();
    if (pausePanel) pausePanel->SetActive(true);
    PauseMenuDataUpdate();
}

void SettingsQIRO::PauseMenuDataUpdate() {
    if (currentCityText) currentCityText->text = GlobalData::SELECTED_TERMINAL_NAME;
    if (destinationText) destinationText->text = GlobalData::SELECTED_ROUTE_NAME;
    if (playTimeText) playTimeText->text = NumberFormat::Composite("{0} min", GlobalData::PLAY_TIME);
    if (totalTravelText) totalTravelText->text = NumberFormat::Composite("{0} KM", GlobalData::DISTANCE_BTW_TERMINAL_ROUTE);
}

void SettingsQIRO::ResumeGameBtn() {
    auto* gc = GameController::instance.get();
    if (gc && gc->gameTimer) gc->gameTimer->StartGameTimer();
    if (auto* bus = VehicleManager::activePlayerVehicle(); bus && isEngineOn) bus->StartEngine();
    if (pausePanel) pausePanel->SetActive(false);
    TimeScaleOwner::Release(TimeScaleOwner::kPause);
}

void SettingsQIRO::GameSaveBtn() {
    if (GlobalData::GAME_MODE_TYPE == GameMode::Career && GameSaveLoad::self) GameSaveLoad::self->SaveGame();
    else if (GlobalData::GAME_MODE_TYPE == GameMode::Multiplayer) {
        Debug::Log("multiplayer game save runned");
        NetworkController::DisconnectFromService();
    }
}

void SettingsQIRO::LeaveToMenu(const std::string& menu) {
    TimeScaleOwner::ReleaseAll();
    GlobalData::busSpawned = false;
    if (GameSaveLoad::self) GameSaveLoad::self->Btn_DeleteSavedData();
    SceneManager::LoadSceneAsync(menu, LoadSceneMode::Single);
}

void SettingsQIRO::BackToMainMenuBtn() {
    if (auto* cam = VehicleManager::activePlayerCamera()) cam->ChangeCamera(VehicleCamera::CameraMode::TPS);
    LeaveToMenu(menuSceneName);
}

float SettingsQIRO::WinRate(int wins, int played) {
    if (played <= 0) return 0.f;
    return static_cast<float>(wins) / static_cast<float>(played) * 100.f;
}

void SettingsQIRO::UpdateStatsForWinMissionAndBackToMainMenu() {
    if (tripEnd_ == TripEnd::Writing || tripEnd_ == TripEnd::Done) return;
    if (tripEnd_ == TripEnd::None) {
        if (!Global::statistics) Global::statistics = Statistics{};
        Statistics& s = *Global::statistics;
        s.totalMatchesWin += 1;
        s.totalMatchesPlayed += 1;
        // 2^level x 100 outgrows an int from level 25 up; no experience total reaches it there.
        double threshold = std::ldexp(100.0, std::max(s.level, 0));
        if (static_cast<double>(s.totalXP) >= threshold) {
            s.level += 1;
            s.totalXP -= static_cast<int>(threshold);
        }
        s.travelledDistance += static_cast<float>(GlobalData::DISTANCE_BTW_TERMINAL_ROUTE);
        s.matchWinRate = WinRate(s.totalMatchesWin, s.totalMatchesPlayed);
        std::string runKey = PlayerPrefs::GetString("bs", "") + "_run";
        PlayerPrefs::SetFloat(runKey, PlayerPrefs::GetFloat(runKey, 0.f) +
                                          static_cast<float>(GlobalData::DISTANCE_BTW_TERMINAL_ROUTE));
    }
    StoreTripEnd();
}

void SettingsQIRO::StoreTripEnd() {
    tripEnd_ = TripEnd::Writing;
    auto* backend = BackendController::instance.get();
    std::string menu = menuSceneName;
    if (!backend) {
        tripEnd_ = TripEnd::Done;
        LeaveToMenu(menu);
        return;
    }
    Ref<SettingsQIRO> self(this);
    auto* gc = GameController::instance.get();
    if (gc && gc->gameUIController) gc->gameUIController->ShowTripEndError(false);
    // The gateway caches what it sends; a refused trip end puts the device's copy back.
    std::optional<Statistics> cached;
    if (DataManager::self) cached = DataManager::self->GetStat();
    backend->StoreStatistics(Uid(), Global::statistics)
        .OnSuccess([self, menu] {
            if (self) self->tripEnd_ = TripEnd::Done;
            LeaveToMenu(menu);
        })
        .OnError([self, cached](const std::exception& e) {
            Debug::LogError(std::string("trip statistics not stored: ") + e.what());
            if (cached && DataManager::self) DataManager::self->SaveStat(*cached);
            if (!self) return;
            self->tripEnd_ = TripEnd::Failed;
            // MENU stays live and writes again.
            auto* gc = GameController::instance.get();
            if (gc && gc->gameUIController) gc->gameUIController->ShowTripEndError(true);
        });
}

void SettingsQIRO::UpdateStatsForFailedMission() {
    if (!Global::statistics) Global::statistics = Statistics{};
    Statistics& s = *Global::statistics;
    s.totalMatchesPlayed += 1;
    s.matchWinRate = WinRate(s.totalMatchesWin, s.totalMatchesPlayed);
    if (auto* backend = BackendController::instance.get()) backend->StoreStatistics(Uid(), Global::statistics);
    if (GameSaveLoad::self) GameSaveLoad::self->Btn_DeleteSavedData();
}

void SettingsQIRO::QuitMissionBtn() {
    auto* gc = GameController::instance.get();
    if (!gc || !gc->passengerHandler || !gc->passengerHandler->InMission()) return;
    UpdateStatsForFailedMission();
    if (gc->minimapManager) gc->minimapManager->StopShowingRoutes();
    gc->passengerHandler->QuitMission();
}

}  // namespace game
