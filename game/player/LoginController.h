#pragma once
// The menu's data loading once the version gate lets the build through: a new player goes to
// "Tutorial"; a known one has each kind of record taken from the local cache, or else from the
// game database (and cached). Every path ends in the season check.
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "game/player/catalog/TerminalObject.h"

namespace game {

class LoginController : public engine::MonoBehaviour {
public:
    bool featureTest = false;
    std::shared_ptr<TerminalObject> terminalData;

    // The season dates the loader starts from until the cache or the database names one.
    static constexpr const char* kLaterStartSeasonDate = "20/08/2023";
    static constexpr const char* kFirstStartSeasonDate = "04/11/2023";

    void TryUpdate();
    void LoadScene(const std::string& sceneID);
    void RetrieveUserData();
    static std::string GenerateLicense();

private:
    void SeasonDateStep();
    void GetTerminal();
    void LoadCoins();
    void LoadBuses();
    void LoadProps();
    void LoadTickets();
};

}  // namespace game
