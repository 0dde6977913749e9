#include "packages/firebase/RestClient.h"

#include "engine/net/WebRequest.h"

namespace firebase {

Promise<RestResponse> RestClient::Request(const std::string& method, const RestRequest& request) {
    Promise<RestResponse> promise;
    auto web = engine::WebRequest::Create(method, Url::WithQuery(request.uri, request.params));
    web->timeout = request.timeout;
    web->maxResponseBytes = request.maxReplyBytes;
    if (!request.bodyString.empty()) {
        web->body = request.bodyString;
        web->SetRequestHeader("Content-Type", "application/json");
    }
    for (const auto& [name, value] : request.headers) web->SetRequestHeader(name, value);
    web->completed.push_back([promise](engine::WebRequest& done) {
        if (done.result == engine::WebRequest::Result::Success)
            promise.Resolve(RestResponse{done.responseCode, done.downloadHandler.text});
        else
            promise.Reject(RequestException::FromResponse(done));
    });
    web->SendWebRequest();
    return promise;
}

}  // namespace firebase
