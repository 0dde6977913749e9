#pragma once
// The request and reply shapes every handler of citybus-cloud speaks, independent of the HTTP library.
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace cloud {

struct Request {
    std::string method;                              // "GET", "PUT", ... (upper case)
    std::string path;                                // decoded path, starting with "/"
    std::multimap<std::string, std::string> query;   // decoded query parameters
    std::map<std::string, std::string> headers;      // header names in lower case
    std::string body;
    std::string remoteAddr;                          // the peer's address as the socket saw it
    std::vector<std::string> matches;                // regex captures of the route that matched

    bool Has(const std::string& key) const { return query.find(key) != query.end(); }
    std::string Param(const std::string& key, const std::string& fallback = "") const {
        auto it = query.find(key);
        return it == query.end() ? fallback : it->second;
    }
    std::string Header(const std::string& lowerName) const {
        auto it = headers.find(lowerName);
        return it == headers.end() ? std::string() : it->second;
    }
};

struct Response {
    int status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

using Handler = std::function<Response(const Request&)>;
// A handler that answers later, from any thread, by calling reply exactly once.
using Reply = std::function<void(Response)>;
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
