#include "game/driving/SceneLoader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/player/GlobalData.h"

namespace game {

using namespace engine;

namespace {

bool Approximately(float a, float b) {
    return std::fabs(b - a) <
           std::max(0.000001f * std::max(std::fabs(a), std::fabs(b)), std::numeric_limits<float>::denorm_min() * 8.f);
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

}  // namespace

int SceneLoader::Percent(float value) { return static_cast<int>(value * 100.f); }

void SceneLoader::LoadTargetedScene(const std::string& sceneName, GameObject* loadingPanel, Slider* loadingBar,
                                    Text* loadingTxt, Failed failed) {
    Begin({Variant::Single, sceneName, loadingPanel, loadingBar, loadingTxt, {}, std::move(failed)});
}

void SceneLoader::LoadAdditiveTargetedScene(const std::string& sceneName, GameObject* loadingPanel,
                                            Slider* loadingBar, Text* loadingTxt) {
    Begin({Variant::Additive, sceneName, loadingPanel, loadingBar, loadingTxt, {}, {}});
}

void SceneLoader::LoadAdditiveTargetedScene(const std::string& sceneName, GameObject* loadingPanel,
                                            Slider* loadingBar, Text* loadingTxt, Action ac, Failed failed) {
    if (sceneName.empty()) return;
    Begin({Variant::AdditiveAction, sceneName, loadingPanel, loadingBar, loadingTxt, std::move(ac), std::move(failed)});
}

void SceneLoader::LoadAdditiveTargetedSceneTemporary(const std::string& sceneName, GameObject* loadingPanel,
                                                     Slider* loadingBar, Text* loadingTxt, Action ac,
                                                     float secToWait) {
    Begin({Variant::Temporary, sceneName, loadingPanel, loadingBar, loadingTxt, std::move(ac), {}, secToWait});
}

void SceneLoader::Begin(Request request) {
    if (loadOperation) return;  // one request per loader
    ResetProgressBarValues(request.bar, request.text);
    if (request.panel) request.panel->SetActive(true);
    StartCoroutine(Loading(std::move(request)));
}

void SceneLoader::ResetProgressBarValues(Slider* loadingBar, Text* loadingTxt) {
    currentValue = 0.f;
    targetValue = 0.f;
    if (loadingBar) loadingBar->set_value(0.f);
    if (loadingTxt) loadingTxt->text = "Loading.....";
}

void SceneLoader::UpdateSceneLoadProgress(float value, const std::string& terminalName, Slider* loadingBar,
                                          Text* loadingTxt) {
    if (!loadingBar) return;
    loadingBar->set_value(value);
    if (loadingTxt) loadingTxt->text = "Loading " + terminalName + "....." + std::to_string(Percent(value)) + "%";
}

void SceneLoader::UpdateSceneLoadProgress(float value, Slider* loadingBar, Text* loadingTxt) {
    if (!loadingBar) return;
    loadingBar->set_value(value);
    if (loadingTxt) loadingTxt->text = "Loading....." + std::to_string(Percent(value)) + "%";
}

Routine SceneLoader::Loading(Request r) {
    auto mode = r.variant == Variant::Single ? LoadSceneMode::Single : LoadSceneMode::Additive;
    loadOperation = SceneManager::LoadSceneAsync(r.sceneName, mode);
    loadOperation->allowSceneActivation = false;
    if (loadOperation->failed) {
        Debug::LogError("SceneLoader: could not load " + r.sceneName);
        if (r.failed) r.failed(r.sceneName);
        co_return;
    }
    while (!Approximately(currentValue, 1.f)) {
        targetValue = loadOperation->progress / 0.9f;
        currentValue = MoveTowards(currentValue, targetValue, progressAnimMultiplier);
        if (r.variant == Variant::Single)
            UpdateSceneLoadProgress(currentValue, GlobalData::SELECTED_TERMINAL_NAME, r.bar, r.text);
        else
            UpdateSceneLoadProgress(currentValue, r.bar, r.text);
        co_await WaitForNextFrame{};
    }
    loadOperation->allowSceneActivation = true;
    auto op = loadOperation;
    // Waits on a copy-free predicate: this compiler may copy an awaited operation.
    auto activated = [op] { return op->isDone; };
    co_await WaitUntil(activated);
    if (op->failed) {
        Debug::LogError("SceneLoader: could not load " + r.sceneName);
        if (r.failed) r.failed(r.sceneName);
        co_return;
    }
    switch (r.variant) {
        case Variant::Single:
        case Variant::Additive:
            if (r.panel) r.panel->SetActive(false);
            break;
        case Variant::AdditiveAction:
            if (r.ac) r.ac();
            break;
        case Variant::Temporary:
            co_await WaitForSeconds(r.secToWait);
            SceneManager::UnloadSceneAsync(r.sceneName);
            if (r.ac) r.ac();
            if (r.panel) r.panel->SetActive(false);
            break;
    }
}

}  // namespace game
