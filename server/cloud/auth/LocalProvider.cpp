#include "server/cloud/auth/LocalProvider.h"

#include <cctype>
#include <chrono>

#include <nlohmann/json.hpp>

#include "server/cloud/auth/ProviderToken.h"

namespace cloud {

namespace {

using json = nlohmann::json;

// Added to the issue time: a token minted at 1000 expires at 1600.
constexpr long long kTokenSeconds = 600;

Response JsonAnswer(int status, const json& body) {
    Response res;
    res.status = status;
    res.body = body.dump();
    return res;
}

Response Refuse(int status, const std::string& message) { return JsonAnswer(status, {{"error", message}}); }

// 1 to 64 letters, digits, '.', '_' or '-': it becomes the provider's user id and the local
// part of the identity's e-mail address.
bool ValidIdentity(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    for (unsigned char c : s)
        if (!std::isalnum(c) && c != '.' && c != '_' && c != '-') return false;
    return true;
}

}  // namespace

void RegisterLocalProvider(Router& router, const Settings& settings) {
    if (!settings.localProviderSignIn) return;
    const std::string secret = settings.providerSecret;
    router.Add("POST", "/provider/token", [secret](const Request& req) {
        if (secret.empty()) return Refuse(503, "no provider secret is configured");
        json body = json::parse(req.body, nullptr, false);
        if (!body.is_object() || !body.contains("providerId") || !body["providerId"].is_string() ||
            !body.contains("identity") || !body["identity"].is_string())
            return Refuse(400, "expected {\"providerId\": text, \"identity\": text}");
        const std::string provider = body["providerId"];
        const std::string identity = body["identity"];
        if (provider != "google.com" && provider != "facebook.com" && provider != "apple.com")
            return Refuse(400, "unknown provider");
        if (!ValidIdentity(identity)) return Refuse(400, "an identity is 1 to 64 letters, digits, '.', '_' or '-'");
        const std::string host = provider.substr(0, provider.find('.'));
        const std::string email = identity + "@" + host + ".example";
        std::string name = identity;
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        const long long now =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
        // As the real ones do: Google and Apple vouch for the address, Facebook does not.
        const bool verified = provider != "facebook.com";
        const std::string token =
            MintProviderToken(secret, provider, identity, email, name, now, now + kTokenSeconds, verified);
        return JsonAnswer(200, {{"token", token}, {"email", email}, {"name", name}});
    });
}

}  // namespace cloud
