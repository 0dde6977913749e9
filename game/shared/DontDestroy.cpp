/*
 * Settles in Start which object stays, by testing the static instance that the first caller fills.
 */
#include "game/shared/DontDestroy.h"

namespace game {

void DontDestroy::Start() {
    if (!instance) {
        instance = this;
    } else {
        engine::Object::Destroy(gameObject());
    }
    engine::Object::DontDestroyOnLoad(gameObject());
}

}  // namespace game
