#include "game/driving/BusBodyLook.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/media/Animator.h"
#include "engine/media/MaterialPropertyBlock.h"
#include "engine/media/Renderer.h"
#include "packages/vehicle/Vehicle.h"

namespace game {

using namespace engine;

namespace {

void Glow(const std::vector<Ref<Renderer>>& lamps, bool on, Color color) {
    for (const auto& lamp : lamps) {
        if (!lamp) continue;
        MaterialPropertyBlock block;
        lamp->GetPropertyBlock(block);
        block.SetColor("_EmissionColor", on ? color : Color::black());
        lamp->SetPropertyBlock(block);
    }
}

}  // namespace

void BusBodyLook::Move(Door& door, bool open, float dt) {
    if (!door.leaf) return;
    float step = doorSeconds > 0.f ? dt / doorSeconds : 1.f;
    door.open = std::clamp(door.open + (open ? step : -step), 0.f, 1.f);
    door.leaf->set_localPosition(door.closed + door.travel * door.open);
}

void BusBodyLook::LateUpdate() {
    const float dt = Time::deltaTime;
    Move(frontDoor, animator && animator->GetBool("Door"), dt);
    Move(sideDoor, animator && animator->GetBool("SideDoor"), dt);
    const bool lights = vehicle && vehicle->lowBeamHeadlightsOn;
    const bool braking = vehicle && vehicle->appliedInputs().brake > 0.05f;
    Glow(headLamps, lights, headGlow);
    Glow(rearLamps, lights || braking, braking ? brakeGlow : rearGlow);
}

}  // namespace game
