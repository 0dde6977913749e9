#pragma once
// The route catalogue: career terminals in menu order with their routes, and the free-roam
// entries. Selections index these lists by position, so order is part of the data.
#include <string>
#include <vector>

namespace game {

struct Route {
    std::string routeId;  // the destination terminal's id
    std::string routeName;
    int routePrice = 0;
    int distance = 0;  // km
    std::string motherSceneName;
    int xp = 100;
    int rewardCoinPerTrip = 20000;
    int travelTime = 0;
    bool hasFastTravel = false;
    std::vector<std::string> subScenesNames;
};

struct Terminal {
    std::string terminalId;  // also the id of the routes that end here
    std::string terminalName;
    int terminalPrice = 0;
    int spawnPointIndex = 0;
    bool isExclusive = false;
    std::vector<Route> availableRoutes;
};

struct ExternalRoute {
    std::string routeId;  // must be owned for the entry to show
    std::string mainSceneName;
    std::string defaultSubScene;
    std::string terminalName;
};

struct ExternalTerminal {
    std::string terminalId;
    std::vector<ExternalRoute> route;
};

struct TerminalObject {
    std::vector<Terminal> terminals;
    std::vector<ExternalTerminal> externalTerminal;
};

}  // namespace game
