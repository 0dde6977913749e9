#pragma once
// Never compiled: the game may include the engine and packages.
#include "engine/core/Math.h"
#include "packages/tween/Tween.h"
