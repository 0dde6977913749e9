#pragma once
// The sign-in module's settings. Every value comes from the game settings (game/GameSettings.h),
// so the same build reaches the hosted identity service, citybus-cloud, or any server that lays
// the endpoints out under a path prefix.
#include <string>

namespace game {

struct Config {
    std::string webAPI;          // the identity service's API key ("identityApiKey")
    std::string webClientId;     // the Google web client id
    std::string webClientIdIOS;  // kept for the iPhone; the flows pass webClientId everywhere
    std::string authDatabaseURL; // the account database's root, may carry "?ns=..."
    std::string gameName;        // this game's name in an account's game list
    bool appleLogin = true;
    bool emailPassLogin = true;
    bool googleLogin = true;
    bool facebookLogin = true;

    // Hosts: a base address with an optional path prefix, no trailing "/".
    std::string identityToolkitUrl;  // ".../v1/accounts:..." lives below it
    std::string secureTokenUrl;      // ".../v1/token" lives below it
    std::string providerRedirectUri; // the fixed local redirect address of provider sign-in
    std::string googleProviderId, facebookProviderId, appleProviderId;

    static Config FromSettings();
};

}  // namespace game
