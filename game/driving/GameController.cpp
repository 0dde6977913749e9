#include "game/driving/GameController.h"

#include <algorithm>

#include "game/driving/GameSaveLoad.h"
#include "game/driving/GameUIController.h"
#include "game/driving/SceneLoader.h"
#include "game/driving/SettingsQIRO.h"
#include "game/driving/TimeScaleOwner.h"
#include "game/player/GlobalData.h"

namespace game {

using namespace engine;

void GameController::Awake() {
    if (instance && instance.get() != this) {
        Object::Destroy(this);
        return;
    }
    instance = this;
}

void GameController::Start() {
    savedDefault_ = GlobalData::DEFAULT_SUBSCENE;
    savedCurrent_ = GlobalData::CURRENT_SUBSCENE;
    savedAdditional_ = GlobalData::ADITIONAL_SUBSCENE;
    LoadSelectedTerminal();
    if (settingsQIRO) settingsQIRO->Setup();
    if (GlobalData::GAME_MODE_TYPE == GameMode::Multiplayer)
        for (auto& o : trafficStuffs)
            if (o) o->SetActive(false);
}

void GameController::OnDestroy() { StopAllCoroutines(); }

const Route* GameController::SelectedRoute() const {
    if (!terminalData) return nullptr;
    int t = GlobalData::SELECTED_TERMINAL, r = GlobalData::SELECTED_ROUTE;
    if (t < 0 || t >= static_cast<int>(terminalData->terminals.size())) return nullptr;
    const auto& routes = terminalData->terminals[static_cast<size_t>(t)].availableRoutes;
    if (r < 0 || r >= static_cast<int>(routes.size())) return nullptr;
    return &routes[static_cast<size_t>(r)];
}

bool GameController::CheckIfCurrentSceneIsOnAvaliableRoutes(const std::string& subSceneName) const {
    const Route* route = SelectedRoute();
    if (!route) return false;
    for (const auto& s : route->subScenesNames)
        if (s == subSceneName) return true;
    return false;
}

void GameController::LoadFirst(const std::string& sceneName, std::function<void()> afterwards) {
    if (!sceneLoader || !gameUIController) {
        if (afterwards) afterwards();
        return;
    }
    auto* ui = gameUIController.get();
    if (sceneName.empty()) {
        AbortRide("This route has no scene to drive in.");
        return;
    }
    loadsInFlight_.insert(sceneName);
    sceneLoader->LoadAdditiveTargetedScene(
        sceneName, ui->sceneLoadingPanel, ui->loadingBar, ui->loadingTxt,
        [this, sceneName, afterwards = std::move(afterwards)] {
            loadsInFlight_.erase(sceneName);
            if (afterwards) afterwards();
        },
        [this](const std::string& name) {
            loadsInFlight_.erase(name);
            AbortRide("Could not load " + name + ".");
        });
}

void GameController::LoadSelectedTerminal() {
    const Route* route = SelectedRoute();
    std::string first = route && !route->subScenesNames.empty() ? route->subScenesNames.front() : std::string();
    auto clear = [] { GlobalData::loadingInProgress = false; };
    bool saved = GameSaveLoad::self && GameSaveLoad::self->HasSavedData;
    switch (GlobalData::GAME_MODE_TYPE) {
        case GameMode::Career:
            if (saved) {
                if (savedCurrent_ == savedDefault_ || savedCurrent_.empty())
                    LoadFirst(savedDefault_, [this] { SavedStepA(); });
                else
                    LoadFirst(savedCurrent_, [this] { SavedStepB(); });
            } else if (GlobalData::fastTravel) {
                LoadFirst(GlobalData::DEFAULT_SUBSCENE, clear);
            } else {
                LoadFirst(first, clear);
            }
            break;
        case GameMode::FreeRoaming:
        case GameMode::Mission:
        case GameMode::Other:
            if (GlobalData::DEFAULT_SUBSCENE.empty()) {
                Debug::Log("no subscene data found. loading default one");
                LoadFirst(first, clear);
            } else {
                Debug::Log("loading subscene: " + GlobalData::DEFAULT_SUBSCENE);
                LoadFirst(GlobalData::DEFAULT_SUBSCENE, clear);
            }
            break;
        case GameMode::Multiplayer:
            break;
    }
}

void GameController::SavedStepA() {
    if (!savedAdditional_.empty() && savedAdditional_ != savedDefault_)
        StartCoroutine(LoadAdditionalScene(false));
    else
        GlobalData::loadingInProgress = false;
}

void GameController::SavedStepB() {
    // With the default sub-scene as the additional one it comes in to stay: no second,
    // temporary load of it.
    if (!savedAdditional_.empty() && savedAdditional_ == savedDefault_ && savedAdditional_ != savedCurrent_)
        StartCoroutine(LoadAdditionalScene(false));
    else if (!savedAdditional_.empty() && savedAdditional_ != savedCurrent_)
        StartCoroutine(LoadAdditionalScene(true));
    else
        StartCoroutine(LoadSceneTemporary());
}

Routine GameController::WatchLoad(std::shared_ptr<AsyncOperation> op, float from, float span) {
    auto* ui = gameUIController.get();
    while (!op->isDone) {
        if (ui && ui->loadingBar) ui->loadingBar->set_value(from + span * std::clamp(op->progress, 0.f, 1.f));
        co_await WaitForFixedUpdate{};
    }
}

Routine GameController::LoadAdditionalScene(bool doLoadDefaultSceneTemporary) {
    auto* ui = gameUIController.get();
    if (ui && ui->sceneLoadingPanel) ui->sceneLoadingPanel->SetActive(true);
    if (ui && ui->loadingBar) ui->loadingBar->set_value(0.f);
    if (ui && ui->loadingTxt) ui->loadingTxt->text = "Loading Additional Files";
    auto op = SceneManager::LoadSceneAsync(savedAdditional_, LoadSceneMode::Additive);
    co_await WatchLoad(op, 0.f, 1.f);
    if (op->failed) {
        AbortRide("Could not load " + savedAdditional_ + ".");
        co_return;
    }
    if (doLoadDefaultSceneTemporary)
        StartCoroutine(LoadSceneTemporary());
    else
        GlobalData::loadingInProgress = false;
}

Routine GameController::LoadSceneTemporary() {
    auto* ui = gameUIController.get();
    if (ui && ui->sceneLoadingPanel) ui->sceneLoadingPanel->SetActive(true);
    if (ui && ui->loadingBar) ui->loadingBar->set_value(0.f);
    if (ui && ui->loadingTxt) ui->loadingTxt->text = "Loading Saved Files";
    std::string scene = GlobalData::DEFAULT_SUBSCENE;
    auto op = SceneManager::LoadSceneAsync(scene, LoadSceneMode::Additive);
    co_await WatchLoad(op, 0.f, 0.75f);
    if (op->failed) {
        AbortRide("Could not load " + scene + ".");
        co_return;
    }
    GlobalData::loadingInProgress = false;
    if (ui && ui->loadingTxt) ui->loadingTxt->text = "Applying Saved Files";
    co_await WaitForSeconds(1.f);
    auto unload = SceneManager::UnloadSceneAsync(scene);
    co_await WatchLoad(unload, 0.75f, 0.25f);
}

void GameController::AbortRide(const std::string& message) {
    if (rideAborted_) return;
    rideAborted_ = true;
    Debug::LogError("ride aborted: " + message);
    GlobalData::loadingInProgress = false;
    GlobalData::busSpawned = false;
    TimeScaleOwner::ReleaseAll();
    if (auto* ui = gameUIController.get()) {
        if (ui->sceneLoadingPanel) ui->sceneLoadingPanel->SetActive(true);
        if (ui->loadingTxt) ui->loadingTxt->text = message + " Back to the menu.";
    }
    std::string menu = settingsQIRO ? settingsQIRO->menuSceneName : std::string("Menu");
    Invoke("BackToMenu", abortSecondsBeforeMenu, [menu] { SceneManager::LoadScene(menu); });
}

}  // namespace game
