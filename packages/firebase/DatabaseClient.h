#pragma once
// The realtime database over REST: every node path is sent to root + "/" + path + ".json".
// The root may carry a query ("http://host:port?ns=game"); the auth token, when set, joins it as
// auth=. Each path segment is percent-encoded; whether a segment is a legal key is the caller's check.
#include <exception>
#include <string>

#include "engine/core/Json.h"
#include "packages/firebase/BodyFormatter.h"
#include "packages/firebase/DatabaseCallback.h"
#include "packages/firebase/RestClient.h"

namespace firebase {

class DatabaseClient {
public:
    explicit DatabaseClient(std::string rootUrl = {});

    void SetRootUrl(std::string rootUrl) { rootUrl_ = std::move(rootUrl); }
    const std::string& rootUrl() const { return rootUrl_; }
    // Sent with every request started afterwards; empty sends none.
    void SetAuthToken(std::string token) { authToken_ = std::move(token); }
    const std::string& authToken() const { return authToken_; }
    // Seconds a request may take before it fails as a network error; 0 waits as long as it takes.
    void SetTimeout(double seconds) { timeout_ = seconds; }
    double timeout() const { return timeout_; }
    // The largest reply taken; a longer one fails the request.
    static constexpr std::size_t kDefaultMaxReplyBytes = 4u << 20;
    void SetMaxReplyBytes(std::size_t bytes) { maxReplyBytes_ = bytes; }
    std::size_t maxReplyBytes() const { return maxReplyBytes_; }

    std::string BuildUrl(const std::string& path) const;

    // The node's raw JSON text: "null" when absent, a text value with its quotes.
    TextCallback GetJson(const std::string& path) const;
    // The node's parsed value (see Value).
    ValueCallback GetValue(const std::string& path) const;
    // True when the node's text is neither "null" nor empty.
    FlagCallback Exists(const std::string& path) const;
    // Child key -> child converted with from_json; an absent node gives an empty table.
    template <class T>
    TableCallback<T> GetTable(const std::string& path) const {
        TableCallback<T> callback;
        Send("GET", path, {}, callback, [](const std::string& text) {
            KeyedTable<T> table;
            auto json = engine::Json::parse(text);
            if (json.is_object()) {
                for (auto it = json.begin(); it != json.end(); ++it)
                    if (!it.value().is_null()) table.emplace(it.key(), it.value().template get<T>());
            } else if (json.is_array()) {
                // The database reads children keyed 0, 1, 2... back as an array.
                for (size_t i = 0; i < json.size(); ++i)
                    if (!json[i].is_null()) table.emplace(std::to_string(i), json[i].template get<T>());
            } else if (!json.is_null()) {
                throw std::invalid_argument("the node holds no children");
            }
            return std::make_tuple(std::move(table));
        });
        return callback;
    }

    // PUT: the node becomes `value`, formatted by BodyFormatter (std::invalid_argument for arrays
    // and dictionaries, thrown before anything is sent).
    template <class V>
    NoValueCallback Replace(const std::string& path, const V& value) const {
        return Write("PUT", path, BodyFormatter::Format(value));
    }
    // PATCH {key: value}: one child of the node set, the others kept.
    template <class V>
    NoValueCallback MergeKey(const std::string& path, const std::string& key, const V& value) const {
        return Write("PATCH", path, BodyFormatter::FormatOneKey(key, value));
    }
    // PATCH with a JSON object: the named children set (keys may be relative paths).
    NoValueCallback Update(const std::string& path, const engine::Json& children) const;
    NoValueCallback Remove(const std::string& path) const;

    static std::string GetPushID();

private:
    Promise<RestResponse> Request(const std::string& method, const std::string& path, std::string body) const;
    NoValueCallback Write(const std::string& method, const std::string& path, std::string body) const;

    // Sends the request and settles `callback` with what `convert` makes of the reply text; a
    // reply it cannot convert fails the callback.
    template <class Callback, class Convert>
    void Send(const std::string& method, const std::string& path, std::string body, const Callback& callback,
              Convert convert) const {
        Request(method, path, std::move(body))
            .Then([callback, convert](const RestResponse& response) {
                decltype(convert(response.text)) result;
                try {
                    result = convert(response.text);
                } catch (const std::exception& e) {
                    callback.Fail(RequestException::InvalidData(e.what(), response.statusCode, response.text));
                    return;
                } catch (...) {
                    callback.Fail(RequestException::InvalidData("unreadable reply", response.statusCode, response.text));
                    return;
                }
                std::apply([&](auto&... v) { callback.Succeed(std::move(v)...); }, result);
            })
            .Catch([callback](const std::exception& e) { callback.Fail(RequestException::From(e)); });
    }

    std::string rootUrl_;
    std::string authToken_;
    double timeout_ = 30;
    std::size_t maxReplyBytes_ = kDefaultMaxReplyBytes;
};

}  // namespace firebase
