#pragma once
// Every catalogue route's mother scene and sub-scenes, built from the route data the way a scene
// editor would lay them out, and the drivable bus templates of the catalogue.
#include <string>

#include "engine/core/GameObject.h"
#include "game/player/catalog/BusData.h"

namespace scenes {

// Registers the mother scene and the sub-scenes of every route of the catalogue.
void RegisterRouteScenes();

// Gives every catalogue bus its driven template (body, wheels, doors, lights, skin materials).
void FitBusTemplates();

// The driven bus of one catalogue entry.
engine::Prefab DrivenBusTemplate(const game::Bus& bus);

}  // namespace scenes
