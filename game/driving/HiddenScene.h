#pragma once
// The two ends of a separately loaded scene: an `In` marker puts the bus at `busIn` as soon as
// the scene is there, an `Out` volume puts it back at `busOut` and unloads the scene. The
// markers stand at the scene's root, so their local places are world places.
#include <string>

#include "engine/Engine.h"

namespace game {

class HiddenScene : public engine::MonoBehaviour {
public:
    enum class WorkStatus { In = 0, Out = 1 };

    engine::Ref<engine::Transform> busIn, busOut;
    WorkStatus status = WorkStatus::In;
    std::string compareTag = "BusBody";
    bool isLoaded = false;
    engine::Ref<engine::GameObject> bus;
    std::string sceneName;

    void OnEnable() override;
    void OnTriggerEnter(engine::Collider* other) override;

private:
    static void PutBus(const engine::Transform* at);
};

}  // namespace game
