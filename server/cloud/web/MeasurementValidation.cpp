#include "server/cloud/web/MeasurementValidation.h"

namespace cloud {

namespace {

using nlohmann::json;

constexpr size_t kMaxEvents = 25;
constexpr size_t kMaxParams = 25;
constexpr size_t kMaxNameLength = 40;
constexpr size_t kMaxValueLength = 100;

bool ValidName(const std::string& name) {
    if (name.empty()) return false;
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(name.front())) return false;
    for (char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
    return true;
}

void Add(json& out, const std::string& path, const std::string& description, const char* code) {
    out.push_back({{"fieldPath", path}, {"description", description}, {"validationCode", code}});
}

void CheckName(json& out, const std::string& path, const std::string& name, const char* what) {
    if (name.size() > kMaxNameLength)
        Add(out, path, std::string(what) + " exceeds the maximum length of 40 characters.", "VALUE_OUT_OF_BOUNDS");
    else if (!ValidName(name))
        Add(out, path,
            std::string(what) + " must start with a letter and contain only letters, digits and underscores.",
            "NAME_INVALID");
}

}  // namespace

json ValidateMeasurement(bool hasMeasurementId, bool hasApiSecret, const json& payload) {
    json out = json::array();
    if (!hasMeasurementId) Add(out, "measurement_id", "measurement_id is required.", "VALUE_REQUIRED");
    if (!hasApiSecret) Add(out, "api_secret", "api_secret is required.", "VALUE_REQUIRED");
    if (!payload.is_object()) {
        Add(out, "", "Unable to parse Measurement Protocol JSON payload.", "VALUE_INVALID");
        return out;
    }
    const auto clientId = payload.find("client_id");
    if (clientId == payload.end() || !clientId->is_string() || clientId->get<std::string>().empty())
        Add(out, "client_id", "client_id is required and must be a string.", "VALUE_REQUIRED");
    const auto events = payload.find("events");
    if (events == payload.end() || !events->is_array() || events->empty()) {
        Add(out, "events", "events is required and must be a non-empty array.", "VALUE_REQUIRED");
        return out;
    }
    if (events->size() > kMaxEvents)
        Add(out, "events", "A request can have a maximum of 25 events.", "EXCEEDED_MAX_ENTITIES");
    for (size_t i = 0; i < events->size(); ++i) {
        const auto& ev = (*events)[i];
        const std::string at = "events[" + std::to_string(i) + "]";
        if (!ev.is_object()) {
            Add(out, at, "An event must be an object.", "VALUE_INVALID");
            continue;
        }
        const auto name = ev.find("name");
        if (name == ev.end() || !name->is_string()) Add(out, at + ".name", "Event name is required.", "VALUE_REQUIRED");
        else CheckName(out, at + ".name", name->get<std::string>(), "Event name");
        const auto params = ev.find("params");
        if (params == ev.end()) continue;
        if (!params->is_object()) {
            Add(out, at + ".params", "params must be an object.", "VALUE_INVALID");
            continue;
        }
        if (params->size() > kMaxParams)
            Add(out, at + ".params", "An event can have a maximum of 25 parameters.", "EXCEEDED_MAX_ENTITIES");
        for (const auto& [key, value] : params->items()) {
            const std::string path = at + ".params." + key;
            CheckName(out, path, key, "Parameter name");
            if (value.is_string() && value.get<std::string>().size() > kMaxValueLength)
                Add(out, path, "Parameter value exceeds the maximum length of 100 characters.", "VALUE_OUT_OF_BOUNDS");
        }
    }
    return out;
}

}  // namespace cloud
