#include "tests/support/RoomsProcess.h"

#include <signal.h>
#include <unistd.h>

#include <fstream>

#include "server/common/PortFile.h"
#include "tests/support/Pump.h"

namespace citybus::test {

namespace {
constexpr const char* kRedisServer = "/usr/bin/redis-server";
}

RoomsProcess::RoomsProcess() : RoomsProcess(Options{}) {}

RoomsProcess::RoomsProcess(Options o) {
    if (o.tokens) {
        tokens_ = o.tokens;
    } else {
        own_ = std::make_unique<RoomsTokens>();
    }
    nlohmann::json settings = {{"jwksUrl", Tokens().JwksFile().string()},
                               {"tokenIssuer", RoomsTokens::kIssuer},
                               {"tokenAudience", RoomsTokens::kAudience},
                               {"peerTimeoutMs", 1500},
                               {"helloTimeoutMs", 3000},
                               {"lobbyIntervalMs", 20}};
    if (o.redisPort) {
        settings["directory"] = "redis";
        settings["redisPort"] = o.redisPort;
        settings["redisPrefix"] = "rooms-test";
    }
    if (!o.processId.empty()) settings["processId"] = o.processId;
    settings.update(o.settings);

    ServerProcess::Options po;
    po.name = "citybus-rooms";
    po.binary = CITYBUS_ROOMS_BIN;
    po.prepare = [settings](const ServerProcess& p) { std::ofstream(p.Root() / "settings.json") << settings.dump(2); };
    po.arguments = [](const ServerProcess& p, int port) {
        return std::vector<std::string>{"--settings", (p.Root() / "settings.json").string(), "--data-dir",
                                        p.DataDir().string(), "--port", std::to_string(port)};
    };
    po.environment = o.environment;
    po.ready = [](int) { return true; };  // UDP: the port file is written once the port is bound
    process_ = std::make_unique<ServerProcess>(std::move(po));
}

void RedisProcess::Pause() { process_->Signal(SIGSTOP); }
void RedisProcess::Resume() { process_->Signal(SIGCONT); }

bool RedisProcess::Available() { return ::access(kRedisServer, X_OK) == 0; }

RedisProcess::RedisProcess() {
    const int port = UnusedLoopbackPort();
    ServerProcess::Options po;
    po.name = "redis-server";
    po.binary = kRedisServer;
    po.arguments = [port](const ServerProcess& p, int) {
        // redis-server writes no port file; the helper clears it before each start and reads it
        // after, so it is put there for the server here, where its command line is made.
        server::WritePortFile(p.DataDir(), port);
        return std::vector<std::string>{"--port", std::to_string(port), "--bind", "127.0.0.1", "--dir",
                                        p.DataDir().string(), "--save", "", "--appendonly", "no"};
    };
    process_ = std::make_unique<ServerProcess>(std::move(po));
}

}  // namespace citybus::test
