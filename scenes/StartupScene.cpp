#include "scenes/StartupScene.h"

#include "engine/Engine.h"
#include "engine/ui/UI.h"
#include "game/player/BackendController.h"
#include "game/player/DataManager.h"
#include "game/shared/CreateEventSystem.h"
#include "game/shared/LoadingScreen.h"

namespace scenes {

using namespace engine;

namespace {

void BuildLoadingOverlay() {
    GameObject* root = GameObject::Create("LoadingScreen");
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = 100;  // above every screen
    root->AddComponent<RectTransform>();
    auto* screen = root->AddComponent<game::LoadingScreen>();

    GameObject* overlay = GameObject::Create("Overlay", root->transform());
    overlay->AddComponent<RectTransform>();
    overlay->AddComponent<Image>()->color = Color(0.05f, 0.07f, 0.1f, 1.f);
    screen->canvasGroup = overlay->AddComponent<CanvasGroup>();
    screen->canvasGroup->alpha = 0.f;

    GameObject* label = GameObject::Create("LoadingText", overlay->transform());
    label->AddComponent<RectTransform>();
    screen->loadingText = label->AddComponent<Text>();
    screen->loadingText->text = "Loading";
    screen->loadingText->fontSize = 28;
    screen->loadingText->alignment = TextAnchor::MiddleCenter;

    GameObject* bar = GameObject::Create("LoadingSlider", overlay->transform());
    bar->AddComponent<RectTransform>();
    screen->loadingSlider = bar->AddComponent<Slider>();
    screen->loadingSlider->set_maxValue(100.f);
    bar->SetActive(false);
    overlay->SetActive(false);
}

}  // namespace

void BuildStartupObjects() {
    BuildLoadingOverlay();
    GameObject::Create("DataManager")->AddComponent<game::DataManager>();
    GameObject* gateway = GameObject::Create("BackendController");
    gateway->AddComponent<game::BackendController>();
    Object::DontDestroyOnLoad(gateway);
    GameObject::Create("CreateEventSystem")->AddComponent<game::CreateEventSystem>();
}

void RegisterScenes() {
    SceneManager::RegisterScene(kLoginScene, [](Scene) { BuildStartupObjects(); });
    SceneManager::SetBuildOrder({kLoginScene});
}

}  // namespace scenes
