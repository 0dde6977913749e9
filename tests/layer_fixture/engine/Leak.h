#pragma once
// Never compiled: the layer check must refuse this include of the game from the engine.
#include "engine/core/Math.h"
#include "game/GameSettings.h"
