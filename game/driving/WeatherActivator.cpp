#include "game/driving/WeatherActivator.h"

#include "game/driving/GameController.h"
#include "game/driving/GameUIController.h"
#include "game/driving/WeatherController.h"

namespace game {

using namespace engine;

void WeatherActivator::Start() { StartCoroutine(WaitForLoad()); }

Routine WeatherActivator::WaitForLoad() {
    auto loading = [] {
        auto* gc = GameController::instance.get();
        auto* ui = gc ? gc->gameUIController.get() : nullptr;
        return ui && ui->sceneLoadingPanel && ui->sceneLoadingPanel->activeSelf();
    };
    while (loading()) co_await WaitForNextFrame{};
    auto* gc = GameController::instance.get();
    if (gc && gc->weatherController) gc->weatherController->SetWeatherMode();
}

}  // namespace game
