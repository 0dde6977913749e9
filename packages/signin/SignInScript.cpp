#include "packages/signin/SignInScript.h"

#include <map>

#include "engine/core/Json.h"
#include "engine/net/WebRequest.h"

namespace signin {

namespace {

std::map<std::string, Scripted>& Outcomes() {
    static std::map<std::string, Scripted> outcomes;
    return outcomes;
}

}  // namespace

void SignInScript::Set(const std::string& provider, Scripted scripted) { Outcomes()[provider] = std::move(scripted); }

Scripted SignInScript::Get(const std::string& provider) {
    auto it = Outcomes().find(provider);
    return it == Outcomes().end() ? Scripted{} : it->second;
}

void SignInScript::Clear() { Outcomes().clear(); }

void SignInScript::FetchToken(const std::string& providerId, const std::string& identity,
                              std::function<void(std::optional<std::string>, std::string)> done) {
    if (tokenEndpoint.empty()) {
        done(std::nullopt, "no local identity provider is configured");
        return;
    }
    engine::Json body = {{"providerId", providerId}, {"identity", identity}};
    auto request = engine::WebRequest::Post(tokenEndpoint, body.dump());
    request->timeout = 10;
    request->completed.push_back([done](engine::WebRequest& r) {
        if (r.result != engine::WebRequest::Result::Success) {
            done(std::nullopt, r.responseCode ? "the identity provider refused: " + r.downloadHandler.text
                                              : "the identity provider did not answer");
            return;
        }
        auto reply = engine::Json::parse(r.downloadHandler.text, nullptr, false);
        if (!reply.is_object() || !reply.contains("token") || !reply["token"].is_string()) {
            done(std::nullopt, "the identity provider sent no token");
            return;
        }
        done(reply["token"].get<std::string>(), {});
    });
    request->SendWebRequest();
}

}  // namespace signin
