// citybus-rooms: the room service for online races.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <iostream>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "server/common/Clock.h"
#include "server/common/Log.h"
#include "server/common/PortFile.h"
#include "server/common/SignalLoop.h"
#include "server/rooms/EnetServer.h"
#include "server/rooms/RedisDirectory.h"
#include "server/rooms/RoomService.h"
#include "server/rooms/SettingsLoader.h"

namespace {

std::string RunId() {
    std::random_device rd;
    char buf[17];
    std::snprintf(buf, sizeof buf, "%08x%08x", rd(), rd());
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    server::SignalLoop signals;
    const std::vector<std::string> args(argv + 1, argv + argc);
    int status = 0;
    try {
        const rooms::Settings s = rooms::SettingsLoader::Load(args, server::ProcessEnvironment());
        std::filesystem::create_directories(s.dataDir);
        const server::Clock& clock = server::Clock::System();

        rooms::EnetSettings es;
        es.host = s.host;
        es.port = static_cast<std::uint16_t>(s.port);
        es.maxPeers = s.maxPeers;
        es.maxMessageBytes = s.maxMessageBytes;
        es.tickMs = s.tickMs;
        es.maxPeersPerAddress = s.maxPeersPerAddress;
        es.handshakeTimeoutMs = s.handshakeTimeoutMs;
        es.maxQueuedBytes = s.maxQueuedBytes;
        rooms::EnetServer net(es);
        const std::string publicHost = s.publicHost.empty() ? s.host : s.publicHost;
        // New on every start: rows a killed run left behind are never taken for this run's own.
        const std::string process = (s.processId.empty() ? publicHost + ":" + std::to_string(net.Port()) : s.processId) +
                                    "#" + RunId();

        std::unique_ptr<rooms::RoomDirectory> directory;
        if (s.directory == "redis") {
            rooms::RedisSettings rs;
            rs.host = s.redisHost;
            rs.port = s.redisPort;
            rs.password = s.redisPassword;
            rs.prefix = s.redisPrefix;
            rs.process = process;
            rs.leaseMs = s.directoryLeaseMs;
            directory = rooms::MakeRedisDirectory(rs);
        } else {
            directory = rooms::MakeInProcessDirectory();
        }

        rooms::JwksSettings js;
        js.source = s.jwksUrl;
        js.issuer = s.tokenIssuer;
        js.audience = s.tokenAudience;
        js.nowSeconds = [&clock] { return clock.NowSeconds(); };
        auto tokens = rooms::MakeJwksVerifier(js);

        rooms::ServiceLimits lim;
        lim.minPlayers = s.minPlayers;
        lim.clientMessageBytes = s.maxMessageBytes;  // the clients take what the server does
        lim.maxPlayers = s.maxPlayers;
        lim.peerTimeoutMs = s.peerTimeoutMs;
        lim.backgroundTimeoutMs = s.backgroundTimeoutSeconds * 1000;
        lim.helloTimeoutMs = s.helloTimeoutMs;
        lim.maxUnwelcomedPeers = s.maxUnwelcomedPeers;
        lim.maxConnectionsPerAccount = s.maxConnectionsPerAccount;
        lim.maxRoomsPerAccount = s.maxRoomsPerAccount;
        lim.messagesPerSecond = s.messagesPerSecond;
        lim.messageBurst = s.messageBurst;
        lim.lobbyIntervalMs = s.lobbyIntervalMs;
        rooms::RoomService service({process, publicHost, net.Port(), s.regions}, lim, net, *tokens, *directory,
                                   [&clock] { return clock.NowMs(); });

        rooms::SessionChecker sessions({s.identityUrl, s.identityCredential, s.sessionCheckSeconds});
        if (sessions.Enabled()) service.SetSessions(&sessions);
        else server::Log::Line("citybus-rooms: identityUrl is not set: tokens are checked by signature and time alone, so "
                               "deleted accounts and changed passwords are not noticed");

        // The game database's username index says whose each nickname is.
        rooms::UsernameBook usernames({s.presenceDatabaseUrl, s.presenceCredential, s.sessionCheckSeconds});
        if (usernames.Enabled()) service.SetUsernames(&usernames);
        else server::Log::Line("citybus-rooms: presenceDatabaseUrl is not set: nicknames are not checked against the accounts");

        // The players connected here are kept in the data folder, so a run killed with players on
        // it has their presence dropped by the next.
        rooms::PresenceKeeper presence({s.presenceDatabaseUrl, s.presenceCredential, s.presenceGraceMs,
                                        (std::filesystem::path(s.dataDir) / "presence-held.json").string()});
        if (presence.Enabled()) service.SetPresence(&presence);

        server::WritePortFile(s.dataDir, net.Port());
        server::Log::Line("citybus-rooms " + process + " listening on udp://" + s.host + ":" +
                          std::to_string(net.Port()) + " with the " + s.directory + " directory");
        std::cout << "citybus-rooms listening on udp://" << s.host << ":" << net.Port() << std::endl;

        std::atomic<bool> stop{false};
        signals.Start([&stop] {
            server::Log::Line("citybus-rooms: stopping");
            stop = true;
        });
        struct FinishSignals {
            server::SignalLoop& loop;
            ~FinishSignals() { loop.Finish(); }
        } finishSignals{signals};
        net.Run(service, stop);
        server::RemovePortFile(s.dataDir);
    } catch (const server::HelpRequested&) {
        std::cout << rooms::SettingsLoader::Usage();
    } catch (const server::UsageError& e) {
        std::cerr << "citybus-rooms: " << e.what() << "\n\n" << rooms::SettingsLoader::Usage();
        status = 2;
    } catch (const std::exception& e) {
        server::Log::Line(std::string("citybus-rooms: ") + e.what());
        status = 1;
    }
    server::Log::Flush();
    return status;
}
