#pragma once
// The checks of the analytics collector's debug endpoint: what it would refuse in a Measurement Protocol hit.
#include <string>

#include <nlohmann/json.hpp>

namespace cloud {

// {"fieldPath","description","validationCode"} for each problem; empty when the hit is valid.
// `payload` is the parsed body (discarded when the body was not JSON).
nlohmann::json ValidateMeasurement(bool hasMeasurementId, bool hasApiSecret, const nlohmann::json& payload);

}  // namespace cloud
