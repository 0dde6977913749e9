#include "scenes/InputCommands.h"

#include "game/headless/InputScript.h"

namespace scenes {

void RegisterInputCommands() {
    // Each module that adds commands registers them here, one call per module.
}

}  // namespace scenes
