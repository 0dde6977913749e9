#pragma once
// The living road of a route scene: the traffic around the bus, the level crossings and the
// bus's proximity voice.
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "game/driving/RouteWorld.h"

namespace game {
class GameController;
}
namespace traffic {
class LaneGraph;
}

namespace scenes {

// Route scenes run their traffic. Flows scripted on an empty road (taps timed to a bus alone on
// its lane) switch it off before the scene loads; the crossings and the voice stay.
inline bool routeTrafficRuns = true;

// The world's lanes as the traffic drives them, each in its own direction with the road's limits.
std::shared_ptr<traffic::LaneGraph> TrafficLanesOf(const game::RouteWorld& w);
// The traffic centre with its spawner and scene manager (left off for the centre to switch on),
// under an object the hub switches off in a race; and the crossings the mother scene holds.
void BuildRouteTraffic(game::GameController* hub, const game::RouteWorld& w);
// The crossings of one sub-scene (empty name: the mother scene's).
void BuildCrossings(const game::RouteWorld& w, const std::string& subScene);
// The bus's three proximity sensors and the voice switch; the traffic spawns around this bus.
void AddHelperVoice(engine::GameObject& bus);

}  // namespace scenes
