#pragma once
// The UI input source the game puts beside its event system. Pointer input reaches the handlers
// through the event system's drivers, so the module has nothing of its own to do.
#include "engine/core/Component.h"

namespace engine {

class InputSystemUIInputModule : public Behaviour {};

}  // namespace engine
