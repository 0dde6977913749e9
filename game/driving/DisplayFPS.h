#pragma once
// A frame-time read-out at the top left of the screen, smoothed over about ten frames.
#include <string>

#include "engine/Engine.h"
#include "engine/ui/Text.h"

namespace game {

class DisplayFPS : public engine::MonoBehaviour {
public:
    float deltaTime = 0.f;

    void Awake() override;
    void Update() override;
    void LateUpdate() override;

    // "{0:0.0} ms ({1:0.} fps)" for a frame time in seconds.
    static std::string Reading(float frameSeconds);

private:
    engine::Ref<engine::Text> label_;
};

}  // namespace game
