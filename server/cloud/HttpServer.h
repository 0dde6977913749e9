#pragma once
// The HTTP front of citybus-cloud: dispatches each request through the Router, bounds bodies per
// endpoint and logs one line per request (never the query string, which holds tokens).
#include <memory>

#include "server/cloud/Http.h"
#include "server/cloud/Settings.h"

namespace cloud {

class HttpServer {
public:
    // The router must outlive the server.
    HttpServer(const Settings& settings, const Router& router);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds settings.host:settings.port (0 picks a free port) and returns the port; throws when it cannot.
    int Bind();
    // Serves until Stop(); returns at once if Bind() was not called. Join the thread that runs it
    // before destroying the server.
    void Run();
    // Safe from any thread, also before Run().
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace cloud
