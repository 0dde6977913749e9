#include "server/cloud/HttpServer.h"

#include <algorithm>
#include <string>

#include "server/common/Cores.h"
#include "server/common/Log.h"
#include "server/common/Reply.h"
#include "server/common/http/Server.h"

namespace cloud {
namespace {

constexpr const char* kTooLarge =
    "Invalid data; data to write exceeds the maximum size that can be modified with a single request.";
// Identity and web requests are small; the collector drops what is over its own limit, never refuses.
constexpr std::size_t kSmallBodyBytes = 64 * 1024;
constexpr std::size_t kCollectorBodyBytes = 1024 * 1024;

using server::ErrorReply;

bool EndsWith(const std::string& s, const char* suffix) {
    const std::string tail(suffix);
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

struct HttpServer::Impl {
    server::http::Server server;

    Impl(const Settings& s, const Router& router)
        : server(Options(s),
                 [&router](Request req, Reply reply) {
                     if (!router.DispatchAsync(std::move(req), reply)) reply(ErrorReply(404, "Not found"));
                 },
                 [max = s.maxBodyBytes](const std::string&, const std::string& path) -> std::size_t {
                     if (EndsWith(path, ".json")) return max;
                     if (EndsWith(path, "/mp/collect")) return kCollectorBodyBytes;
                     return kSmallBodyBytes;
                 },
                 [](int status, const std::string& text) {
                     if (status == 413) return ErrorReply(400, kTooLarge);
                     return ErrorReply(status, text);
                 },
                 [](const Request& req, int status) {
                     // The path as it was decoded, with control characters escaped: a %0A in a
                     // request cannot start a line of its own.
                     thread_local std::string line;
                     line.clear();
                     server::Log::EscapeTo(line, req.method);
                     line += ' ';
                     server::Log::EscapeTo(line, req.path);
                     line += ' ';
                     line += std::to_string(status);
                     server::Log::Line(line);
                 }) {}

    static server::http::ServerOptions Options(const Settings& s) {
        server::http::ServerOptions o;
        o.host = s.host;
        o.port = s.port;
        // Handlers never wait (reads come from memory, writes and identity requests answer from
        // their own threads), so a thread beyond the cores would only take turns with the others.
        const int cores = server::CoresAvailable();
        o.threads = s.threads == 0 ? cores : std::min(s.threads, cores);
        o.headerTimeout = std::chrono::milliseconds(s.requestHeaderMillis);
        o.idleTimeout = std::chrono::milliseconds(s.idleMillis);
        o.minBodyBytesPerSecond = s.minBodyBytesPerSecond;
        // A client that sends its next request as soon as it has an answer (one player, or a
        // write waiting for its flush) takes well under this to do so.
        o.spinBeforeSleep = std::chrono::microseconds(50);
        return o;
    }
};

HttpServer::HttpServer(const Settings& settings, const Router& router) : impl_(std::make_unique<Impl>(settings, router)) {}

// Stop only ends the serving; the thread inside Run() must already be joined, as impl_ is
// destroyed right after.
HttpServer::~HttpServer() { Stop(); }

int HttpServer::Bind() { return impl_->server.Bind(); }

void HttpServer::Run() { impl_->server.Run(); }

void HttpServer::Stop() { impl_->server.Stop(); }

}  // namespace cloud
