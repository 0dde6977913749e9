#include "server/cloud/SettingsLoader.h"

#include <memory>
#include <stdexcept>

#include "server/common/SettingsLoader.h"

namespace cloud {
namespace {

using nlohmann::json;

constexpr std::size_t kMinAdminCredentialLength = 32;

using server::Field;

}  // namespace

void SettingsLoader::Apply(const json& doc, Settings& s) {
    server::RefuseUnknownFields(doc, {"host",           "port",           "dataDir",          "projectId",
                                      "apiKey",         "adminCredential", "providerSecret",  "gameNamespace",
                                      "accountNamespace", "gameRulesFile", "accountRulesFile", "filesDir",
                                      "publicIp",       "maxBodyBytes",   "idTokenSeconds",   "threads",
                                      "maxValuesPerWrite", "passwordHashMemoryKiB", "passwordHashPasses",
                                      "hashThreads",    "publicBaseUrl",  "collectorMaxFileBytes",
                                      "requestHeaderMillis", "idleMillis", "minBodyBytesPerSecond",
                                      "clockOffsetFile", "localProviderSignIn"});
    Field(doc, "host", s.host);
    Field(doc, "port", s.port);
    Field(doc, "dataDir", s.dataDir);
    Field(doc, "projectId", s.projectId);
    Field(doc, "apiKey", s.apiKey);
    Field(doc, "adminCredential", s.adminCredential);
    Field(doc, "providerSecret", s.providerSecret);
    Field(doc, "localProviderSignIn", s.localProviderSignIn);
    Field(doc, "gameNamespace", s.gameNamespace);
    Field(doc, "accountNamespace", s.accountNamespace);
    Field(doc, "gameRulesFile", s.gameRulesFile);
    Field(doc, "accountRulesFile", s.accountRulesFile);
    Field(doc, "filesDir", s.filesDir);
    Field(doc, "publicIp", s.publicIp);
    if (doc.contains("maxBodyBytes") && !doc["maxBodyBytes"].is_number_unsigned())
        throw std::invalid_argument("settings field \"maxBodyBytes\" must be a positive whole number");
    Field(doc, "maxBodyBytes", s.maxBodyBytes);
    Field(doc, "idTokenSeconds", s.idTokenSeconds);
    Field(doc, "threads", s.threads);
    if (doc.contains("maxValuesPerWrite") && !doc["maxValuesPerWrite"].is_number_unsigned())
        throw std::invalid_argument("settings field \"maxValuesPerWrite\" must be a positive whole number");
    Field(doc, "maxValuesPerWrite", s.maxValuesPerWrite);
    Field(doc, "passwordHashMemoryKiB", s.passwordHashMemoryKiB);
    Field(doc, "passwordHashPasses", s.passwordHashPasses);
    Field(doc, "hashThreads", s.hashThreads);
    Field(doc, "publicBaseUrl", s.publicBaseUrl);
    if (doc.contains("collectorMaxFileBytes") && !doc["collectorMaxFileBytes"].is_number_unsigned())
        throw std::invalid_argument("settings field \"collectorMaxFileBytes\" must be a positive whole number");
    Field(doc, "collectorMaxFileBytes", s.collectorMaxFileBytes);
    Field(doc, "requestHeaderMillis", s.requestHeaderMillis);
    Field(doc, "idleMillis", s.idleMillis);
    if (doc.contains("minBodyBytesPerSecond") && !doc["minBodyBytesPerSecond"].is_number_unsigned())
        throw std::invalid_argument("settings field \"minBodyBytesPerSecond\" must be a positive whole number");
    Field(doc, "minBodyBytesPerSecond", s.minBodyBytesPerSecond);
    if (s.requestHeaderMillis < 100 || s.idleMillis < 100)
        throw std::invalid_argument("settings fields \"requestHeaderMillis\" and \"idleMillis\" must be at least 100");
    if (s.minBodyBytesPerSecond < 1) throw std::invalid_argument("settings field \"minBodyBytesPerSecond\" must be positive");
    if (s.collectorMaxFileBytes < 1024 * 1024)
        throw std::invalid_argument("settings field \"collectorMaxFileBytes\" must be at least 1048576");
    Field(doc, "clockOffsetFile", s.clockOffsetFile);
    if (s.maxValuesPerWrite < 1) throw std::invalid_argument("settings field \"maxValuesPerWrite\" must be positive");
    // Below these argon2id stops being a defence against offline guessing.
    if (s.passwordHashMemoryKiB < 19 * 1024 || s.passwordHashMemoryKiB > 4 * 1024 * 1024)
        throw std::invalid_argument("settings field \"passwordHashMemoryKiB\" must be 19456 to 4194304");
    if (s.passwordHashPasses < 2 || s.passwordHashPasses > 64)
        throw std::invalid_argument("settings field \"passwordHashPasses\" must be 2 to 64");
    if (s.hashThreads < 0 || s.hashThreads > 256)
        throw std::invalid_argument("settings field \"hashThreads\" must be 0 to 256");
    if (!s.publicBaseUrl.empty() && s.publicBaseUrl.rfind("http://", 0) != 0 && s.publicBaseUrl.rfind("https://", 0) != 0)
        throw std::invalid_argument("settings field \"publicBaseUrl\" must start with http:// or https://");
    while (!s.publicBaseUrl.empty() && s.publicBaseUrl.back() == '/') s.publicBaseUrl.pop_back();
    if (s.port < 0 || s.port > 65535) throw std::invalid_argument("settings field \"port\" must be 0 to 65535");
    if (s.threads < 0 || s.threads > 1024) throw std::invalid_argument("settings field \"threads\" must be 0 to 1024");
    if (s.idTokenSeconds < 1) throw std::invalid_argument("settings field \"idTokenSeconds\" must be positive");
}

namespace {

struct CommandLine : server::CommonOptions {
    std::string apiKey, adminCredential, providerSecret;
    int threads = 0;
};

std::unique_ptr<CLI::App> BuildApp(CommandLine& o) {
    auto app = server::CommonApp("Local stand-in for the hosted database, identity and web services, on loopback.",
                                 "citybus-cloud", o, "SQLite files, signing key and logs (default: cloud-data in the current folder)",
                                 "port to listen on; 0 picks a free one (default 9000)");
    app->add_option("--threads", o.threads, "threads serving requests, at most one per core available (default: one per core)")
        ->check(CLI::Range(1, 1024))
        ->type_name("N");
    app->add_option("--settings", o.settingsFile,
                    "JSON file with any field of the settings: host, port, dataDir, projectId, apiKey, "
                    "adminCredential, providerSecret, gameNamespace, accountNamespace, gameRulesFile, "
                    "accountRulesFile, filesDir, publicIp, maxBodyBytes, idTokenSeconds, threads, maxValuesPerWrite, "
                    "passwordHashMemoryKiB, passwordHashPasses, hashThreads, publicBaseUrl, collectorMaxFileBytes, "
                    "requestHeaderMillis, idleMillis, minBodyBytesPerSecond, clockOffsetFile")
        ->type_name("FILE");
    app->add_option("--api-key", o.apiKey, "or CITYBUS_API_KEY (required)")->type_name("KEY");
    app->add_option("--admin-credential", o.adminCredential,
                    "or CITYBUS_ADMIN_CREDENTIAL (required; ?auth= with it bypasses rules)")
        ->type_name("SECRET");
    app->add_option("--provider-secret", o.providerSecret, "or CITYBUS_PROVIDER_SECRET")->type_name("SECRET");
    app->footer(
        "Command-line options win over the environment, which wins over the settings file.\n"
        "The chosen port is printed and written to <data-dir>/port.");
    return app;
}

}  // namespace

Settings SettingsLoader::Load(const std::vector<std::string>& args, const Environment& environment) {
    Settings s;
    CommandLine o;
    auto app = BuildApp(o);
    server::ParseCommandLine(*app, args);
    const auto given = [&](const char* name) { return server::Given(*app, name); };

    if (given("--settings")) Apply(server::ReadSettingsFile(o.settingsFile), s);

    if (auto v = environment("CITYBUS_API_KEY")) s.apiKey = *v;
    if (auto v = environment("CITYBUS_ADMIN_CREDENTIAL")) s.adminCredential = *v;
    if (auto v = environment("CITYBUS_PROVIDER_SECRET")) s.providerSecret = *v;
    if (auto v = environment("CITYBUS_LOCAL_PROVIDER_SIGN_IN")) s.localProviderSignIn = *v == "1" || *v == "true";

    server::ApplyCommonOptions(*app, o, s);
    if (given("--threads")) s.threads = o.threads;
    if (given("--api-key")) s.apiKey = o.apiKey;
    if (given("--admin-credential")) s.adminCredential = o.adminCredential;
    if (given("--provider-secret")) s.providerSecret = o.providerSecret;

    if (s.apiKey.empty())
        throw std::invalid_argument("no API key: set CITYBUS_API_KEY, --api-key or \"apiKey\" in the settings file");
    if (s.adminCredential.empty())
        throw std::invalid_argument(
            "no admin credential: set CITYBUS_ADMIN_CREDENTIAL, --admin-credential or \"adminCredential\" in the settings "
            "file");
    // It opens the whole database to whoever has it; a short one falls to guessing.
    if (s.adminCredential.size() < kMinAdminCredentialLength)
        throw std::invalid_argument("the admin credential must be at least " + std::to_string(kMinAdminCredentialLength) +
                                    " characters long (try: openssl rand -hex 16)");
    if (s.dataDir.empty()) throw std::invalid_argument("the data folder must not be empty");
    return s;
}

std::string SettingsLoader::Usage() {
    CommandLine o;
    return BuildApp(o)->help();
}

}  // namespace cloud
