#pragma once
// ID tokens for room-server tests: a signing key of the test's own, published as a JWK set file
// that a room server is pointed at, and tokens minted with it (or with a stranger's key).
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace cloud {
class TokenSigner;
}

namespace citybus::test {

class RoomsTokens {
public:
    static constexpr const char* kIssuer = "citybus-cloud/rooms-test";
    static constexpr const char* kAudience = "rooms-test";

    RoomsTokens();  // a fresh key in a temp folder
    ~RoomsTokens();
    RoomsTokens(const RoomsTokens&) = delete;
    RoomsTokens& operator=(const RoomsTokens&) = delete;

    const std::filesystem::path& JwksFile() const { return jwks_; }
    // A token for uid valid from now for ttlSeconds (negative: expired that long ago).
    std::string Token(const std::string& uid, int ttlSeconds = 3600) const;
    // The same with more claims (a "name", say).
    std::string Token(const std::string& uid, int ttlSeconds, const nlohmann::json& more) const;
    // Well formed, carrying our key id, but signed by another key.
    std::string Forged(const std::string& uid) const;

private:
    std::filesystem::path dir_, jwks_;
    std::unique_ptr<cloud::TokenSigner> signer_, stranger_;
};

}  // namespace citybus::test
