// citybus-cloud: the local stand-in for the hosted database, identity service and web lookups.
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "server/cloud/Http.h"
#include "server/cloud/HttpServer.h"
#include "server/cloud/SettingsLoader.h"
#include "server/cloud/auth/AuthService.h"
#include "server/cloud/rtdb/RtdbService.h"
#include "server/cloud/web/WebServices.h"

namespace {

// Written beside and renamed into place, so a parent polling for it never reads half a number.
void WritePortFile(const std::filesystem::path& dataDir, int port) {
    const auto tmp = dataDir / "port.tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << port << "\n";
        if (!out) throw std::runtime_error("cannot write " + tmp.string());
    }
    std::filesystem::rename(tmp, dataDir / "port");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            std::cout << cloud::SettingsLoader::Usage();
            return 0;
        }
    }

    // Signals are taken by one thread with sigwait; every other thread inherits the block.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    try {
        const cloud::Settings settings = cloud::SettingsLoader::Load(args, [](const std::string& name) -> std::optional<std::string> {
            const char* v = std::getenv(name.c_str());
            if (!v) return std::nullopt;
            return std::string(v);
        });
        // Everything the server writes is the operator's alone, however it was started.
        ::umask(077);
        std::filesystem::create_directories(settings.dataDir);
        if (::chmod(settings.dataDir.c_str(), 0700) != 0)
            throw std::runtime_error("cannot make " + settings.dataDir + " private");

        // Bound first, so the services know the port a free-port start picked (mail links name it).
        cloud::Router router;
        cloud::HttpServer server(settings, router);
        const int port = server.Bind();
        cloud::Settings bound = settings;
        bound.port = port;

        cloud::AuthService auth(bound);
        cloud::WebServices web(bound);
        cloud::RtdbService rtdb(bound, [&auth](const std::string& token) { return auth.VerifyIdToken(token); });
        auth.Register(router);
        web.Register(router);
        rtdb.Register(router);
        WritePortFile(settings.dataDir, port);
        std::cout << "citybus-cloud listening on http://" << settings.host << ":" << port << std::endl;

        std::atomic<bool> signalled{false};
        std::thread signalWaiter([&] {
            int received = 0;
            sigwait(&stopSignals, &received);
            signalled = true;
            if (received == SIGTERM || received == SIGINT) std::cerr << "citybus-cloud: stopping" << std::endl;
            server.Stop();
        });
        server.Run();
        // The server may also end on its own; wake the waiter so it can be joined.
        if (!signalled) pthread_kill(signalWaiter.native_handle(), SIGTERM);
        signalWaiter.join();
        std::filesystem::remove(std::filesystem::path(settings.dataDir) / "port");
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "citybus-cloud: " << e.what() << std::endl;
        return 1;
    }
}
