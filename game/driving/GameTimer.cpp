#include "game/driving/GameTimer.h"

#include "game/driving/GameSaveLoad.h"
#include "game/player/GlobalData.h"

namespace game {

void GameTimer::Start() {
    if (GameSaveLoad::self && GameSaveLoad::self->HasSavedData && GameSaveLoad::self->LoadedData)
        timeSinceRideStarted = GameSaveLoad::self->LoadedData->timeSinceRideStarted;
}

void GameTimer::Update() {
    if (!isGameRuning) return;
    float dt = engine::Time::deltaTime;
    timeSinceRideStarted += dt;
    if (t > 0) {
        t -= dt;
    } else {
        t = kDirtTickSeconds;
        GlobalData::IncreaseDirt(kDirtPerTick);
    }
}

}  // namespace game
