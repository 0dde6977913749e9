// citybus-cloud: the local stand-in for the hosted database, identity service and web lookups.
#include <sys/stat.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "server/cloud/Http.h"
#include "server/cloud/HttpServer.h"
#include "server/cloud/SettingsLoader.h"
#include "server/cloud/auth/AuthService.h"
#include "server/cloud/auth/SessionService.h"
#include "server/cloud/rtdb/RtdbService.h"
#include "server/cloud/web/WebServices.h"
#include "server/common/Clock.h"
#include "server/common/Log.h"
#include "server/common/PortFile.h"
#include "server/common/SignalLoop.h"

int main(int argc, char** argv) {
    server::SignalLoop signals;
    const std::vector<std::string> args(argv + 1, argv + argc);
    int status = 0;
    try {
        const cloud::Settings settings = cloud::SettingsLoader::Load(args, server::ProcessEnvironment());
        // Everything the server writes is the operator's alone, however it was started.
        ::umask(077);
        std::filesystem::create_directories(settings.dataDir);
        if (::chmod(settings.dataDir.c_str(), 0700) != 0)
            throw std::runtime_error("cannot make " + settings.dataDir + " private");

        std::unique_ptr<server::Clock> offsetClock;
        if (!settings.clockOffsetFile.empty()) offsetClock = std::make_unique<server::OffsetFileClock>(settings.clockOffsetFile);
        const server::Clock& clock = offsetClock ? *offsetClock : server::Clock::System();

        // Bound first, so the services know the port a free-port start picked (mail links name it).
        cloud::Router router;
        cloud::HttpServer server(settings, router);
        const int port = server.Bind();
        cloud::Settings bound = settings;
        bound.port = port;

        cloud::AuthService auth(bound, clock);
        cloud::WebServices web(bound);
        cloud::RtdbService rtdb(bound, [&auth](const std::string& token) { return auth.VerifyIdTokenShared(token); });
        auth.Register(router);
        cloud::RegisterSessionService(router, bound, auth);
        web.Register(router);
        rtdb.Register(router);
        server::WritePortFile(settings.dataDir, port);
        std::cout << "citybus-cloud listening on http://" << settings.host << ":" << port << std::endl;

        signals.Start([&server] {
            server::Log::Line("citybus-cloud: stopping");
            server.Stop();
        });
        // However this block is left, the signal thread is gone before the server it stops.
        struct FinishSignals {
            server::SignalLoop& loop;
            ~FinishSignals() { loop.Finish(); }
        } finishSignals{signals};
        server.Run();
        server::RemovePortFile(settings.dataDir);
    } catch (const server::HelpRequested&) {
        std::cout << cloud::SettingsLoader::Usage();
    } catch (const server::UsageError& e) {
        std::cerr << "citybus-cloud: " << e.what() << "\n\n" << cloud::SettingsLoader::Usage();
        status = 2;
    } catch (const std::exception& e) {
        server::Log::Line(std::string("citybus-cloud: ") + e.what());
        status = 1;
    }
    server::Log::Flush();
    return status;
}
