#pragma once
// The identity toolkit and secure-token REST endpoints, and the verifier of the ID tokens they issue.
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "server/cloud/Http.h"
#include "server/cloud/Settings.h"
#include "server/common/Clock.h"

namespace cloud {

struct AuthClaims {
    std::string uid;         // the token's "sub"
    nlohmann::json token;    // every claim of the verified token
    nlohmann::json rulesAuth;  // what database rules see as auth: uid, provider, and the claims as token
};

// Claims with their rulesAuth filled in.
AuthClaims MakeAuthClaims(std::string uid, nlohmann::json token);

class AuthService {
public:
    // Opens dataDir/auth.sqlite, loads or creates the signing key. Token and code lifetimes are read
    // on clock, which must outlive the service.
    explicit AuthService(const Settings& settings, const server::Clock& clock = server::Clock::System());
    ~AuthService();
    AuthService(const AuthService&) = delete;
    AuthService& operator=(const AuthService&) = delete;

    // POST /v1/accounts:<op>, POST /v1/token, the signing keys GET /v1/jwks, and the operator's outbox
    // GET /admin/outbox.
    void Register(Router& router);

    // A valid, unexpired ID token of this server: its claims. Anything else: nullopt.
    std::optional<AuthClaims> VerifyIdToken(const std::string& idToken) const;
    // The same check, sharing the remembered claims instead of copying them; null for a bad token.
    std::shared_ptr<const AuthClaims> VerifyIdTokenShared(const std::string& idToken) const;

    // What a service holding tokens for longer (the room server) needs to refuse revoked ones: does
    // the account exist, and which session generation must its tokens carry.
    struct SessionStatus {
        bool exists = false;
        long long generation = 0;
        long long validSince = 0;  // seconds; for tokens without the generation claim
    };
    SessionStatus Session(const std::string& uid) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace cloud
