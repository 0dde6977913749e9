#pragma once
// Signed-up test players on a CloudProcess, and the game pointed at that process.
//
//   citybus::test::CloudProcess cloud;
//   citybus::test::CloudSession session(cloud);
//   auto player = session.SignUp();              // a fresh account: uid, ID token, refresh token
//   session.UseGame(player);                     // settings -> this cloud; "idToken" and Global's UID set
//   ... start the game code, then:
//   citybus::test::PumpUntil([&] { return done; });
//   auto stored = session.AdminGet("users/" + player.uid);   // read back past the rules
//
// Requests go through the engine's WebRequest, so they complete while frames are stepped; the
// helpers step frames themselves. Call them after the engine fixture's SetUp.
#include <functional>
#include <stdexcept>
#include <string>

#include "engine/core/PlayerPrefs.h"
#include "game/GameSettings.h"
#include "game/player/Global.h"
#include "tests/support/CloudProcess.h"
#include "tests/support/Pump.h"

namespace citybus::test {

struct HttpReply {
    long status = 0;  // 0: no answer
    std::string body;
};

// One request through the engine's WebRequest, pumped until it has ended.
HttpReply SendHttp(const std::string& method, const std::string& url, const std::string& body = {});

struct CloudPlayer {
    std::string email;
    std::string password;
    std::string uid;
    std::string idToken;
    std::string refreshToken;
};

class CloudSession {
public:
    static constexpr const char* kGameNamespace = "citybus";

    explicit CloudSession(const CloudProcess& cloud) : cloud_(cloud) {}

    // A new account through the identity REST; an empty email picks a unique one. Throws
    // std::runtime_error when the service refuses.
    CloudPlayer SignUp(const std::string& email = {}, const std::string& password = "secret-pass-1");

    // The game database's root as the game's "gameDatabaseUrl" setting takes it.
    std::string GameDatabaseUrl() const { return cloud_.BaseUrl() + "?ns=" + kGameNamespace; }

    // The game database with the admin credential, past the rules: for seeding and reading back.
    // The path's segments are encoded as the game's client encodes them.
    HttpReply AdminGet(const std::string& path) const { return SendHttp("GET", AdminUrl(path)); }
    HttpReply AdminPut(const std::string& path, const std::string& json) const {
        return SendHttp("PUT", AdminUrl(path), json);
    }
    std::string AdminUrl(const std::string& path) const;

    // Points the game's database and analytics settings at this cloud.
    void PointGameAtCloud() const {
        game::GameSettings::Set("gameDatabaseUrl", GameDatabaseUrl());
        game::GameSettings::Set("analyticsEndpointUrl", cloud_.BaseUrl() + "/mp/collect");
    }

    // PointGameAtCloud, then signs `player` in as the sign-in module leaves it: its ID token in
    // secure storage "idToken" and its uid in Global.zarvoUser.
    void UseGame(const CloudPlayer& player) const {
        PointGameAtCloud();
        engine::SecureStore::Set("idToken", player.idToken);
        if (!game::Global::zarvoUser) game::Global::zarvoUser = game::ZarvoUser{};
        game::Global::zarvoUser->UID = player.uid;
        game::Global::zarvoUser->Email = player.email;
    }

    const CloudProcess& cloud() const { return cloud_; }

private:
    const CloudProcess& cloud_;
};

}  // namespace citybus::test
