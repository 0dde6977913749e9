#include "scenes/InputCommands.h"

#include <iostream>

#include "game/ads/AdScriptCommands.h"
#include "game/driving/DriveScriptCommands.h"
#include "game/driving/FastTravelScriptCommands.h"
#include "game/driving/RoadScriptCommands.h"
#include "game/headless/ControlScriptCommands.h"
#include "game/headless/DragScriptCommands.h"
#include "game/headless/InputScript.h"
#include "game/headless/StickScriptCommands.h"
#include "game/menu/tutorial/TutorialScriptCommands.h"
#include "game/multiplayer/RaceDriver.h"
#include "game/player/signin/SignInScriptCommands.h"

namespace scenes {

void RegisterInputCommands() {
    // Each module that adds commands registers them here, one call per module.
    game::RegisterAdScriptCommands(std::cout);
    game::RegisterControlScriptCommands();
    game::RegisterDriveScriptCommands();
    game::RegisterRoadScriptCommands();
    game::RegisterSignInScriptCommands();
    game::RegisterStickScriptCommands();
    game::RegisterFastTravelScriptCommands();
    game::RegisterTutorialScriptCommands();
    game::RegisterRaceScriptCommands();
    game::RegisterDragScriptCommands();
}

}  // namespace scenes
