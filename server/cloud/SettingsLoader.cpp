#include "server/cloud/SettingsLoader.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace cloud {
namespace {

using nlohmann::json;

constexpr std::size_t kMinAdminCredentialLength = 32;

int ToInt(const std::string& option, const std::string& text, int low, int high) {
    std::size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || text.empty() || value < low || value > high)
        throw std::invalid_argument(option + " expects a whole number from " + std::to_string(low) + " to " +
                                    std::to_string(high));
    return value;
}

template <class T>
void Field(const json& doc, const char* name, T& out) {
    auto it = doc.find(name);
    if (it == doc.end()) return;
    try {
        out = it->get<T>();
    } catch (const json::exception&) {
        throw std::invalid_argument(std::string("settings field \"") + name + "\" has the wrong type");
    }
}

}  // namespace

void SettingsLoader::Apply(const json& doc, Settings& s) {
    if (!doc.is_object()) throw std::invalid_argument("the settings file must hold a JSON object");
    static const char* const kKnown[] = {"host",           "port",           "dataDir",          "projectId",
                                         "apiKey",         "adminCredential", "providerSecret",  "gameNamespace",
                                         "accountNamespace", "gameRulesFile", "accountRulesFile", "filesDir",
                                         "publicIp",       "maxBodyBytes",   "idTokenSeconds",   "threads",
                                         "maxValuesPerWrite", "passwordHashMemoryKiB", "passwordHashPasses",
                                         "hashThreads",    "publicBaseUrl",  "collectorMaxFileBytes",
                                         "requestHeaderMillis", "idleMillis", "minBodyBytesPerSecond"};
    for (const auto& [key, value] : doc.items()) {
        bool known = false;
        for (const char* k : kKnown) known = known || key == k;
        if (!known) throw std::invalid_argument("unknown settings field \"" + key + "\"");
    }
    Field(doc, "host", s.host);
    Field(doc, "port", s.port);
    Field(doc, "dataDir", s.dataDir);
    Field(doc, "projectId", s.projectId);
    Field(doc, "apiKey", s.apiKey);
    Field(doc, "adminCredential", s.adminCredential);
    Field(doc, "providerSecret", s.providerSecret);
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
    if (s.threads < 1 || s.threads > 1024) throw std::invalid_argument("settings field \"threads\" must be 1 to 1024");
    if (s.idTokenSeconds < 1) throw std::invalid_argument("settings field \"idTokenSeconds\" must be positive");
}

Settings SettingsLoader::Load(const std::vector<std::string>& args, const Environment& environment) {
    Settings s;
    std::vector<std::pair<std::string, std::string>> options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        const auto eq = name.find('=');
        if (name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        } else {
            if (name.rfind("--", 0) != 0) throw std::invalid_argument("unexpected argument \"" + name + "\"");
            if (i + 1 >= args.size()) throw std::invalid_argument(name + " needs a value");
            value = args[++i];
        }
        options.emplace_back(name, value);
    }

    for (const auto& [name, value] : options) {
        if (name != "--settings") continue;
        std::ifstream in(value);
        if (!in) throw std::invalid_argument("cannot read settings file " + value);
        std::stringstream text;
        text << in.rdbuf();
        json doc;
        try {
            doc = json::parse(text.str(), nullptr, true, true);
        } catch (const json::exception& e) {
            throw std::invalid_argument("settings file " + value + " is not JSON: " + e.what());
        }
        Apply(doc, s);
    }

    if (auto v = environment("CITYBUS_API_KEY")) s.apiKey = *v;
    if (auto v = environment("CITYBUS_ADMIN_CREDENTIAL")) s.adminCredential = *v;
    if (auto v = environment("CITYBUS_PROVIDER_SECRET")) s.providerSecret = *v;

    for (const auto& [name, value] : options) {
        if (name == "--settings") continue;
        if (name == "--data-dir") {
            s.dataDir = value;
        } else if (name == "--port") {
            s.port = ToInt(name, value, 0, 65535);
        } else if (name == "--host") {
            s.host = value;
        } else if (name == "--threads") {
            s.threads = ToInt(name, value, 1, 1024);
        } else if (name == "--api-key") {
            s.apiKey = value;
        } else if (name == "--admin-credential") {
            s.adminCredential = value;
        } else if (name == "--provider-secret") {
            s.providerSecret = value;
        } else {
            throw std::invalid_argument("unknown option " + name + " (see --help)");
        }
    }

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
    return "usage: citybus-cloud [options]\n"
           "Local stand-in for the hosted database, identity and web services, on loopback.\n"
           "\n"
           "  --help                    this text\n"
           "  --data-dir <dir>          SQLite files, signing key and logs (default cloud-data)\n"
           "  --port <n>                port to listen on; 0 picks a free one (default 9000)\n"
           "  --host <address>          address to bind (default 127.0.0.1)\n"
           "  --threads <n>             requests served in parallel (default 16)\n"
           "  --settings <file.json>    any field of the settings: host, port, dataDir, projectId,\n"
           "                            apiKey, adminCredential, providerSecret, gameNamespace,\n"
           "                            accountNamespace, gameRulesFile, accountRulesFile, filesDir,\n"
           "                            publicIp, maxBodyBytes, idTokenSeconds, threads,\n"
           "                            maxValuesPerWrite, passwordHashMemoryKiB, passwordHashPasses,\n"
           "                            hashThreads, publicBaseUrl, collectorMaxFileBytes,\n"
           "                            requestHeaderMillis, idleMillis, minBodyBytesPerSecond\n"
           "  --api-key <key>           or CITYBUS_API_KEY (required)\n"
           "  --admin-credential <s>    or CITYBUS_ADMIN_CREDENTIAL (required; ?auth= with it bypasses rules)\n"
           "  --provider-secret <s>     or CITYBUS_PROVIDER_SECRET\n"
           "\n"
           "Command-line options win over the environment, which wins over the settings file.\n"
           "The chosen port is printed and written to <data-dir>/port.\n";
}

}  // namespace cloud
