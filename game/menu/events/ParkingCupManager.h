#pragma once
// The parking cup: one timed attempt from starting the engine until switching it off, the hits on
// obstacles counted, and how exactly the bus stands in the bay scored by distance and angle.
// Nothing is paid or stored; a new attempt needs the scene loaded again.
#include <string>

#include "engine/Engine.h"
#include "engine/ui/Text.h"

namespace vehicle {
class Vehicle;
}

namespace game {

class ParkingCupManager : public engine::MonoBehaviour {
public:
    int hitCount = 0;
    float elapsedTime = 0.f;
    engine::Ref<engine::Text> timerText;
    bool isTimerRunning = true;
    float distance = 0.f;  // 0 while the bus is outside the bay
    float angle = 0.f;     // degrees between the bay's and the bus's rotation
    static inline engine::Ref<ParkingCupManager> Instance;
    engine::Ref<vehicle::Vehicle> theCar;
    bool isParkingGame = false;
    float pftDistMinThreshold = 4.7f, pftDistMaxThreshold = 4.9f;
    float pftAngleMaxThreshold = 3.f, pftAngleMinThreshold = 1.f;
    float percentDist = 0.f, percentAngle = 0.f;
    float distOffset = 0.f, angleOffset = 0.f, distMedian = 0.f, angleMedian = 0.f;
    engine::Ref<engine::GameObject> parkingCupUI;
    engine::Ref<engine::Text> distText, angleText, hitcountText, timerElapsedText;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void StartTimer();
    void StopTimer();
    void UpdateTimerUI(float time);
    static std::string FormatTime(float time);
    void CalculateScore();
    void CalculateDistPercent();
    void CalculateAnglePercent();
    void UpdateUI();
    float ReturnDistPercentages(float) const { return percentDist; }
    float ReturnAnglePercentage(float) const { return percentAngle; }

private:
    engine::Routine Timer();
};

}  // namespace game
