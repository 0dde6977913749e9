#pragma once
#include "engine/Engine.h"

namespace game {

// Destroys every child of `holder` and takes them out of it at once, so a list rebuilt in the
// same frame counts, finds and orders only its new rows.
void ClearChildren(engine::Transform* holder);

}  // namespace game
