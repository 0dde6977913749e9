// citybus-rooms's settings: file, environment and command line, and the settings that cannot work.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "server/rooms/SettingsLoader.h"
#include "tests/support/EngineTest.h"

namespace citybus::test {
namespace {

server::Environment Env(std::map<std::string, std::string> vars) {
    return [vars](const std::string& name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

TEST(RoomsSettingsTest, TheCommandLineWinsOverTheEnvironmentWhichWinsOverTheFile) {
    const std::string dir = MakeTempDir("rooms-settings");
    const std::string file = dir + "/s.json";
    std::ofstream(file) << R"({"port": 7000, "directory": "redis", "redisPassword": "from-file", "regions": ["eu", "jp"],
                               "peerTimeoutMs": 2000})";
    const auto s = rooms::SettingsLoader::Load({"--settings", file, "--port", "7001", "--redis", "10.0.0.2:6380"},
                                               Env({{"CITYBUS_REDIS_PASSWORD", "from-env"},
                                                    {"CITYBUS_IDENTITY_CREDENTIAL", "id-secret"}}));
    EXPECT_EQ(s.port, 7001);
    EXPECT_EQ(s.directory, "redis");
    EXPECT_EQ(s.redisHost, "10.0.0.2");
    EXPECT_EQ(s.redisPort, 6380);
    EXPECT_EQ(s.redisPassword, "from-env");
    EXPECT_EQ(s.regions, (std::vector<std::string>{"eu", "jp"}));
    EXPECT_EQ(s.peerTimeoutMs, 2000);
}

TEST(RoomsSettingsTest, SettingsThatCannotWorkAreRefused) {
    const std::string dir = MakeTempDir("rooms-settings");
    struct Case {
        const char* what;
        std::string json;
        std::vector<std::string> args;
        std::map<std::string, std::string> env = {{"CITYBUS_IDENTITY_CREDENTIAL", "id-secret"}};
    };
    const std::vector<Case> cases = {
        {"the cloud's keys without its credential", "{}", {}, {}},
        {"the cloud's keys on another address without its credential",
         R"({"jwksUrl": "http://10.0.0.5:9100/v1/jwks"})", {}, {{"CITYBUS_PRESENCE_CREDENTIAL", "p"}}},
        {"unknown region", R"({"regions": ["mars"]})", {}},
        {"too many peers for one host", R"({"maxPeers": 5000})", {}},
        {"a room of one", R"({"minPlayers": 1})", {}},
        {"presence without a credential", R"({"presenceDatabaseUrl": "http://127.0.0.1:9000"})", {}},
        {"a misspelt field", R"({"regoins": ["eu"]})", {}},
        {"a zero timeout", R"({"peerTimeoutMs": 0})", {}},
        {"redis without a port", "{}", {"--redis", "localhost"}},
        {"an unknown directory", "{}", {"--directory", "etcd"}},
    };
    for (const auto& c : cases) {
        const std::string file = dir + "/bad.json";
        std::ofstream(file) << c.json;
        std::vector<std::string> args = {"--settings", file};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_ANY_THROW(rooms::SettingsLoader::Load(args, Env(c.env))) << c.what;
    }
}

TEST(RoomsSettingsTest, SessionsAreCheckedByTheCloudThatPublishesTheKeysUnlessTurnedOff) {
    const std::string dir = MakeTempDir("rooms-settings");
    struct Case {
        const char* what;
        std::string json;
        std::map<std::string, std::string> env;
        std::string identityUrl;  // empty: sessions are not checked
        std::string credential;
    };
    const std::vector<Case> cases = {
        {"the default keys", "{}", {{"CITYBUS_IDENTITY_CREDENTIAL", "id"}}, "http://127.0.0.1:9000", "id"},
        {"a cloud under a path, with the cloud's own variable",
         R"({"jwksUrl": "http://10.0.0.5:9100/cloud/v1/jwks"})", {{"CITYBUS_ADMIN_CREDENTIAL", "adm"}},
         "http://10.0.0.5:9100/cloud", "adm"},
        {"the rooms' own variable wins over the cloud's", "{}",
         {{"CITYBUS_IDENTITY_CREDENTIAL", "id"}, {"CITYBUS_ADMIN_CREDENTIAL", "adm"}}, "http://127.0.0.1:9000", "id"},
        {"the credential in the file", R"({"identityCredential": "file"})", {{"CITYBUS_ADMIN_CREDENTIAL", "adm"}},
         "http://127.0.0.1:9000", "file"},
        {"keys from a file", R"({"jwksUrl": "/etc/keys.json"})", {}, "", ""},
        {"keys of another service", R"({"jwksUrl": "https://keys.example.com/certs"})", {}, "", ""},
        {"turned off", R"({"identityUrl": ""})", {}, "", ""},
        {"a service named outright", R"({"identityUrl": "http://10.0.0.7:9000"})",
         {{"CITYBUS_IDENTITY_CREDENTIAL", "id"}}, "http://10.0.0.7:9000", "id"},
    };
    for (const auto& c : cases) {
        const std::string file = dir + "/s.json";
        std::ofstream(file) << c.json;
        const auto s = rooms::SettingsLoader::Load({"--settings", file}, Env(c.env));
        EXPECT_EQ(s.identityUrl, c.identityUrl) << c.what;
        if (!c.identityUrl.empty()) {
            EXPECT_EQ(s.identityCredential, c.credential) << c.what;
        }
    }
}

}  // namespace
}  // namespace citybus::test
