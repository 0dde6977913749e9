#pragma once
// A loopback HTTP forwarder between the game and a real server, for flow tests that need the
// network to misbehave: requests matching a fault are held back or answered with an error; everything else goes through unchanged.
//
//   citybus::test::FaultProxy proxy(cloud.BaseUrl());
//   game::GameSettings::Set("gameDatabaseUrl", proxy.BaseUrl() + "?ns=citybus");
//   proxy.Add({.method = "GET", .path = "/CloudControl/seasonExpireDate.json", .status = 503});
//   proxy.Add({.method = "PATCH", .path = "/user/", .delay = std::chrono::milliseconds(2500)});
//   proxy.Count("GET", "/CloudControl/seasonExpireDate.json");   // requests seen so far
//
// A fault matches a request whose method is the fault's (empty: any) and whose path (without the
// query) contains the fault's path; the first fault that matches and has uses left applies.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace citybus::test {

class FaultProxy {
public:
    struct Fault {
        std::string method;  // empty: any method
        std::string path;    // a part of the request's path
        int status = 0;      // 0: forwarded (after the delay); otherwise answered with this status
        std::chrono::milliseconds delay{0};  // before the forward or the answer
        bool holdAnswer = false;  // forwarded at once, its answer held back for the delay
        int times = -1;      // uses left; -1: every matching request
    };

    explicit FaultProxy(std::string upstreamBase);
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

    void Add(Fault fault);
    void Clear();
    // Requests seen whose method is `method` (empty: any) and whose path contains `path`.
    int Count(const std::string& method, const std::string& path) const;
    // Of those, the ones answered (forwarded or failed) so far.
    int Answered(const std::string& method, const std::string& path) const;

private:
    struct Seen {
        std::string method, path;
        bool answered = false;
    };
    int Tally(const std::string& method, const std::string& path, bool answeredOnly) const;
    // The fault that applies to this request, used up by one, if any.
    bool Take(const std::string& method, const std::string& path, Fault& out);
    bool WaitOrStop(std::chrono::milliseconds delay);

    std::string upstream_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::vector<Fault> faults_;
    std::vector<Seen> seen_;
};

}  // namespace citybus::test
