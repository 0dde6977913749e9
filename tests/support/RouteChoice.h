#pragma once
// What the route buttons and the career entry write before a route's mother scene is loaded:
// the terminal and route chosen from the catalogue, in career mode. For the drive tests and the
// benchmarks that start a route scene the way the menu hands over to it.
#include <cstddef>

#include "game/player/GlobalData.h"
#include "game/player/catalog/CatalogLoader.h"

namespace citybus::test {

inline const game::Route& ChooseRoute(int terminal, int route) {
    auto catalogue = game::CatalogLoader::Terminals();
    const auto& t = catalogue->terminals.at(static_cast<size_t>(terminal));
    const auto& r = t.availableRoutes.at(static_cast<size_t>(route));
    using game::GlobalData;
    GlobalData::SELECTED_TERMINAL = terminal;
    GlobalData::SELECTED_ROUTE = route;
    GlobalData::SELECTED_TERMINAL_NAME = t.terminalName;
    GlobalData::SELECTED_ROUTE_NAME = r.routeName;
    GlobalData::SELECTED_TERMINAL_ID = t.terminalId;
    GlobalData::SELECTED_ROUTE_ID = r.routeId;
    GlobalData::SELECTED_MOTHER_SCENE_NAME = r.motherSceneName;
    GlobalData::DEFAULT_SUBSCENE = r.subScenesNames.front();
    GlobalData::CURRENT_SUBSCENE = "";
    GlobalData::ADITIONAL_SUBSCENE = "";
    GlobalData::DISTANCE_BTW_TERMINAL_ROUTE = r.distance;
    GlobalData::PLAY_TIME = r.travelTime;
    GlobalData::GAME_MODE_TYPE = game::GameMode::Career;
    return r;
}

// The same from a fresh start, as a benchmark's repeated runs need it: no bus spawned yet, no
// load under way.
inline const game::Route& ChooseRouteAfresh(int terminal, int route) {
    const game::Route& r = ChooseRoute(terminal, route);
    game::GlobalData::busSpawned = false;
    game::GlobalData::loadingInProgress = false;
    return r;
}

}  // namespace citybus::test
