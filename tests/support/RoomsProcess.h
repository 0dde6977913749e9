#pragma once
// A real citybus-rooms process for a test, on a free loopback port, trusting the test's own
// signing key and with liveness and lobby timing short enough for tests.
//
//   citybus::test::RoomsProcess rooms;                          // in-process directory
//   RoomsProcess::Options o; o.redisPort = redis.Port();
//   citybus::test::RoomsProcess a(o);                         // sharing a Redis directory
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/RoomsDouble.h"
#include "tests/support/ServerProcess.h"

namespace citybus::test {

class RoomsProcess final : public RoomsServer {
public:
    struct Options {
        int redisPort = 0;  // 0: the in-process directory
        std::string processId;
        const RoomsTokens* tokens = nullptr;  // share another's key; default: a fresh one
        nlohmann::json settings = nlohmann::json::object();  // more fields of the settings file
        std::vector<std::string> environment;                 // NAME=value, e.g. secrets
    };
    RoomsProcess();
    explicit RoomsProcess(Options options);

    int Port() const override { return process_->Port(); }
    const RoomsTokens& Tokens() const override { return tokens_ ? *tokens_ : *own_; }
    ServerProcess& Process() { return *process_; }

private:
    std::unique_ptr<RoomsTokens> own_;
    const RoomsTokens* tokens_ = nullptr;
    std::unique_ptr<ServerProcess> process_;
};

// A private redis-server on a free loopback port in a temp folder; Available() says whether
// this machine has one at all.
class RedisProcess {
public:
    static bool Available();
    RedisProcess();
    int Port() const { return process_->Port(); }
    ServerProcess& Process() { return *process_; }
    // Freezes it (SIGSTOP) and lets it go on (SIGCONT): a Redis that takes connections and never answers.
    void Pause();
    void Resume();

private:
    std::unique_ptr<ServerProcess> process_;
};

}  // namespace citybus::test
