#pragma once
// The Realtime Database REST endpoint: <path>.json in the game and account namespaces (?ns=).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "server/cloud/Http.h"
#include "server/cloud/Settings.h"
#include "server/cloud/auth/AuthService.h"

namespace cloud {

// Turns ?auth=<ID token> into its claims; null for a token that is forged, expired or garbage.
using TokenVerifier = std::function<std::shared_ptr<const AuthClaims>(const std::string& idToken)>;

class RtdbService {
public:
    // Opens dataDir/<namespace>.sqlite for both namespaces and loads their rules files; throws
    // std::exception with a readable message when either cannot be used.
    RtdbService(const Settings& settings, TokenVerifier verifier);
    ~RtdbService();
    RtdbService(const RtdbService&) = delete;
    RtdbService& operator=(const RtdbService&) = delete;

    // Every method on a path ending in ".json"; add it after the routes of the other services.
    void Register(Router& router);

    // Answers through reply, at once for reads and refusals, after the sync for writes.
    void Handle(const Request& request, Reply reply);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace cloud
