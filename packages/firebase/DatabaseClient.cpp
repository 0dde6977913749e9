#include "packages/firebase/DatabaseClient.h"

#include <algorithm>

#include "packages/firebase/PushIdGenerator.h"

namespace firebase {

DatabaseClient::DatabaseClient(std::string rootUrl) : rootUrl_(std::move(rootUrl)) {}

std::string DatabaseClient::BuildUrl(const std::string& path) const {
    size_t q = rootUrl_.find('?');
    std::string root = rootUrl_.substr(0, q);
    while (!root.empty() && root.back() == '/') root.pop_back();
    size_t start = path.find_first_not_of('/');
    std::string segments = start == std::string::npos ? std::string() : Url::EncodePath(path.substr(start));
    std::string url = root + "/" + segments + ".json";
    if (q != std::string::npos) url += rootUrl_.substr(q);
    QueryParams params;
    if (!authToken_.empty()) params.emplace_back("auth", authToken_);
    return Url::WithQuery(url, params);
}

Promise<RestResponse> DatabaseClient::Request(const std::string& method, const std::string& path,
                                              std::string body) const {
    RestRequest request;
    request.uri = BuildUrl(path);
    request.bodyString = std::move(body);
    request.timeout = timeout_;
    request.maxReplyBytes = maxReplyBytes_;
    return RestClient::Request(method, request);
}

NoValueCallback DatabaseClient::Write(const std::string& method, const std::string& path, std::string body) const {
    NoValueCallback callback;
    Send(method, path, std::move(body), callback, [](const std::string&) { return std::tuple<>(); });
    return callback;
}

TextCallback DatabaseClient::GetJson(const std::string& path) const {
    TextCallback callback;
    Send("GET", path, {}, callback, [](const std::string& text) { return std::make_tuple(text); });
    return callback;
}

ValueCallback DatabaseClient::GetValue(const std::string& path) const {
    ValueCallback callback;
    Send("GET", path, {}, callback, [](const std::string& text) {
        auto json = engine::Json::parse(text);
        Value value;
        switch (json.type()) {
            case engine::Json::value_t::null: break;
            case engine::Json::value_t::boolean: value = json.get<bool>(); break;
            case engine::Json::value_t::number_integer: value = json.get<std::int64_t>(); break;
            case engine::Json::value_t::number_unsigned: {
                auto n = json.get<std::uint64_t>();
                if (n <= static_cast<std::uint64_t>(INT64_MAX)) value = static_cast<std::int64_t>(n);
                else value = static_cast<double>(n);
                break;
            }
            case engine::Json::value_t::number_float: value = json.get<double>(); break;
            case engine::Json::value_t::string: value = json.get<std::string>(); break;
            default: value = text; break;
        }
        return std::make_tuple(std::move(value));
    });
    return callback;
}

FlagCallback DatabaseClient::Exists(const std::string& path) const {
    FlagCallback callback;
    Send("GET", path, {}, callback, [](const std::string& text) {
        auto first = text.find_first_not_of(" \t\r\n");
        auto last = text.find_last_not_of(" \t\r\n");
        bool exists = first != std::string::npos && text.substr(first, last - first + 1) != "null";
        return std::make_tuple(exists);
    });
    return callback;
}

NoValueCallback DatabaseClient::Update(const std::string& path, const engine::Json& children) const {
    if (!children.is_object()) throw std::invalid_argument("an update needs a JSON object of children");
    return Write("PATCH", path, BodyFormatter::FormatJson(children));
}

NoValueCallback DatabaseClient::Remove(const std::string& path) const { return Write("DELETE", path, {}); }

std::string DatabaseClient::GetPushID() { return PushIdGenerator::Shared().Next(); }

}  // namespace firebase
