#pragma once
// The route scenes' weather set-up: lights, skies, the rain, shop windows, wet road and the bus's
// lamps, wiper and wheel spray, as a scene editor would lay them out.
#include <memory>

#include "engine/Engine.h"
#include "engine/media/Material.h"
#include "game/driving/RouteWorld.h"

namespace scenes {

// The mother scene's weather objects, hung on the hub.
void AddWeather(engine::GameObject* hub, const game::RouteWorld& world);
// A sub-scene's road box that looks wet in the rain; one rain material per sub-scene.
void MakeWet(engine::GameObject* ground, const std::shared_ptr<engine::Material>& rainMaterial);
std::shared_ptr<engine::Material> WetAsphalt();
// The bus lamps' shared look, which the weather colours for day and night (the street lamps wear it too).
std::shared_ptr<engine::Material> BusLampMaterial();
// The lamps, rain glass with its wiper and the wheel spray of a bus model.
void AddBusWeatherLooks(engine::GameObject& bus);

}  // namespace scenes
