#pragma once
// JSON-over-HTTP requests whose continuations run on the main thread during a frame. A reply
// with status >= 400 or no reply at all fails the promise with a RequestException.
#include <cstddef>
#include <string>

#include "engine/core/Json.h"
#include "packages/firebase/Promise.h"
#include "packages/firebase/RequestException.h"
#include "packages/firebase/Url.h"

namespace firebase {

struct RestRequest {
    std::string uri;           // may carry a query of its own
    QueryParams params;        // added to the query, values encoded
    QueryParams headers;
    std::string bodyString;    // sent as is, as application/json; empty sends no body
    double timeout = 0;        // seconds for the whole exchange; 0 waits as long as it takes
    std::size_t maxReplyBytes = kDefaultMaxReplyBytes;  // a longer reply fails the request

    // JSON replies of these services are small: tokens, records, one node.
    static constexpr std::size_t kDefaultMaxReplyBytes = 256u << 10;
};

struct RestResponse {
    long statusCode = 0;
    std::string text;
};

class RestClient {
public:
    static Promise<RestResponse> Request(const std::string& method, const RestRequest& request);

    static Promise<RestResponse> Get(const RestRequest& request) { return Request("GET", request); }
    static Promise<RestResponse> Post(const RestRequest& request) { return Request("POST", request); }
    static Promise<RestResponse> Put(const RestRequest& request) { return Request("PUT", request); }
    static Promise<RestResponse> Patch(const RestRequest& request) { return Request("PATCH", request); }
    static Promise<RestResponse> Delete(const RestRequest& request) { return Request("DELETE", request); }

    // The body is the record's field-name JSON.
    template <class T>
    static Promise<RestResponse> Post(RestRequest request, const T& body) {
        return Request("POST", WithJson(std::move(request), body));
    }
    template <class T>
    static Promise<RestResponse> Put(RestRequest request, const T& body) {
        return Request("PUT", WithJson(std::move(request), body));
    }
    template <class T>
    static Promise<RestResponse> Patch(RestRequest request, const T& body) {
        return Request("PATCH", WithJson(std::move(request), body));
    }

private:
    template <class T>
    static RestRequest WithJson(RestRequest request, const T& body) {
        engine::Json json = body;
        request.bodyString = json.dump();
        return request;
    }
};

}  // namespace firebase
