#include "game/player/signin/Config.h"

#include "game/GameSettings.h"

namespace game {

namespace {

bool Flag(const std::string& key) { return GameSettings::GetString(key, "true") != "false"; }

std::string WithoutTrailingSlash(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

}  // namespace

Config Config::FromSettings() {
    Config c;
    c.webAPI = GameSettings::GetString("identityApiKey", "");
    c.webClientId = GameSettings::GetString("googleWebClientId", "citybus-local.apps");
    c.webClientIdIOS = GameSettings::GetString("googleWebClientIdIOS", "citybus-local-ios.apps");
    c.authDatabaseURL = WithoutTrailingSlash(GameSettings::GetString("authDatabaseUrl", "http://127.0.0.1:9000?ns=accounts"));
    c.gameName = GameSettings::GetString("gameName", "Citybus");
    c.appleLogin = Flag("appleLogin");
    c.emailPassLogin = Flag("emailPassLogin");
    c.googleLogin = Flag("googleLogin");
    c.facebookLogin = Flag("facebookLogin");
    c.identityToolkitUrl = WithoutTrailingSlash(GameSettings::GetString("identityToolkitUrl", "http://127.0.0.1:9000"));
    c.secureTokenUrl = WithoutTrailingSlash(GameSettings::GetString("secureTokenUrl", "http://127.0.0.1:9000"));
    c.providerRedirectUri = GameSettings::GetString("providerRedirectUri", "http://localhost");
    c.googleProviderId = GameSettings::GetString("googleProviderId", "google.com");
    c.facebookProviderId = GameSettings::GetString("facebookProviderId", "facebook.com");
    c.appleProviderId = GameSettings::GetString("appleProviderId", "apple.com");
    return c;
}

}  // namespace game
