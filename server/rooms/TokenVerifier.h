#pragma once
// Checks the game's ID tokens against the identity service's published signing keys (a JWK set,
// fetched from an address or read from a file), so a room server trusts the identity service
// without sharing a secret with it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rooms {

struct TokenCheck {
    enum class Status { Ok, Invalid, Expired, Pending };  // Pending: the keys are still being fetched
    Status status = Status::Invalid;
    std::string uid;
    std::int64_t issuedAt = 0;                 // "iat", seconds
    std::optional<std::int64_t> generation;    // the account's session generation when it was issued
    std::string name;                          // the account's name, when the token carries one
};

class TokenVerifier {
public:
    virtual ~TokenVerifier() = default;
    virtual TokenCheck Check(const std::string& idToken) = 0;
};

struct JwksSettings {
    std::string source;    // http(s):// address of the JWK set, or a file path
    std::string issuer;    // the "iss" every token must carry
    std::string audience;  // the "aud" every token must carry
    int refreshSeconds = 3600;    // unless the reply's Cache-Control says otherwise
    int retrySeconds = 5;         // after a failed fetch, and between fetches for an unknown key id
    int clockSkewSeconds = 60;
    std::function<std::int64_t()> nowSeconds;  // wall clock, injectable
};

// ES256 and RS256 keys. Fetching runs on its own thread; Check never blocks on the network.
std::unique_ptr<TokenVerifier> MakeJwksVerifier(JwksSettings settings);

}  // namespace rooms
