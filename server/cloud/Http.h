#pragma once
// citybus-cloud's routes: each request goes to the first handler whose method and path match.
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/common/PathPattern.h"
#include "server/common/http/Message.h"

namespace cloud {

using Request = server::http::Request;
using Response = server::http::Response;
using Reply = server::http::Reply;
using server::PathPattern;

using Handler = std::function<Response(const Request&)>;
// A handler that answers later, from any thread, by calling reply exactly once.
using AsyncHandler = std::function<void(Request, Reply)>;

// First match wins, in the order routes were added.
class Router {
public:
    void Add(std::string method, PathPattern pattern, Handler handler) {
        routes_.push_back({std::move(method), std::move(pattern),
                           [handler = std::move(handler)](Request req, Reply reply) { reply(handler(req)); }});
    }
    void AddAsync(std::string method, PathPattern pattern, AsyncHandler handler) {
        routes_.push_back({std::move(method), std::move(pattern), std::move(handler)});
    }
    // False when no route matches; reply is not called then.
    bool DispatchAsync(Request req, Reply reply) const {
        std::vector<std::string> captures;
        for (const auto& r : routes_) {
            if (r.method != "*" && r.method != req.method) continue;
            if (r.pattern.Match(req.path, captures)) {
                req.matches = std::move(captures);
                r.handler(std::move(req), std::move(reply));
                return true;
            }
        }
        return false;
    }
    // Waits for the answer.
    std::optional<Response> Dispatch(Request& req) const {
        auto promise = std::make_shared<std::promise<Response>>();
        auto answer = promise->get_future();
        if (!DispatchAsync(req, [promise](Response res) { promise->set_value(std::move(res)); })) return std::nullopt;
        return answer.get();
    }

private:
    struct Route {
        std::string method;
        PathPattern pattern;
        AsyncHandler handler;
    };
    std::vector<Route> routes_;
};

}  // namespace cloud
