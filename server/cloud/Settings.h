#pragma once
// citybus-cloud's settings: command-line options over an optional JSON settings file.
#include <cstddef>
#include <string>

namespace cloud {

struct Settings {
    std::string host = "127.0.0.1";
    int port = 9000;                        // 0 picks a free port; the chosen one is printed and written to dataDir/port
    std::string dataDir = "cloud-data";     // SQLite files, signing key, outbox, MP collector log
    std::string projectId = "citybus-local";
    std::string apiKey;                     // the identity service's ?key=; required
    std::string adminCredential;            // ?auth= value that bypasses database rules; required, never logged
    std::string providerSecret;             // signs the local provider sign-in stand-in's identity tokens
    bool localProviderSignIn = false;       // POST /provider/token hands out those tokens (local play only)
    std::string gameNamespace = "citybus";  // the game database (?ns=, the default namespace)
    std::string accountNamespace = "accounts";  // the sign-in module's account database
    std::string gameRulesFile;              // defaults to the repo's server/cloud/rules/game.rules.json
    std::string accountRulesFile;           // defaults to server/cloud/rules/accounts.rules.json
    std::string filesDir;                   // the house-ad file host's folder (GET /files/<name>)
    std::string publicIp = "203.0.113.7";   // what the IP echo answers when the peer is on loopback
    std::size_t maxBodyBytes = 16u * 1024u * 1024u;
    std::size_t maxValuesPerWrite = 100000;  // values (leaves and objects) in one database write request
    int idTokenSeconds = 3600;
    int threads = 0;                        // request threads; 0 = one per core available, and never more
    int requestHeaderMillis = 10000;        // a request's header must be in this long after its first byte
    int idleMillis = 60000;                 // a kept-alive connection may wait this long for its next request
    std::size_t minBodyBytesPerSecond = 64 * 1024;  // after a few seconds' grace, a slower body is dropped
    // argon2id for new password hashes; a stored hash is always checked with its own parameters.
    int passwordHashMemoryKiB = 19 * 1024;
    int passwordHashPasses = 2;
    int hashThreads = 0;                    // password hashing pool; 0 = one per core available
    std::size_t collectorMaxFileBytes = 64u * 1024u * 1024u;  // mp.jsonl; the one before is kept as mp.jsonl.1
    std::string publicBaseUrl;              // start of mail links ("https://example.org"); default http://host:port
    // Whole seconds added to the wall clock, read from this file on every look at the time; lets a
    // test age tokens without waiting. Unset: the wall clock alone.
    std::string clockOffsetFile;
};

}  // namespace cloud
