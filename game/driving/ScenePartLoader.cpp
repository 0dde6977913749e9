#include "game/driving/ScenePartLoader.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "game/driving/GameController.h"
#include "game/driving/GameUIController.h"
#include "game/driving/TimeScaleOwner.h"
#include "game/player/GlobalData.h"

namespace game {

using namespace engine;

namespace {

GameObject* SubSceneInfo() {
    auto* gc = GameController::instance.get();
    return gc && gc->gameUIController ? gc->gameUIController->subSceneLoadingInfoUI.get() : nullptr;
}

}  // namespace

void ScenePartLoader::Start() {
    auto* gc = GameController::instance.get();
    if (!gc || !gc->CheckIfCurrentSceneIsOnAvaliableRoutes(gameObject()->name)) {
        gameObject()->SetActive(false);
        return;
    }
    CheckIfSceneIsAlreadyLoadedOrNot();
}

void ScenePartLoader::CheckIfSceneIsAlreadyLoadedOrNot() {
    isLoaded = false;
    for (int i = 0; i < SceneManager::sceneCount(); ++i)
        if (SceneManager::GetSceneAt(i).name() == gameObject()->name) {
            isLoaded = true;
            return;
        }
}

void ScenePartLoader::OnTriggerEnter(Collider* other) {
    if (other->layer() != kBusLayer || !bus_.Enter(other)) return;
    LoadScene();
}

void ScenePartLoader::OnTriggerExit(Collider* other) {
    if (other->layer() != kBusLayer || !bus_.Exit(other)) return;
    UnloadScene();
}

void ScenePartLoader::LoadScene() {
    if (loading_) return;  // the bus came back while its load is still in flight
    CheckIfSceneIsAlreadyLoadedOrNot();
    if (isLoaded) return;
    const std::string& name = gameObject()->name;
    auto* gc = GameController::instance.get();
    if (gc && gc->IsLoadInFlight(name)) {
        isLoaded = true;  // the hub is bringing it in; leaving the volume takes it out as usual
        return;
    }
    if ((!gc || !gc->CheckIfCurrentSceneIsOnAvaliableRoutes(name)) && GlobalData::GAME_MODE_TYPE == GameMode::Career) {
        Debug::LogWarning(name + " scene is not avaliable for this route " + GlobalData::SELECTED_ROUTE_NAME);
        return;
    }
    auto op = SceneManager::LoadSceneAsync(name, LoadSceneMode::Additive);
    if (op->failed) {
        if (gc) gc->AbortRide("Could not load " + name + ".");
        return;
    }
    if (auto* info = SubSceneInfo()) info->SetActive(true);
    TimeScaleOwner::Hold(TimeScaleOwner::kStreaming);
    loading_ = true;
    StartCoroutine(Streaming(op));
}

Routine ScenePartLoader::Streaming(std::shared_ptr<AsyncOperation> op) {
    auto loaded = [op] { return op->isDone; };
    co_await WaitUntil(loaded);
    EndStreaming();
    if (op->failed) {
        if (auto* gc = GameController::instance.get()) gc->AbortRide("Could not load " + gameObject()->name + ".");
        co_return;
    }
    isLoaded = true;
    // Named only once it is there: a saved ride never points at a sub-scene that did not load.
    GlobalData::ADITIONAL_SUBSCENE = gameObject()->name;
}

void ScenePartLoader::EndStreaming() {
    if (!loading_) return;
    loading_ = false;
    TimeScaleOwner::Release(TimeScaleOwner::kStreaming);
    if (auto* info = SubSceneInfo()) info->SetActive(false);
}

void ScenePartLoader::OnDestroy() { EndStreaming(); }

void ScenePartLoader::UnloadScene() {
    auto* gc = GameController::instance.get();
    if (!isLoaded || (gc && gc->isRepairRunning)) return;
    SceneManager::UnloadSceneAsync(gameObject()->name);
    isLoaded = false;
    GlobalData::CURRENT_SUBSCENE = GlobalData::ADITIONAL_SUBSCENE;
}

void ScenePartLoader::RetestAfterRepair() {
    if (!bus_.AnyInside()) UnloadScene();
}

void DefaultSliceLoader::Start() {
    if (flag) return;
    flag = true;
    if (!GlobalData::DEFAULT_SUBSCENE.empty())
        SceneManager::LoadSceneAsync(GlobalData::DEFAULT_SUBSCENE, LoadSceneMode::Additive);
}

void Barricade::ActiveDeactiveBarricade() {
    auto* gc = GameController::instance.get();
    bool onRoute = gc && gc->CheckIfCurrentSceneIsOnAvaliableRoutes(gameObject()->name);
    auto mode = GlobalData::GAME_MODE_TYPE;
    if (onRoute && (mode == GameMode::Career || mode == GameMode::Other)) gameObject()->SetActive(false);
}

void BlockerView::Start() {
    for (const Road& road : startTerminals) {
        if (road.startTerminal != GlobalData::SELECTED_TERMINAL_ID) continue;
        if (std::find(road.endTerminals.begin(), road.endTerminals.end(), GlobalData::SELECTED_ROUTE_ID) !=
            road.endTerminals.end())
            gameObject()->SetActive(false);
        return;  // later entries for the same terminal are not looked at
    }
}

}  // namespace game
