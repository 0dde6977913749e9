#pragma once
// Reads the catalogue assets from JSON under the data folder: catalog/terminals.json,
// catalog/buses.json, catalog/badges.json and the garage's
// catalog/garage.json and catalog/bumpers.json. Pictures and textures are named in the JSON and
// read from textures/<name>.png. Model templates are never in the data: scenes fill them in.
#include <memory>
#include <string>

#include "game/player/catalog/AllBusesScriptable.h"
#include "game/player/catalog/BadgeSO.h"
#include "game/player/catalog/GarageSO.h"
#include "game/player/catalog/TerminalObject.h"

namespace game {

class CatalogLoader {
public:
    // The checkout's data folder, or the one the setting "catalogDir" names.
    static std::string DataDirectory();

    // Each throws std::runtime_error naming the file on unreadable or malformed data, an unknown
    // field, or a texture that is missing or not a picture.
    static std::shared_ptr<TerminalObject> LoadTerminalObject(const std::string& dataDir);
    static std::shared_ptr<AllBusesScriptable> LoadAllBuses(const std::string& dataDir);
    static std::shared_ptr<BadgeSO> LoadBadges(const std::string& dataDir);
    // catalog/garage.json (the seven accessory catalogues) and catalog/bumpers.json (the bumper
    // poses per bus model); a refusal also names the entry.
    static std::shared_ptr<GarageCatalogues> LoadGarage(const std::string& dataDir);

    // Loaded once per run from DataDirectory() and shared, as one asset is by every scene.
    static std::shared_ptr<TerminalObject> Terminals();
    static std::shared_ptr<AllBusesScriptable> Buses();
    static std::shared_ptr<BadgeSO> Badges();
    static std::shared_ptr<GarageCatalogues> Garage();
};

}  // namespace game
