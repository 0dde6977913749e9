/*
 * Describes to ServerProcess how to launch and probe the server, and later shifts that server's
 * clock through a file. The constructor draws the secrets and hands them to Options, which returns
 * hooks: prepare writes the settings, arguments points the binary at them, and Answers decides
 * when it is ready. With a movable clock, prepare also writes the offset file that AdvanceClock
 * replaces later.
 */
#include "tests/support/CloudProcess.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>

namespace citybus::test {
namespace {

constexpr const char* kClockFile = "clock-offset";

// Gives 32 hex digits of 4 bits each, so the result can go into a URL without encoding.
std::string RandomSecret() {
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 32; ++i) s += hex[rd() % 16];
    return s;
}

// True once something on the port answers an HTTP request with a status line.
bool Answers(int port) {
    const int fd = ServerProcess::ConnectLoopback(port);
    if (fd < 0) return false;
    bool ok = false;
    const std::string request = "GET /.json HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    // MSG_NOSIGNAL turns a connection closed early into a failed send; otherwise SIGPIPE could end
    // the test process.
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buf[16] = {};
        const ssize_t n = ::recv(fd, buf, sizeof buf - 1, 0);
        // Needs "HTTP/1." and at least one more byte. Any status counts, so a refusal also means
        // the server is up.
        ok = n >= 8 && std::strncmp(buf, "HTTP/1.", 7) == 0;
    }
    ::close(fd);
    return ok;
}

}  // namespace

ServerProcess::Options CloudProcess::Options(const nlohmann::json& settings, Clock clock, std::size_t stackBytes,
                                             const std::string& apiKey,
                                             const std::string& adminCredential, const std::string& providerSecret) {
    ServerProcess::Options o;
    o.name = "citybus-cloud";
#ifdef CITYBUS_CLOUD_BIN
    o.binary = CITYBUS_CLOUD_BIN;
#else
    throw std::runtime_error("citybus-cloud was not built (CITYBUS_CLOUD_BIN undefined)");
#endif
    // A null or other non-object value becomes an empty object, so fields can be added to it.
    const nlohmann::json extra = settings.is_object() ? settings : nlohmann::json::object();
    // Captured by value, because the hook outlives this call and its arguments.
    o.prepare = [extra, clock](const ServerProcess& p) {
        nlohmann::json file = extra;
        if (clock == Clock::Movable) {
            file["clockOffsetFile"] = (p.Root() / kClockFile).string();
            std::ofstream(p.Root() / kClockFile) << "0\n";
        }
        std::ofstream(p.Root() / "settings.json") << file.dump(2);
    };
    o.arguments = [](const ServerProcess& p, int port) {
        return std::vector<std::string>{"--settings", (p.Root() / "settings.json").string(), "--data-dir",
                                        p.DataDir().string(), "--port", std::to_string(port)};
    };
    o.environment = {"CITYBUS_API_KEY=" + apiKey, "CITYBUS_ADMIN_CREDENTIAL=" + adminCredential,
                     "CITYBUS_PROVIDER_SECRET=" + providerSecret};
    o.ready = Answers;
    o.stackBytes = stackBytes;
    return o;
}

// process_ is declared last in the class, so the three secrets are ready when Options reads them.
CloudProcess::CloudProcess(const nlohmann::json& settings, Clock clock, std::size_t stackBytes)
    : apiKey_(RandomSecret()),
      adminCredential_(RandomSecret()),
      providerSecret_(RandomSecret()),
      process_(Options(settings, clock, stackBytes, apiKey_, adminCredential_, providerSecret_)) {}

std::string CloudProcess::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(Port()); }

void CloudProcess::AdvanceClock(std::chrono::seconds by) {
    // The file holds the total, not the step: 60 s and then 30 s writes 90.
    clockOffset_ += by;
    // Renamed into place: the server reads the file on every look at the time.
    const auto file = process_.Root() / kClockFile;
    const auto tmp = process_.Root() / "clock-offset.tmp";
    // The temporary stream closes at the end of this statement, so the number is fully written
    // before the rename.
    std::ofstream(tmp) << clockOffset_.count() << "\n";
    std::filesystem::rename(tmp, file);
}

}  // namespace citybus::test
