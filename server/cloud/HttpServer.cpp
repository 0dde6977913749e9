#include "server/cloud/HttpServer.h"

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "server/http/Server.h"

namespace cloud {
namespace {

constexpr const char* kTooLarge =
    "Invalid data; data to write exceeds the maximum size that can be modified with a single request.";
// Identity and web requests are small; the collector drops what is over its own limit, never refuses.
constexpr std::size_t kSmallBodyBytes = 64 * 1024;
constexpr std::size_t kCollectorBodyBytes = 1024 * 1024;

std::string ErrorBody(const std::string& text) {
    return "{\"error\" : " + nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "}";
}

Response JsonError(int status, const std::string& text) {
    Response res;
    res.status = status;
    res.body = ErrorBody(text);
    return res;
}

bool EndsWith(const std::string& s, const char* suffix) {
    const std::string tail(suffix);
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A log line names the path as it was decoded: control characters are escaped, so a %0A in a
// request cannot start a line of its own.
std::string Printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

}  // namespace

struct HttpServer::Impl {
    citybus::http::Server server;

    Impl(const Settings& s, const Router& router)
        : server(Options(s),
                 [&router](Request req, Reply reply) {
                     if (!router.DispatchAsync(std::move(req), reply)) reply(JsonError(404, "Not found"));
                 },
                 [max = s.maxBodyBytes](const std::string&, const std::string& path) -> std::size_t {
                     if (EndsWith(path, ".json")) return max;
                     if (EndsWith(path, "/mp/collect")) return kCollectorBodyBytes;
                     return kSmallBodyBytes;
                 },
                 [](int status, const std::string& text) {
                     if (status == 413) return JsonError(400, kTooLarge);
                     return JsonError(status, text);
                 },
                 [](const Request& req, int status) {
                     // One write per line, so lines from many threads never interleave.
                     const std::string line = Printable(req.method) + " " + Printable(req.path) + " " + std::to_string(status) + "\n";
                     std::fwrite(line.data(), 1, line.size(), stderr);
                 }) {}

    static citybus::http::ServerOptions Options(const Settings& s) {
        citybus::http::ServerOptions o;
        o.host = s.host;
        o.port = s.port;
        o.threads = s.threads;
        o.headerTimeout = std::chrono::milliseconds(s.requestHeaderMillis);
        o.idleTimeout = std::chrono::milliseconds(s.idleMillis);
        o.minBodyBytesPerSecond = s.minBodyBytesPerSecond;
        return o;
    }
};

HttpServer::HttpServer(const Settings& settings, const Router& router) : impl_(std::make_unique<Impl>(settings, router)) {}

HttpServer::~HttpServer() { Stop(); }

int HttpServer::Bind() { return impl_->server.Bind(); }

void HttpServer::Run() { impl_->server.Run(); }

void HttpServer::Stop() { impl_->server.Stop(); }

}  // namespace cloud
