#include "server/rooms/SettingsLoader.h"

#include <memory>
#include <stdexcept>

#include "server/common/http/Url.h"
#include "server/rooms/protocol/Regions.h"

namespace rooms {

using nlohmann::json;
using server::Field;

void SettingsLoader::Apply(const json& doc, Settings& s) {
    server::RefuseUnknownFields(
        doc, {"host", "port", "publicHost", "dataDir", "processId", "regions", "jwksUrl", "tokenIssuer",
              "tokenAudience", "identityUrl", "identityCredential", "sessionCheckSeconds", "presenceDatabaseUrl", "presenceCredential", "presenceGraceMs", "directory", "redisHost", "redisPort", "redisPassword", "redisPrefix", "directoryLeaseMs", "maxPeers",
              "maxMessageBytes", "minPlayers", "maxPlayers", "peerTimeoutMs", "backgroundTimeoutSeconds",
              "helloTimeoutMs", "maxPeersPerAddress", "handshakeTimeoutMs", "maxUnwelcomedPeers", "maxQueuedBytes", "maxConnectionsPerAccount", "maxRoomsPerAccount", "messagesPerSecond", "messageBurst", "lobbyIntervalMs", "tickMs"});
    Field(doc, "host", s.host);
    Field(doc, "port", s.port);
    Field(doc, "publicHost", s.publicHost);
    Field(doc, "dataDir", s.dataDir);
    Field(doc, "processId", s.processId);
    Field(doc, "regions", s.regions);
    Field(doc, "jwksUrl", s.jwksUrl);
    Field(doc, "tokenIssuer", s.tokenIssuer);
    Field(doc, "tokenAudience", s.tokenAudience);
    Field(doc, "identityUrl", s.identityUrl);
    Field(doc, "identityCredential", s.identityCredential);
    Field(doc, "sessionCheckSeconds", s.sessionCheckSeconds);
    Field(doc, "presenceDatabaseUrl", s.presenceDatabaseUrl);
    Field(doc, "presenceCredential", s.presenceCredential);
    Field(doc, "presenceGraceMs", s.presenceGraceMs);
    Field(doc, "directory", s.directory);
    Field(doc, "redisHost", s.redisHost);
    Field(doc, "redisPort", s.redisPort);
    Field(doc, "redisPassword", s.redisPassword);
    Field(doc, "redisPrefix", s.redisPrefix);
    Field(doc, "directoryLeaseMs", s.directoryLeaseMs);
    Field(doc, "maxPeers", s.maxPeers);
    Field(doc, "maxMessageBytes", s.maxMessageBytes);
    Field(doc, "minPlayers", s.minPlayers);
    Field(doc, "maxPlayers", s.maxPlayers);
    Field(doc, "peerTimeoutMs", s.peerTimeoutMs);
    Field(doc, "backgroundTimeoutSeconds", s.backgroundTimeoutSeconds);
    Field(doc, "helloTimeoutMs", s.helloTimeoutMs);
    Field(doc, "maxPeersPerAddress", s.maxPeersPerAddress);
    Field(doc, "handshakeTimeoutMs", s.handshakeTimeoutMs);
    Field(doc, "maxUnwelcomedPeers", s.maxUnwelcomedPeers);
    Field(doc, "maxQueuedBytes", s.maxQueuedBytes);
    Field(doc, "maxConnectionsPerAccount", s.maxConnectionsPerAccount);
    Field(doc, "maxRoomsPerAccount", s.maxRoomsPerAccount);
    Field(doc, "messagesPerSecond", s.messagesPerSecond);
    Field(doc, "messageBurst", s.messageBurst);
    Field(doc, "lobbyIntervalMs", s.lobbyIntervalMs);
    Field(doc, "tickMs", s.tickMs);
}

namespace {

// citybus-cloud publishes its keys at <root>/v1/jwks and answers session questions at the same
// root; keys from anywhere else (a file, another service) say nothing about where to ask.
std::string CloudRootOf(const std::string& jwksUrl) {
    constexpr std::string_view kKeys = "/v1/jwks";
    const auto a = server::http::SplitHttpAddress(jwksUrl);
    if (!a || !a->query.empty() || !a->path.ends_with(kKeys)) return {};
    return a->origin + a->path.substr(0, a->path.size() - kKeys.size());
}

struct CommandLine : server::CommonOptions {
    std::string publicHost, processId, jwksUrl, directory, redis;
};

std::unique_ptr<CLI::App> BuildApp(CommandLine& o) {
    auto app = server::CommonApp(
        "The room service for online races: regions, lobby, rooms, master client, remote calls and networked "
        "objects over ENet (UDP).",
        "citybus-rooms", o, "where the port file goes (default: rooms-data in the current folder)",
        "UDP port to listen on; 0 picks a free one (default 5055)");
    app->add_option("--public-host", o.publicHost,
                    "address other processes send clients to for rooms hosted here (default: --host)")
        ->type_name("ADDRESS");
    app->add_option("--process-id", o.processId, "this process's name in a shared directory (default: host:port)")
        ->type_name("NAME");
    app->add_option("--jwks", o.jwksUrl,
                    "the identity service's signing keys: an http(s) address or a file "
                    "(default http://127.0.0.1:9000/v1/jwks)")
        ->type_name("URL");
    app->add_option("--directory", o.directory, "room directory: memory (default) or redis")
        ->check(CLI::IsMember({"memory", "redis"}))
        ->type_name("KIND");
    app->add_option("--redis", o.redis, "Redis for --directory redis (default 127.0.0.1:6379)")->type_name("HOST:PORT");
    app->add_option("--settings", o.settingsFile,
                    "JSON file with any field of the settings: host, port, publicHost, dataDir, processId, regions, "
                    "jwksUrl, tokenIssuer, tokenAudience, identityUrl, identityCredential, sessionCheckSeconds, presenceDatabaseUrl, presenceCredential, presenceGraceMs, directory, redisHost, redisPort, redisPassword, "
                    "redisPrefix, directoryLeaseMs, maxPeers, maxMessageBytes, minPlayers, maxPlayers, peerTimeoutMs, "
                    "backgroundTimeoutSeconds, helloTimeoutMs, maxPeersPerAddress, handshakeTimeoutMs, maxUnwelcomedPeers, maxQueuedBytes, maxConnectionsPerAccount, maxRoomsPerAccount, messagesPerSecond, messageBurst, lobbyIntervalMs, "
                    "tickMs")
        ->type_name("FILE");
    app->footer(
        "The Redis password comes from CITYBUS_REDIS_PASSWORD, the presence credential from\n"
        "CITYBUS_PRESENCE_CREDENTIAL, the identity service's from CITYBUS_IDENTITY_CREDENTIAL (else\n"
        "CITYBUS_ADMIN_CREDENTIAL, citybus-cloud's own), or any of them from the settings file.\n"
        "When the signing keys come from citybus-cloud (an address ending in /v1/jwks, as by default),\n"
        "identityUrl defaults to that cloud: every player's account and session are checked there, and\n"
        "the server does not start without the credential. With \"identityUrl\": \"\" (or keys from a\n"
        "file) tokens are checked by signature and time alone: a deleted account or a changed password\n"
        "is still welcomed until its token expires.\n"
        "With presenceDatabaseUrl (the game database) a hello's nickname must be the account's own\n"
        "username in the database's username index; without it any showable nickname is taken.\n"
        "Command-line options win over the environment, which wins over the settings file.\n"
        "The chosen port is printed and written to <data-dir>/port.");
    return app;
}

}  // namespace

Settings SettingsLoader::Load(const std::vector<std::string>& args, const server::Environment& environment) {
    Settings s;
    CommandLine o;
    auto app = BuildApp(o);
    server::ParseCommandLine(*app, args);
    const auto given = [&](const char* name) { return server::Given(*app, name); };

    bool identityGiven = false;
    if (given("--settings")) {
        const json doc = server::ReadSettingsFile(o.settingsFile);
        Apply(doc, s);
        identityGiven = doc.is_object() && doc.contains("identityUrl");
    }
    if (auto v = environment("CITYBUS_REDIS_PASSWORD")) s.redisPassword = *v;
    if (auto v = environment("CITYBUS_PRESENCE_CREDENTIAL")) s.presenceCredential = *v;
    if (auto v = environment("CITYBUS_IDENTITY_CREDENTIAL")) s.identityCredential = *v;
    else if (auto admin = environment("CITYBUS_ADMIN_CREDENTIAL"); admin && s.identityCredential.empty())
        s.identityCredential = *admin;

    server::ApplyCommonOptions(*app, o, s);
    if (given("--public-host")) s.publicHost = o.publicHost;
    if (given("--process-id")) s.processId = o.processId;
    if (given("--jwks")) s.jwksUrl = o.jwksUrl;
    if (given("--directory")) s.directory = o.directory;
    if (given("--redis")) {
        const auto colon = o.redis.rfind(':');
        if (colon == std::string::npos) throw server::UsageError("--redis wants HOST:PORT");
        s.redisHost = o.redis.substr(0, colon);
        try {
            s.redisPort = std::stoi(o.redis.substr(colon + 1));
        } catch (const std::exception&) {
            throw server::UsageError("--redis wants HOST:PORT");
        }
    }

    if (s.port < 0 || s.port > 65535) throw std::invalid_argument("settings field \"port\" must be 0 to 65535");
    if (s.dataDir.empty()) throw std::invalid_argument("the data folder must not be empty");
    if (s.jwksUrl.empty()) throw std::invalid_argument("no signing keys: set --jwks or \"jwksUrl\"");
    if (!identityGiven && s.identityUrl.empty()) {
        s.identityUrl = CloudRootOf(s.jwksUrl);
        if (!s.identityUrl.empty() && s.identityCredential.empty())
            throw std::invalid_argument(
                "the signing keys come from citybus-cloud, which is asked whether each account and session still "
                "stand: set CITYBUS_IDENTITY_CREDENTIAL (the cloud's admin credential), or \"identityUrl\": \"\" in "
                "the settings file to welcome tokens by signature and time alone");
    }
    if (s.directory != "memory" && s.directory != "redis")
        throw std::invalid_argument("settings field \"directory\" must be memory or redis");
    for (const auto& r : s.regions)
        if (!wire::IsRegionCode(r)) throw std::invalid_argument("unknown region code \"" + r + "\"");
    if (!s.presenceDatabaseUrl.empty() && s.presenceCredential.empty())
        throw std::invalid_argument("presenceDatabaseUrl needs a credential: set CITYBUS_PRESENCE_CREDENTIAL");
    if (!s.identityUrl.empty() && s.identityCredential.empty())
        throw std::invalid_argument("identityUrl needs a credential: set CITYBUS_IDENTITY_CREDENTIAL");
    if (s.sessionCheckSeconds < 1 || s.sessionCheckSeconds > 30)
        throw std::invalid_argument("sessionCheckSeconds must be 1 to 30");
    if (s.minPlayers < 2 || s.maxPlayers < s.minPlayers)
        throw std::invalid_argument("minPlayers must be at least 2 and maxPlayers at least minPlayers");
    if (s.maxPeers < 1 || s.maxPeers > 4095) throw std::invalid_argument("maxPeers must be 1 to 4095");
    if (s.maxConnectionsPerAccount < 1 || s.maxRoomsPerAccount < 1 || s.maxQueuedBytes < s.maxMessageBytes)
        throw std::invalid_argument(
            "maxConnectionsPerAccount and maxRoomsPerAccount must be at least 1, maxQueuedBytes at least maxMessageBytes");
    if (s.maxPeersPerAddress < 1 || s.maxUnwelcomedPeers < 1)
        throw std::invalid_argument("maxPeersPerAddress and maxUnwelcomedPeers must be at least 1");
    if (s.directoryLeaseMs < 300) throw std::invalid_argument("directoryLeaseMs must be at least 300");
    if (s.peerTimeoutMs < 100 || s.helloTimeoutMs < 100 || s.handshakeTimeoutMs < 100 || s.tickMs < 1 || s.lobbyIntervalMs < 1 ||
        s.messagesPerSecond <= 0 || s.presenceGraceMs < 0 || s.messageBurst < 1 || s.backgroundTimeoutSeconds < 1)
        throw std::invalid_argument("timeouts, intervals and message budgets must be positive");
    return s;
}

std::string SettingsLoader::Usage() {
    CommandLine o;
    return BuildApp(o)->help();
}

}  // namespace rooms
