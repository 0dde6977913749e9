#pragma once
#include "engine/Engine.h"

namespace game {

// Keeps its object across scene loads; the first object of the run that carries it wins and any
// later one destroys itself.
class DontDestroy : public engine::MonoBehaviour {
public:
    static inline engine::Ref<DontDestroy> instance;
    void Start() override;
};

}  // namespace game
