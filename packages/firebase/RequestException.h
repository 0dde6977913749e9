#pragma once
// Why a request failed: no answer at all, an error status from the service, or a reply that
// could not be read. The message never carries the request's address (it may hold a token).
#include <stdexcept>
#include <string>

namespace engine {
class WebRequest;
}

namespace firebase {

class RequestException : public std::runtime_error {
public:
    enum class Kind { Network, Http, Data };

    RequestException(Kind kind, long statusCode, std::string serverMessage, std::string body,
                     const std::string& message);

    // From a finished request that did not succeed.
    static RequestException FromResponse(const engine::WebRequest& request);
    // A reply that arrived but does not hold what was asked for.
    static RequestException InvalidData(const std::string& detail, long statusCode, std::string body);
    // Any failure as a RequestException (other exceptions become invalid data).
    static RequestException From(const std::exception& error);

    Kind kind() const { return kind_; }
    bool isNetworkError() const { return kind_ == Kind::Network; }
    bool isHttpError() const { return kind_ == Kind::Http; }
    long statusCode() const { return statusCode_; }             // 0 when no answer came
    const std::string& serverMessage() const { return serverMessage_; }  // the reply's error text
    const std::string& body() const { return body_; }           // the reply as sent

private:
    Kind kind_;
    long statusCode_;
    std::string serverMessage_;
    std::string body_;
};

}  // namespace firebase
