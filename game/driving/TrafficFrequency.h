#pragma once
// A density slider in a route scene, beside the traffic centre: its default replaces the menu's
// density when it starts; the value is not stored.
#include "engine/Engine.h"
#include "engine/ui/Slider.h"

namespace game {

class TrafficFrequency : public engine::MonoBehaviour {
public:
    engine::Ref<engine::GameObject> tfcCenter;
    engine::Ref<engine::Slider> trafficFrequencySlider;
    int defaultFrequency = 35;

    static constexpr float kMinimum = 10.f, kMaximum = 70.f;

    void Start() override;
    // The slider's value-changed action: the nearest whole number of cars, halves to even.
    void UpdateTrafficFrequency(float value);
};

}  // namespace game
