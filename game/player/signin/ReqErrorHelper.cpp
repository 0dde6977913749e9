#include "game/player/signin/ReqErrorHelper.h"

#include <map>

#include "engine/core/Json.h"
#include "packages/firebase/RequestException.h"

namespace game {

std::pair<int, std::string> ReqErrorHelper::GetParsedError(const std::exception& err) {
    auto* request = dynamic_cast<const firebase::RequestException*>(&err);
    if (!request) return {0, err.what()};
    if (request->isNetworkError()) return {0, "Network Error"};

    static const std::map<std::string, std::string> known = {
        {"INVALID_PASSWORD", "Invalid Password"},
        {"INVALID_EMAIL", "Invalid Email"},
        {"TOO_MANY_ATTEMPTS_TRY_LATER : Access to this account has been temporarily disabled due to many failed "
         "login attempts. You can immediately restore it by resetting your password or you can try again later.",
         "Temporarily disabled due to many failed login attempts."},
        {"EMAIL_EXISTS", "This email already exist, try new email."},
    };
    int code = static_cast<int>(request->statusCode());
    std::string message = request->serverMessage();
    auto body = engine::Json::parse(request->body(), nullptr, false);
    if (body.is_object() && body.contains("error") && body["error"].is_object()) {
        const auto& error = body["error"];
        if (error.contains("code") && error["code"].is_number_integer()) code = error["code"].get<int>();
        if (error.contains("message") && error["message"].is_string()) message = error["message"].get<std::string>();
    }
    if (auto it = known.find(message); it != known.end()) return {400, it->second};
    if (message.empty()) message = request->what();
    return {code, message};
}

}  // namespace game
