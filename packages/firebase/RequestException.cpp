#include "packages/firebase/RequestException.h"

#include "engine/core/Json.h"
#include "engine/net/WebRequest.h"

namespace firebase {

namespace {

// The database answers {"error": "text"}, the identity service {"error": {"message": "text"}}.
std::string ErrorText(const std::string& body) {
    auto json = engine::Json::parse(body, nullptr, false);
    if (!json.is_object()) return {};
    auto it = json.find("error");
    if (it == json.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_object()) {
        auto message = it->find("message");
        if (message != it->end() && message->is_string()) return message->get<std::string>();
    }
    return {};
}

}  // namespace

RequestException::RequestException(Kind kind, long statusCode, std::string serverMessage, std::string body,
                                   const std::string& message)
    : std::runtime_error(message),
      kind_(kind),
      statusCode_(statusCode),
      serverMessage_(std::move(serverMessage)),
      body_(std::move(body)) {}

RequestException RequestException::FromResponse(const engine::WebRequest& request) {
    const std::string& body = request.downloadHandler.text;
    if (request.isHttpError()) {
        std::string text = ErrorText(body);
        std::string message = "HTTP " + std::to_string(request.responseCode);
        if (!text.empty()) message += ": " + text;
        return RequestException(Kind::Http, request.responseCode, text, body, message);
    }
    std::string detail = request.error.empty() ? std::string("no answer") : request.error;
    return RequestException(Kind::Network, 0, {}, {}, "Network error: " + detail);
}

RequestException RequestException::InvalidData(const std::string& detail, long statusCode, std::string body) {
    return RequestException(Kind::Data, statusCode, {}, std::move(body), "Invalid data in the reply: " + detail);
}

RequestException RequestException::From(const std::exception& error) {
    if (auto* request = dynamic_cast<const RequestException*>(&error)) return *request;
    return InvalidData(error.what(), 0, {});
}

}  // namespace firebase
