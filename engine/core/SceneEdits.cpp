#include "engine/core/SceneEdits.h"

namespace engine {

namespace {
std::uint64_t g_edits = 0;
}

std::uint64_t SceneEdits::Count() { return g_edits; }
void SceneEdits::Note() { ++g_edits; }

}  // namespace engine
