#include "server/common/Reply.h"

namespace server {

std::string JsonText(const nlohmann::json& value, bool pretty) {
    return value.dump(pretty ? 2 : -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string ErrorBody(const std::string& text) { return "{\"error\" : " + JsonText(nlohmann::json(text)) + "}"; }

Response JsonReply(int status, const nlohmann::json& body) {
    Response res;
    res.status = status;
    res.body = JsonText(body);
    return res;
}

Response TextReply(int status, std::string body, std::string contentType) {
    Response res;
    res.status = status;
    res.contentType = std::move(contentType);
    res.body = std::move(body);
    return res;
}

Response ErrorReply(int status, const std::string& text) {
    Response res;
    res.status = status;
    res.body = ErrorBody(text);
    return res;
}

}  // namespace server
