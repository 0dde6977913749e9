// How citybus-cloud's settings are put together from a file, the environment and the command line.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

#include <gtest/gtest.h>

#include "server/cloud/SettingsLoader.h"

namespace citybus::test {
namespace {

using cloud::SettingsLoader;

const std::string kLongAdmin(32, 'a');

class SettingsLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = std::filesystem::temp_directory_path() / ("cloud-settings-" + std::to_string(::getpid()) + ".json");
    }
    void TearDown() override { std::filesystem::remove(file); }

    void WriteFile(const std::string& text) { std::ofstream(file) << text; }

    cloud::Settings Load(const std::vector<std::string>& args) {
        return SettingsLoader::Load(args, [this](const std::string& name) -> std::optional<std::string> {
            auto it = env.find(name);
            if (it == env.end()) return std::nullopt;
            return it->second;
        });
    }

    std::filesystem::path file;
    std::map<std::string, std::string> env;
};

TEST_F(SettingsLoaderTest, CommandLineBeatsEnvironmentBeatsFile) {
    WriteFile(R"({"apiKey":"file-key","adminCredential":"file-admin","port":1234,"threads":4,
                  // comments are allowed, as in rules files
                  "maxBodyBytes":2048,"gameNamespace":"g","dataDir":"from-file"})");
    env["CITYBUS_API_KEY"] = "env-key";
    const cloud::Settings s = Load({"--settings", file.string(), "--port=0", "--admin-credential", "cli-admin-" + kLongAdmin});
    EXPECT_EQ(s.apiKey, "env-key");
    EXPECT_EQ(s.adminCredential, "cli-admin-" + kLongAdmin);
    EXPECT_EQ(s.port, 0);
    EXPECT_EQ(s.threads, 4);
    EXPECT_EQ(s.maxBodyBytes, 2048u);
    EXPECT_EQ(s.gameNamespace, "g");
    EXPECT_EQ(s.dataDir, "from-file");
    EXPECT_EQ(s.accountNamespace, "accounts") << "defaults stay where nothing is said";
}

TEST_F(SettingsLoaderTest, SecretsFromTheEnvironmentAlone) {
    env = {{"CITYBUS_API_KEY", "k"}, {"CITYBUS_ADMIN_CREDENTIAL", kLongAdmin}, {"CITYBUS_PROVIDER_SECRET", "p"}};
    const cloud::Settings s = Load({"--data-dir", "d"});
    EXPECT_EQ(s.apiKey, "k");
    EXPECT_EQ(s.adminCredential, kLongAdmin);
    EXPECT_EQ(s.providerSecret, "p");
    EXPECT_EQ(s.dataDir, "d");
}

TEST_F(SettingsLoaderTest, RefusesWhatItCannotUse) {
    env = {{"CITYBUS_API_KEY", "k"}, {"CITYBUS_ADMIN_CREDENTIAL", kLongAdmin}};
    EXPECT_NO_THROW(Load({}));
    WriteFile(R"({"unknownField":1})");
    const std::vector<std::vector<std::string>> bad = {
        {"--port", "70000"}, {"--port", "12x"}, {"--port"}, {"--frobnicate", "1"}, {"stray"},
        {"--settings", "/nonexistent/settings.json"}, {"--settings", file.string()}, {"--threads", "0"},
        {"--admin-credential", std::string(31, 'x')},
    };
    for (const auto& args : bad) {
        EXPECT_THROW(Load(args), std::invalid_argument) << args[0];
    }
    for (const char* doc : {R"({"passwordHashMemoryKiB":1024})", R"({"passwordHashPasses":1})",
                            R"({"maxValuesPerWrite":0})", R"({"publicBaseUrl":"javascript:x"})"}) {
        WriteFile(doc);
        EXPECT_THROW(Load({"--settings", file.string()}), std::invalid_argument) << doc;
    }
    WriteFile(R"({"port":"9000"})");
    EXPECT_THROW(Load({"--settings", file.string()}), std::invalid_argument) << "wrong type";
    WriteFile(R"({"maxBodyBytes":-1})");
    EXPECT_THROW(Load({"--settings", file.string()}), std::invalid_argument);
}

TEST_F(SettingsLoaderTest, ApiKeyAndAdminCredentialAreRequired) {
    try {
        Load({});
        FAIL() << "started without an API key";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("CITYBUS_API_KEY"), std::string::npos);
    }
    env["CITYBUS_API_KEY"] = "k";
    try {
        Load({});
        FAIL() << "started without an admin credential";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("CITYBUS_ADMIN_CREDENTIAL"), std::string::npos);
    }
}

}  // namespace
}  // namespace citybus::test
