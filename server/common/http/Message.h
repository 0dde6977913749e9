#pragma once
// The request and reply shapes a handler speaks, whatever carried them.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace server::http {

struct Request {
    std::string method;                              // "GET", "PUT", ... (upper case)
    std::string path;                                // decoded path, starting with "/"
    std::multimap<std::string, std::string> query;   // decoded query parameters
    std::map<std::string, std::string> headers;      // header names in lower case
    std::string body;                                // decoded (inflated) body
    std::string remoteAddr;                          // the peer's address as the socket saw it
    std::vector<std::string> matches;                // captures of the route that matched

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

// Answers a request, from any thread, exactly once.
using Reply = std::function<void(Response)>;

}  // namespace server::http
