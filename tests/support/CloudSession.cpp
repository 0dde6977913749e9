/*
 * Creates accounts over the identity REST interface and builds admin addresses for the game
 * database, with SendHttp stepping the engine until each request is done.
 */
#include "tests/support/CloudSession.h"

#include "packages/firebase/Url.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/MainLoop.h"
#include "engine/net/WebRequest.h"

namespace citybus::test {

// A request that ends without an answer is returned with its response code; only one that never
// ends throws.
HttpReply SendHttp(const std::string& method, const std::string& url, const std::string& body) {
    auto request = engine::WebRequest::Create(method, url);
    request->timeout = 10;
    if (!body.empty()) {
        request->body = body;
        request->SetRequestHeader("Content-Type", "application/json");
    }
    request->SendWebRequest();
    // Waits longer than the request's own 10 seconds, so its timeout takes effect first.
    if (!PumpUntil([&] { return request->isDone; }, 15)) throw std::runtime_error(method + " request did not end");
    return {request->responseCode, request->downloadHandler.text};
}

CloudPlayer CloudSession::SignUp(const std::string& email, const std::string& password) {
    // Shared by all sessions in the process, while the pid separates test processes: pid 4321
    // starts with "player4321-1".
    static std::atomic<int> counter{0};
    CloudPlayer player;
    player.email = !email.empty() ? email
                                  : "player" + std::to_string(::getpid()) + "-" + std::to_string(++counter) +
                                        "@test.example";
    player.password = password;
    nlohmann::json body = {{"email", player.email}, {"password", password}, {"returnSecureToken", true}};
    auto reply = SendHttp("POST", cloud_.BaseUrl() + "/v1/accounts:signUp?key=" + cloud_.ApiKey(), body.dump());
    // With exceptions off, bad JSON gives a discarded value, which fails is_object() below and is
    // reported with the reply's text.
    auto json = nlohmann::json::parse(reply.body, nullptr, false);
    if (reply.status != 200 || !json.is_object() || !json.contains("idToken"))
        throw std::runtime_error("sign-up refused (" + std::to_string(reply.status) + "): " + reply.body);
    player.uid = json.value("localId", "");
    player.idToken = json.value("idToken", "");
    player.refreshToken = json.value("refreshToken", "");
    return player;
}

// Only the path needs encoding, as the credential consists of hex digits.
std::string CloudSession::AdminUrl(const std::string& path) const {
    return cloud_.BaseUrl() + "/" + firebase::Url::EncodePath(path) + ".json?ns=" + kGameNamespace + "&auth=" + cloud_.AdminCredential();
}

}  // namespace citybus::test
