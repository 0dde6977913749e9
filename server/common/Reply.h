#pragma once
// Replies every service builds the same way. JSON is written with invalid UTF-8 replaced, never thrown on.
#include <string>

#include <nlohmann/json.hpp>

#include "server/common/http/Message.h"

namespace server {

using Response = server::http::Response;

inline constexpr const char* kJsonType = "application/json; charset=utf-8";
inline constexpr const char* kTextType = "text/plain; charset=utf-8";

// Compact JSON text of a value.
std::string JsonText(const nlohmann::json& value, bool pretty = false);
// {"error" : "<text>"}, the database's refusal shape.
std::string ErrorBody(const std::string& text);

Response JsonReply(int status, const nlohmann::json& body);
Response TextReply(int status, std::string body, std::string contentType = kTextType);
Response ErrorReply(int status, const std::string& text);  // ErrorBody as JSON

}  // namespace server
