#include "tests/support/RoomsTokens.h"

#include <ctime>
#include <fstream>
#include <random>

#include <nlohmann/json.hpp>

#include "server/cloud/auth/TokenSigner.h"

namespace citybus::test {

RoomsTokens::RoomsTokens() {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() / ("citybus-rooms-keys-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    signer_ = std::make_unique<cloud::TokenSigner>((dir_ / "key.pem").string());
    stranger_ = std::make_unique<cloud::TokenSigner>((dir_ / "stranger.pem").string());
    jwks_ = dir_ / "jwks.json";
    std::ofstream(jwks_) << nlohmann::json{{"keys", nlohmann::json::array({signer_->PublicJwk()})}}.dump();
}

RoomsTokens::~RoomsTokens() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

std::string RoomsTokens::Token(const std::string& uid, int ttlSeconds) const {
    return Token(uid, ttlSeconds, nlohmann::json::object());
}

std::string RoomsTokens::Token(const std::string& uid, int ttlSeconds, const nlohmann::json& more) const {
    const long long now = static_cast<long long>(std::time(nullptr));
    const long long iat = ttlSeconds < 0 ? now + ttlSeconds - 60 : now;
    nlohmann::json claims = {{"iss", kIssuer}, {"aud", kAudience}, {"sub", uid}, {"user_id", uid},
                             {"iat", iat},     {"exp", now + ttlSeconds}};
    claims.update(more);
    return signer_->Sign(claims);
}

std::string RoomsTokens::Forged(const std::string& uid) const {
    // The stranger's signature under our key id: only the signature check can tell.
    const std::string real = Token(uid);
    const std::string other = stranger_->Sign({{"iss", kIssuer}, {"aud", kAudience}, {"sub", uid},
                                               {"iat", static_cast<long long>(std::time(nullptr))},
                                               {"exp", static_cast<long long>(std::time(nullptr)) + 3600}});
    return real.substr(0, real.rfind('.')) + other.substr(other.rfind('.'));
}

}  // namespace citybus::test
