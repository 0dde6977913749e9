#include "server/cloud/auth/SessionService.h"

#include <nlohmann/json.hpp>

#include "server/cloud/auth/Secrets.h"
#include "server/common/Reply.h"

namespace cloud {

namespace {
constexpr std::size_t kMaxUids = 1000;
constexpr std::size_t kMaxBodyBytes = 64 * 1024;
}  // namespace

void RegisterSessionService(Router& router, const Settings& settings, const AuthService& auth) {
    // Bound to the settings' admin credential, never to anything built in.
    router.Add("POST", "/admin/sessions", [&settings, &auth](const Request& req) {
        using nlohmann::json;
        if (!SecretEquals(req.Param("auth"), settings.adminCredential))
            return server::JsonReply(401, {{"error", "Permission denied"}});
        if (req.body.size() > kMaxBodyBytes) return server::JsonReply(400, {{"error", "body too large"}});
        const json body = json::parse(req.body, nullptr, false);
        if (!body.is_object() || !body.contains("uids") || !body["uids"].is_array() || body["uids"].size() > kMaxUids)
            return server::JsonReply(400, {{"error", "want {\"uids\": [...]}, at most 1000"}});
        json sessions = json::object();
        for (const auto& uid : body["uids"]) {
            if (!uid.is_string()) return server::JsonReply(400, {{"error", "uids are strings"}});
            const auto s = auth.Session(uid.get<std::string>());
            sessions[uid.get<std::string>()] = {{"exists", s.exists}, {"generation", s.generation}, {"validSince", s.validSince}};
        }
        return server::JsonReply(200, {{"sessions", sessions}});
    });
}

}  // namespace cloud
