#pragma once
// citybus-cloud's routes: each request goes to the first handler whose method and path match.
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "server/http/Message.h"

namespace cloud {

using Request = citybus::http::Request;
using Response = citybus::http::Response;
using Reply = citybus::http::Reply;

using Handler = std::function<Response(const Request&)>;
// A handler that answers later, from any thread, by calling reply exactly once.
using AsyncHandler = std::function<void(Request, Reply)>;

// First match wins, in the order routes were added.
class Router {
public:
    void Add(std::string method, const std::string& pathRegex, Handler handler) {
        routes_.push_back({std::move(method), std::regex(pathRegex),
                           [handler = std::move(handler)](Request req, Reply reply) { reply(handler(req)); }});
    }
    void AddAsync(std::string method, const std::string& pathRegex, AsyncHandler handler) {
        routes_.push_back({std::move(method), std::regex(pathRegex), std::move(handler)});
    }
    // False when no route matches; reply is not called then.
    bool DispatchAsync(Request req, Reply reply) const {
        for (const auto& r : routes_) {
            if (r.method != "*" && r.method != req.method) continue;
            std::smatch m;
            if (std::regex_match(req.path, m, r.pattern)) {
                req.matches.clear();
                for (size_t i = 1; i < m.size(); ++i) req.matches.push_back(m[i].str());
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
        std::regex pattern;
        AsyncHandler handler;
    };
    std::vector<Route> routes_;
};

}  // namespace cloud
