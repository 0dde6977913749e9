#include "server/cloud/HttpServer.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <chrono>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace cloud {
namespace {

constexpr const char* kTooLarge =
    "Invalid data; data to write exceeds the maximum size that can be modified with a single request.";

std::string ErrorBody(const std::string& text) {
    return "{\"error\" : " + nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "}";
}

std::string StatusText(int status) {
    switch (status) {
        case 400: return "Bad request";
        case 404: return "Not found";
        case 405: return "Method not allowed";
        case 414: return "URI too long";
        default: return "Request refused";
    }
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

struct HttpServer::Impl {
    Settings settings;
    const Router& router;
    httplib::Server server;
    std::mutex logMutex;
    std::atomic<bool> bound{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> entered{false};
    std::atomic<bool> finished{false};

    Impl(const Settings& s, const Router& r) : settings(s), router(r) {}

    void Serve(const httplib::Request& in, std::string body, httplib::Response& out) {
        Request req;
        req.method = in.method;
        req.path = in.path;
        // From the request line alone: httplib also files a form-typed body's fields among the params.
        const auto question = in.target.find('?');
        if (question != std::string::npos) {
            httplib::Params params;
            httplib::detail::parse_query_text(in.target.substr(question + 1), params);
            for (const auto& [key, value] : params) req.query.emplace(key, value);
        }
        for (const auto& [key, value] : in.headers) req.headers[Lower(key)] = value;
        req.body = std::move(body);
        req.remoteAddr = in.remote_addr;
        Response res;
        try {
            std::optional<Response> routed = router.Dispatch(req);
            if (routed) {
                res = std::move(*routed);
            } else {
                res.status = 404;
                res.body = ErrorBody("Not found");
            }
        } catch (const std::exception& e) {
            Log("internal error on " + req.method + " " + req.path + ": " + e.what());
            res = Response{};
            res.status = 500;
            res.body = ErrorBody("Internal server error");
        } catch (...) {
            Log("internal error on " + req.method + " " + req.path);
            res = Response{};
            res.status = 500;
            res.body = ErrorBody("Internal server error");
        }
        out.status = res.status;
        for (const auto& [key, value] : res.headers) out.set_header(key, value);
        if (!res.body.empty() || !res.contentType.empty()) out.set_content(res.body, res.contentType);
    }

    // Bodies are read here rather than by httplib, which caps form-typed bodies at 8 KiB and lets
    // chunked and compressed ones grow past the payload limit.
    void ServeWithBody(const httplib::Request& in, httplib::Response& out, const httplib::ContentReader& reader) {
        std::string body;
        bool tooLarge = false;
        const auto append = [&](const char* data, std::size_t length) {
            if (length > settings.maxBodyBytes - body.size()) {
                tooLarge = true;
                return false;
            }
            body.append(data, length);
            return true;
        };
        bool ok;
        if (in.is_multipart_form_data()) {
            // Nothing here takes multipart bodies: drained, they reach the handler as an empty body.
            std::size_t drained = 0;
            ok = reader([](const httplib::MultipartFormData&) { return true; },
                        [&](const char*, std::size_t length) {
                            drained += length;
                            tooLarge = drained > settings.maxBodyBytes;
                            return !tooLarge;
                        });
        } else {
            ok = reader(append);
        }
        if (!ok) {
            // httplib has put 413 in the status when the declared length was over the limit.
            const bool refusedForSize = tooLarge || out.status == 413;
            out.status = 400;
            out.set_content(ErrorBody(refusedForSize ? kTooLarge : "Bad request"), "application/json; charset=utf-8");
            return;
        }
        Serve(in, std::move(body), out);
    }

    void Log(const std::string& line) {
        std::lock_guard lock(logMutex);
        std::cerr << line << std::endl;
    }
};

HttpServer::HttpServer(const Settings& settings, const Router& router) : impl_(std::make_unique<Impl>(settings, router)) {
    auto& svr = impl_->server;
    const int threads = std::max(1, settings.threads);
    svr.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    // Stopping waits for idle keep-alive connections; a short idle limit keeps shutdown quick.
    svr.set_keep_alive_timeout(1);
    svr.set_payload_max_length(settings.maxBodyBytes);
    // Replies go out as header and body writes; without this a keep-alive client's delayed ACK
    // holds every second write back by tens of milliseconds.
    svr.set_tcp_nodelay(true);
    auto handler = [this](const httplib::Request& in, httplib::Response& out) { impl_->Serve(in, in.body, out); };
    auto withBody = [this](const httplib::Request& in, httplib::Response& out, const httplib::ContentReader& reader) {
        impl_->ServeWithBody(in, out, reader);
    };
    svr.Get(".*", handler);
    svr.Post(".*", withBody);
    svr.Put(".*", withBody);
    svr.Patch(".*", withBody);
    svr.Delete(".*", withBody);
    svr.Delete(".*", handler);  // a DELETE without a body
    svr.Options(".*", handler);
    // Refusals httplib makes on its own (body too large, unknown method, bad request line) get a
    // JSON error body like every other refusal.
    svr.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        if (res.status == 413) {
            res.status = 400;
            res.set_content(ErrorBody(kTooLarge), "application/json; charset=utf-8");
        } else {
            res.set_content(ErrorBody(StatusText(res.status)), "application/json; charset=utf-8");
        }
        return httplib::Server::HandlerResponse::Handled;
    }));
    svr.set_exception_handler([this](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
        impl_->Log("internal error on " + req.method + " " + req.path);
        res.status = 500;
        res.set_content(ErrorBody("Internal server error"), "application/json; charset=utf-8");
    });
    svr.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        impl_->Log(req.method + " " + req.path + " " + std::to_string(res.status));
    });
}

HttpServer::~HttpServer() { Stop(); }

int HttpServer::Bind() {
    auto& svr = impl_->server;
    const auto& s = impl_->settings;
    int port = s.port;
    if (port == 0) {
        port = svr.bind_to_any_port(s.host);
        if (port < 0) throw std::runtime_error("cannot bind a free port on " + s.host);
    } else if (!svr.bind_to_port(s.host, port)) {
        throw std::runtime_error("cannot bind " + s.host + ":" + std::to_string(port));
    }
    impl_->bound = true;
    return port;
}

void HttpServer::Run() {
    impl_->entered = true;
    if (impl_->bound && !impl_->stopRequested) impl_->server.listen_after_bind();
    impl_->finished = true;
}

void HttpServer::Stop() {
    impl_->stopRequested = true;
    // httplib ignores stop() until its loop runs; a Stop racing a starting Run waits for it.
    if (impl_->entered) {
        while (!impl_->finished && !impl_->server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    impl_->server.stop();
}

}  // namespace cloud
