#pragma once
// A count of the edits that change which objects and components take part in the world: an
// object switched on or off, a behaviour enabled or disabled, a component added, an object
// re-parented or destroyed. A cache of the world (the physics queries' sync within a batch)
// compares it to tell that none happened since it was made.
#include <cstdint>

namespace engine {

class SceneEdits {
public:
    static std::uint64_t Count();
    static void Note();
};

}  // namespace engine
