#pragma once
// The server's ES256 signing key (P-256, kept as PEM in the data folder, mode 0600) and the JWTs made with it.
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace cloud {

class TokenSigner {
public:
    // Loads the key at keyPath, or creates it there when the file does not exist.
    explicit TokenSigner(const std::string& keyPath);
    ~TokenSigner();
    TokenSigner(const TokenSigner&) = delete;
    TokenSigner& operator=(const TokenSigner&) = delete;

    std::string Sign(const nlohmann::json& claims) const;
    // The claims of a well-formed ES256 JWT whose signature this key made; nullopt for anything else.
    std::optional<nlohmann::json> Verify(const std::string& jwt) const;
    const std::string& KeyId() const { return keyId_; }
    // The public half as a JWK (kty, crv, x, y, kid, alg, use), for others to verify our tokens.
    nlohmann::json PublicJwk() const;

private:
    struct Key;
    std::unique_ptr<Key> key_;
    std::string keyId_;
};

}  // namespace cloud
