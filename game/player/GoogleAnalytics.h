#pragma once
// Fire-and-forget analytics events to a Measurement Protocol collector. One sender for the run,
// held by the database gateway. The collector address, measurement id and API secret are
// settings ("analyticsEndpointUrl", "analyticsMeasurementId", "analyticsApiSecret"); the secret
// travels only in the request address, which is never logged.
#include <string>
#include <type_traits>
#include <variant>

#include "engine/core/Routine.h"

namespace game {

// An event's value: none, a number or bool (sent bare) or a text (sent quoted). Enumerations
// arrive as their names through the ToString found next to them.
class AnalyticsValue {
public:
    using Variant = std::variant<std::monostate, int, float, double, bool, std::string>;

    AnalyticsValue() = default;
    AnalyticsValue(int v) : value_(v) {}
    AnalyticsValue(float v) : value_(v) {}
    AnalyticsValue(double v) : value_(v) {}
    AnalyticsValue(bool v) : value_(v) {}
    AnalyticsValue(const char* v) : value_(std::string(v ? v : "")) {}
    AnalyticsValue(std::string v) : value_(std::move(v)) {}
    template <class E>
        requires std::is_enum_v<E>
    AnalyticsValue(E v) : value_(std::string(ToString(v))) {}

    bool HasValue() const { return !std::holds_alternative<std::monostate>(value_); }
    const Variant& value() const { return value_; }

private:
    Variant value_;
};

class GoogleAnalytics {
public:
    GoogleAnalytics(std::string measurementID, std::string apiSecret);

    std::string measurementID;
    std::string apiSecret;
    std::string clientID;
    std::string endpointURL;

    // Builds the event and posts it; the returned handle reports when the post has ended, and
    // nobody needs to keep it.
    engine::Coroutine SendEvent(const std::string& eventName, const AnalyticsValue& value = {});
    // {"client_id": "...", "events": [{"name": "...", "params": {"value": ...}}]} on one line.
    std::string CreateEventJson(const std::string& eventName, const AnalyticsValue& value = {}) const;
    // Posts the payload and logs the outcome. The post does not depend on this object staying alive.
    engine::Coroutine SendEventAsync(const std::string& jsonPayload);

    // The settings the gateway creates its sender with.
    static std::string MeasurementIdSetting();
    static std::string ApiSecretSetting();
};

}  // namespace game
