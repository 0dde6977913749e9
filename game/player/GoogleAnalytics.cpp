#include "game/player/GoogleAnalytics.h"

#include <charconv>
#include <memory>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Json.h"
#include "engine/core/RoutineRunner.h"
#include "engine/net/WebRequest.h"
#include "game/GameSettings.h"
#include "packages/firebase/Url.h"

namespace game {

namespace {

// Escaped, so a quote or backslash in a catalogue name cannot break the event.
std::string JsonString(const std::string& text) {
    return engine::Json(text).dump(-1, ' ', false, engine::Json::error_handler_t::replace);
}

template <class F>
std::string Decimal(F number) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, result.ptr);
}

std::string ValueJson(const AnalyticsValue::Variant& value) {
    struct Writer {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(int v) const { return std::to_string(v); }
        std::string operator()(float v) const { return Decimal(v); }
        std::string operator()(double v) const { return Decimal(v); }
        std::string operator()(bool v) const { return v ? "true" : "false"; }
        std::string operator()(const std::string& v) const { return JsonString(v); }
    };
    return std::visit(Writer{}, value);
}

engine::Routine Post(std::shared_ptr<engine::WebRequest> request) {
    co_await request->SendWebRequest();
    if (request->isNetworkError() || request->isHttpError())
        engine::Debug::LogError("Error sending analytics event: " + request->error);
    else
        engine::Debug::Log("Event sent to Google Analytics");
}

}  // namespace

GoogleAnalytics::GoogleAnalytics(std::string measurementID, std::string apiSecret)
    : measurementID(std::move(measurementID)),
      apiSecret(std::move(apiSecret)),
      clientID(engine::SystemInfo::deviceUniqueIdentifier()),
      endpointURL(GameSettings::GetString("analyticsEndpointUrl", "http://127.0.0.1:9000/mp/collect")) {}

std::string GoogleAnalytics::MeasurementIdSetting() { return GameSettings::GetString("analyticsMeasurementId", ""); }

std::string GoogleAnalytics::ApiSecretSetting() { return GameSettings::GetString("analyticsApiSecret", ""); }

engine::Coroutine GoogleAnalytics::SendEvent(const std::string& eventName, const AnalyticsValue& value) {
    return SendEventAsync(CreateEventJson(eventName, value));
}

std::string GoogleAnalytics::CreateEventJson(const std::string& eventName, const AnalyticsValue& value) const {
    std::string params = value.HasValue() ? "{\"value\": " + ValueJson(value.value()) + "}" : "{}";
    return "{\"client_id\": " + JsonString(clientID) + ",\"events\": [{\"name\": " + JsonString(eventName) +
           ",\"params\": " + params + "}]}";
}

engine::Coroutine GoogleAnalytics::SendEventAsync(const std::string& jsonPayload) {
    std::string url = endpointURL + "?measurement_id=" + firebase::Url::Encode(measurementID) +
                      "&api_secret=" + firebase::Url::Encode(apiSecret);
    auto request = engine::WebRequest::Post(std::move(url), jsonPayload, "application/json");
    request->maxResponseBytes = 64u << 10;  // the collector answers with an empty body
    return engine::RoutineRunner::Run(Post(std::move(request)));
}

}  // namespace game
