#pragma once
// An HTTP proxy on a free loopback port between the game and a real citybus-cloud, for tests of
// what the game does when the network misbehaves. Every request is passed on unchanged unless a
// rule names it; a rule answers in the cloud's place (wrong shape, garbage, an error status, an
// oversized body), drops the reply, or lets the cloud die at that request.
//
//   citybus::test::CloudProcess cloud;
//   citybus::test::FaultProxy proxy(cloud.BaseUrl());
//   proxy.Answer("GET", "/users/" + uid + "/coins.json", 200, "[1,2]");   // every matching request
//   proxy.Drop("PUT", "/statistics.json", FaultProxy::Forwarded, 1);      // written, reply lost, once
//   proxy.DieAt("POST", "accounts:signUp", [&] { cloud.Kill(); }, FaultProxy::Forwarded);
//   ... point the game at proxy.BaseUrl() ...
//   proxy.Add({.method = "PATCH", .path = "/user/", .delay = std::chrono::milliseconds(2500)});
//   proxy.Clear();                                                        // the fault is lifted
//
// A rule matches a request whose method is `method` (empty: any) and whose path (the target
// before "?", as sent, percent-encoding kept) contains `path`. The first matching rule with uses
// left applies; `times` < 0 applies for ever. A dropped or dying request gets the reply's headers
// and then a closed connection, so the client sees its exchange cut short.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace citybus::test {

class FaultProxy {
public:
    // Whether the request reaches the cloud before the fault strikes.
    enum Passing { NotForwarded, Forwarded };

    // A delay, an error status, or both; applied like the rules below.
    struct Fault {
        std::string method;  // empty: any method
        std::string path;    // a part of the request's path
        int status = 0;      // 0: forwarded (after the delay); otherwise answered with this status
        std::chrono::milliseconds delay{0};  // before the forward or the answer
        bool holdAnswer = false;  // forwarded at once, its answer held back for the delay
        int times = -1;      // uses left; -1: every matching request
    };

    explicit FaultProxy(std::string upstreamBaseUrl);  // "http://127.0.0.1:<port>"
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    int Port() const;
    std::string BaseUrl() const;  // no trailing slash

    // Answers in the cloud's place; nothing reaches the cloud.
    void Answer(const std::string& method, const std::string& path, int status, std::string body, int times = -1);
    // No reply reaches the game.
    void Drop(const std::string& method, const std::string& path, Passing passing, int times = -1);
    // `die` runs at the matching request (before or after it is passed on: kill the cloud there);
    // the request then gets no reply. Applies once.
    void DieAt(const std::string& method, const std::string& path, std::function<void()> die, Passing passing);
    void Add(Fault fault);
    // Every rule removed: requests pass on unchanged again.
    void Clear();

    // Requests seen, as "METHOD target", in arrival order.
    std::vector<std::string> Seen() const;
    // How many requests seen so far match method and path.
    int Count(const std::string& method, const std::string& path) const;
    // Of those, the ones answered (passed on, failed or cut short) so far.
    int Answered(const std::string& method, const std::string& path) const;
    // How many times rules have applied so far; a death counts once its action has run.
    int Applied() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace citybus::test
