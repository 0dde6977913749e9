#include "scenes/StartupScene.h"

#include <filesystem>
#include <sstream>

#include "engine/Engine.h"
#include "engine/ui/UI.h"
#include "game/GameSettings.h"
#include "game/ProjectSettings.h"
#include "game/ads/AdManager.h"
#include "game/driving/GameSaveLoad.h"
#include "game/player/BackendController.h"
#include "game/player/DataManager.h"
#include "game/shared/CreateEventSystem.h"
#include "game/shared/LoadingScreen.h"
#include "scenes/EventScenes.h"
#include "scenes/RouteScenes.h"
#include "scenes/LoginScene.h"
#include "scenes/GarageScene.h"
#include "scenes/MenuScene.h"

namespace scenes {

using namespace engine;

namespace {

void BuildLoadingOverlay() {
    GameObject* root = GameObject::Create("LoadingScreen");
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = 100;  // above every screen
    root->AddComponent<RectTransform>();
    auto* screen = root->AddComponent<game::LoadingScreen>();

    // Over the whole screen, its caption in the middle and its bar near the bottom edge.
    GameObject* overlay = GameObject::Create("Overlay", root->transform());
    overlay->AddComponent<RectTransform>()->FillParent();
    overlay->AddComponent<Image>()->color = Color(0.05f, 0.07f, 0.1f, 1.f);
    screen->canvasGroup = overlay->AddComponent<CanvasGroup>();
    screen->canvasGroup->alpha = 0.f;

    GameObject* label = GameObject::Create("LoadingText", overlay->transform());
    label->AddComponent<RectTransform>()->FillParent();
    screen->loadingText = label->AddComponent<Text>();
    screen->loadingText->color = Color::white();
    screen->loadingText->text = "Loading";
    screen->loadingText->fontSize = 28;
    screen->loadingText->alignment = TextAnchor::MiddleCenter;

    GameObject* bar = GameObject::Create("LoadingSlider", overlay->transform());
    auto* barRect = bar->AddComponent<RectTransform>();
    barRect->set_anchorMin({0.5f, 0});
    barRect->set_anchorMax({0.5f, 0});
    barRect->set_sizeDelta({600, 24});
    barRect->set_anchoredPosition({0, 80});
    screen->loadingSlider = bar->AddComponent<Slider>();
    screen->loadingSlider->set_maxValue(100.f);
    bar->SetActive(false);
    overlay->SetActive(false);
}

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) out.push_back(item);
    return out;
}

// The facade and the network wrapper on one kept object, before any screen can ask for an ad.
void BuildAds() {
    using game::GameSettings;
    ads::AdNetwork::UseInventory(SplitList(GameSettings::GetString("adNetworkClipUrls", "")),
                                 (std::filesystem::path(Application::persistentDataPath()) / "AdNetworkCache").string());
    GameObject* go = GameObject::Create("AdManager");
    go->AddComponent<game::AdManager>();
    auto* wrapper = go->AddComponent<game::GoogleAdManager>();
    wrapper->androidRewardID = GameSettings::GetString("adUnitAndroidReward", "citybus-android-reward");
    wrapper->androidSkinRewardID = GameSettings::GetString("adUnitAndroidSkinReward", "citybus-android-skin-reward");
    wrapper->androidFuelRewardID = GameSettings::GetString("adUnitAndroidFuelReward", "citybus-android-fuel-reward");
    wrapper->androidInterstitialID = GameSettings::GetString("adUnitAndroidInterstitial", "citybus-android-interstitial");
    wrapper->iosRewardID = GameSettings::GetString("adUnitIosReward", "citybus-ios-reward");
    wrapper->iosSkinRewardID = GameSettings::GetString("adUnitIosSkinReward", "citybus-ios-skin-reward");
    wrapper->iosFuelRewardID = GameSettings::GetString("adUnitIosFuelReward", "citybus-ios-fuel-reward");
    wrapper->iosInterstitialD = GameSettings::GetString("adUnitIosInterstitial", "citybus-ios-interstitial");
}

}  // namespace

void BuildStartupObjects() {
    BuildLoadingOverlay();
    GameObject::Create("DataManager")->AddComponent<game::DataManager>();
    GameObject* gateway = GameObject::Create("BackendController");
    gateway->AddComponent<game::BackendController>();
    Object::DontDestroyOnLoad(gateway);
    GameObject::Create("CreateEventSystem")->AddComponent<game::CreateEventSystem>();
    GameObject::Create("GameSaveLoad")->AddComponent<game::GameSaveLoad>();
    BuildAds();
}

void RegisterScenes() {
    game::ApplyProjectSettings();
    SceneManager::RegisterScene(kLoginScene, [](Scene) {
        BuildStartupObjects();
        BuildLoginScreens();
    });
    RegisterRouteScenes();
    SceneManager::RegisterScene(kMenuScene, [](Scene) { BuildMenuScene(); });
    SceneManager::RegisterScene(kTutorialScene, [](Scene) { BuildTutorialScene(); });
    SceneManager::RegisterScene(kGarageScene, [](Scene) { BuildGarageScene(); });
    RegisterEventScenes();
    SceneManager::SetBuildOrder({kLoginScene, kMenuScene, kTutorialScene});
}

}  // namespace scenes
