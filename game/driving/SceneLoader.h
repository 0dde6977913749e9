#pragma once
// The asynchronous scene loader with a loading panel, a progress bar and a progress text. One
// loader serves one request in its lifetime: the menu and every route scene carry their own.
#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace game {

class SceneLoader : public engine::MonoBehaviour {
public:
    using Action = std::function<void()>;
    // A load that could not be served (unknown scene): the caller learns it here and the bar
    // stops where it was instead of waiting for a scene that never comes.
    using Failed = std::function<void(const std::string& sceneName)>;

    float currentValue = 0.f;
    float targetValue = 0.f;
    float progressAnimMultiplier = 0.25f;
    std::shared_ptr<engine::AsyncOperation> loadOperation;
    // A load was asked for and has neither finished nor failed.
    bool LoadInFlight() const { return loadOperation && !loadOperation->isDone && !loadOperation->failed; }

    void LoadTargetedScene(const std::string& sceneName, engine::GameObject* loadingPanel, engine::Slider* loadingBar,
                           engine::Text* loadingTxt, Failed failed = {});
    void LoadAdditiveTargetedScene(const std::string& sceneName, engine::GameObject* loadingPanel,
                                   engine::Slider* loadingBar, engine::Text* loadingTxt);
    // Refuses an empty name; the panel stays shown after the load.
    void LoadAdditiveTargetedScene(const std::string& sceneName, engine::GameObject* loadingPanel,
                                   engine::Slider* loadingBar, engine::Text* loadingTxt, Action ac,
                                   Failed failed = {});
    void LoadAdditiveTargetedSceneTemporary(const std::string& sceneName, engine::GameObject* loadingPanel,
                                            engine::Slider* loadingBar, engine::Text* loadingTxt, Action ac,
                                            float secToWait);

    void ResetProgressBarValues(engine::Slider* loadingBar, engine::Text* loadingTxt);
    void UpdateSceneLoadProgress(float value, const std::string& terminalName, engine::Slider* loadingBar,
                                 engine::Text* loadingTxt);
    void UpdateSceneLoadProgress(float value, engine::Slider* loadingBar, engine::Text* loadingTxt);

    // "N%" of the bar's text: value x 100 truncated.
    static int Percent(float value);

private:
    enum class Variant { Single, Additive, AdditiveAction, Temporary };
    struct Request {
        Variant variant;
        std::string sceneName;
        engine::Ref<engine::GameObject> panel;
        engine::Ref<engine::Slider> bar;
        engine::Ref<engine::Text> text;
        Action ac;
        Failed failed;
        float secToWait = 0.f;
    };
    void Begin(Request request);
    engine::Routine Loading(Request request);
};

}  // namespace game
