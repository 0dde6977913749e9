#pragma once
// Trigger and collision events: after each step, the pairs that touch now against the pairs that
// touched before give Enter, Stay and Exit; a pair whose side is being destroyed ends with an Exit
// to the survivor at the end of the frame. Private to engine/physics.
#include <compare>
#include <cstdint>
#include <map>

#include "engine/core/Object.h"
#include "engine/physics/PhysicsState.h"

namespace engine {

class ContactEvents {
public:
    struct PairKey {
        std::uint64_t a = 0, b = 0;  // instance ids, lower first
        auto operator<=>(const PairKey&) const = default;
    };
    struct Pair {
        Ref<Collider> a, b;  // a has the lower instance id
        bool trigger = false;
    };

    explicit ContactEvents(PhysicsState& state);

    void DeliverStep();
    void ExitDestroyed();
    // Drops the collider's pairs without telling anyone (it is leaving without Destroy()).
    void ForgetPairsOf(const Collider* c);

private:
    PhysicsState& s_;
    std::map<PairKey, Pair> pairs_;
};

}  // namespace engine
