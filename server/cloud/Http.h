#pragma once
// The request and reply shapes every handler of citybus-cloud speaks, independent of the HTTP library.
#include <functional>
#include <map>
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

// First match wins, in the order routes were added.
class Router {
public:
    void Add(std::string method, const std::string& pathRegex, Handler handler) {
        routes_.push_back({std::move(method), std::regex(pathRegex), std::move(handler)});
    }
    std::optional<Response> Dispatch(Request& req) const {
        for (const auto& r : routes_) {
            if (r.method != "*" && r.method != req.method) continue;
            std::smatch m;
            if (std::regex_match(req.path, m, r.pattern)) {
                req.matches.clear();
                for (size_t i = 1; i < m.size(); ++i) req.matches.push_back(m[i].str());
                return r.handler(req);
            }
        }
        return std::nullopt;
    }

private:
    struct Route {
        std::string method;
        std::regex pattern;
        Handler handler;
    };
    std::vector<Route> routes_;
};

}  // namespace cloud
