#pragma once
// A routine runner that belongs to no scene: delays and web lookups started from code that has
// no component of its own run here and survive scene loads.
#include "engine/core/Component.h"

namespace engine {

class RoutineRunner : public MonoBehaviour {
public:
    // The runner, created (and kept across loads) on first use.
    static RoutineRunner* Instance();
    static Coroutine Run(Routine routine) { return Instance()->StartCoroutine(std::move(routine)); }
};

}  // namespace engine
