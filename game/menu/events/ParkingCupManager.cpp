#include "game/menu/events/ParkingCupManager.h"

#include <cmath>

#include "engine/core/NumberFormat.h"
#include "packages/vehicle/Vehicle.h"

namespace game {

using namespace engine;

void ParkingCupManager::Awake() {
    if (!Instance) Instance = this;  // the first one wins; later ones stay unregistered
}

void ParkingCupManager::OnDestroy() {
    if (Instance.get() == this) Instance = nullptr;
}

void ParkingCupManager::Start() {
    if (parkingCupUI) parkingCupUI->SetActive(false);
    theCar = FindObjectOfType<vehicle::Vehicle>();
}

void ParkingCupManager::Update() {
    vehicle::Vehicle* car = theCar.get();
    if (!car) return;
    if (!isParkingGame) {
        if (!car->engineRunning()) return;
        StartCoroutine(Timer());
        isParkingGame = true;
    }
    if (car->engineRunning()) return;
    isTimerRunning = false;
    CalculateScore();
    UpdateUI();
    isParkingGame = false;
}

Routine ParkingCupManager::Timer() {
    while (isTimerRunning) {
        elapsedTime += Time::deltaTime;
        UpdateTimerUI(elapsedTime);
        co_await WaitForNextFrame();
    }
}

void ParkingCupManager::StartTimer() {
    isTimerRunning = true;
    StartCoroutine(Timer());
}

void ParkingCupManager::StopTimer() {
    isTimerRunning = false;
    CalculateScore();
    UpdateUI();
}

void ParkingCupManager::UpdateTimerUI(float time) {
    if (timerText) timerText->text = "Time: " + FormatTime(time);
}

std::string ParkingCupManager::FormatTime(float time) {
    int minutes = static_cast<int>(std::floor(time / 60.f));
    int seconds = static_cast<int>(std::floor(std::fmod(time, 60.f)));
    return NumberFormat::Composite("{0:00}:{1:00}", minutes, seconds);
}

void ParkingCupManager::CalculateScore() {
    if (distance == 0.f) {
        percentDist = 0.f;
        percentAngle = 0.f;
        return;
    }
    CalculateDistPercent();
    CalculateAnglePercent();
}

void ParkingCupManager::CalculateDistPercent() {
    if (distance >= pftDistMinThreshold && distance <= pftDistMaxThreshold) {
        percentDist = 100.f;
        return;
    }
    distMedian = (pftDistMinThreshold + pftDistMaxThreshold) / 2.f;
    distOffset = std::fabs(distMedian - distance);
    percentDist = 100.f - distOffset * 100.f / distMedian;
}

void ParkingCupManager::CalculateAnglePercent() {
    if (angle <= pftAngleMaxThreshold && angle <= pftAngleMinThreshold) {
        percentAngle = 100.f;
        return;
    }
    angleMedian = (pftAngleMinThreshold + pftAngleMaxThreshold) / 2.f;
    angleOffset = std::fabs(angleMedian - angle);
    percentAngle = 100.f - angleOffset;
}

void ParkingCupManager::UpdateUI() {
    if (theCar) theCar->canControl = false;
    if (parkingCupUI) parkingCupUI->SetActive(true);
    if (distText) distText->text = "Distance Percentage: " + NumberFormat::Shortest(percentDist);
    if (angleText) angleText->text = "Angle Percentage: " + NumberFormat::Shortest(percentAngle);
    if (timerElapsedText) timerElapsedText->text = "Time: " + FormatTime(elapsedTime);
    if (hitcountText) hitcountText->text = std::to_string(hitCount) + " hits";
}

}  // namespace game
