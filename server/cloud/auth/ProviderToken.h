#pragma once
// Identity tokens of the local provider sign-in stand-in (Google, Facebook, Apple): HS256 JWTs signed with
// the shared provider secret, claims iss "citybus-provider", aud = provider id, sub, email, email_verified,
// name, iat, exp.
// Header-only so the stand-in and tests can mint tokens without the rest of the server (needs libcrypto).
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "server/cloud/auth/Base64Url.h"

namespace cloud {

inline constexpr const char* kProviderTokenIssuer = "citybus-provider";

struct ProviderIdentity {
    std::string providerId;  // "google.com", "facebook.com" or "apple.com"
    std::string sub;         // the provider's user id
    std::string email;
    bool emailVerified = false;  // what the provider vouches for; no claim vouches for nothing
    std::string name;
};

inline std::string ProviderTokenMac(const std::string& secret, const std::string& signingInput) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLen = 0;
    HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
         reinterpret_cast<const unsigned char*>(signingInput.data()), signingInput.size(), mac, &macLen);
    return std::string(reinterpret_cast<const char*>(mac), macLen);
}

inline std::string MintProviderToken(const std::string& secret, const std::string& providerId, const std::string& sub,
                                     const std::string& email, const std::string& name, long long iat, long long exp,
                                     bool emailVerified = true) {
    const nlohmann::json header = {{"alg", "HS256"}, {"typ", "JWT"}};
    const nlohmann::json claims = {{"iss", kProviderTokenIssuer}, {"aud", providerId}, {"sub", sub},
                                   {"email", email}, {"email_verified", emailVerified}, {"name", name},
                                   {"iat", iat}, {"exp", exp}};
    const std::string input = Base64UrlEncode(header.dump()) + "." + Base64UrlEncode(claims.dump());
    return input + "." + Base64UrlEncode(ProviderTokenMac(secret, input));
}

// The identity in a token minted with `secret` for `providerId` and unexpired at `now`; nullopt otherwise.
// An empty secret verifies nothing, so an unconfigured server cannot be fed self-made tokens.
inline std::optional<ProviderIdentity> VerifyProviderToken(const std::string& secret, const std::string& providerId,
                                                           const std::string& token, long long now) {
    if (secret.empty()) return std::nullopt;
    const auto dot1 = token.find('.');
    if (dot1 == std::string::npos) return std::nullopt;
    const auto dot2 = token.find('.', dot1 + 1);
    if (dot2 == std::string::npos || token.find('.', dot2 + 1) != std::string::npos) return std::nullopt;
    const auto headerText = Base64UrlDecode(std::string_view(token).substr(0, dot1));
    const auto claimsText = Base64UrlDecode(std::string_view(token).substr(dot1 + 1, dot2 - dot1 - 1));
    const auto mac = Base64UrlDecode(std::string_view(token).substr(dot2 + 1));
    if (!headerText || !claimsText || !mac) return std::nullopt;
    const std::string expected = ProviderTokenMac(secret, token.substr(0, dot2));
    if (mac->size() != expected.size() || CRYPTO_memcmp(mac->data(), expected.data(), expected.size()) != 0)
        return std::nullopt;
    const auto header = nlohmann::json::parse(*headerText, nullptr, false);
    const auto claims = nlohmann::json::parse(*claimsText, nullptr, false);
    if (!header.is_object() || !header.contains("alg") || header["alg"] != "HS256") return std::nullopt;
    if (!claims.is_object()) return std::nullopt;
    const auto text = [&](const char* key) {
        auto it = claims.find(key);
        return it != claims.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const auto number = [&](const char* key) -> std::optional<long long> {
        auto it = claims.find(key);
        if (it == claims.end() || !it->is_number()) return std::nullopt;
        return it->get<long long>();
    };
    const auto exp = number("exp");
    const auto iat = number("iat");
    if (text("iss") != kProviderTokenIssuer || text("aud") != providerId || text("sub").empty()) return std::nullopt;
    if (!exp || !iat || *exp <= now || *iat > now + 300) return std::nullopt;
    // Some providers send the flag as text.
    const auto verified = claims.find("email_verified");
    const bool emailVerified = verified != claims.end() && (*verified == true || *verified == "true");
    return ProviderIdentity{providerId, text("sub"), text("email"), emailVerified, text("name")};
}

}  // namespace cloud
