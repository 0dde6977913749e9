#pragma once
// A refusal the database answers with a status and Firebase's {"error" : "..."} text.
#include <stdexcept>
#include <string>

namespace cloud {

class RtdbError : public std::runtime_error {
public:
    RtdbError(int status, const std::string& text) : std::runtime_error(text), status_(status) {}
    int Status() const { return status_; }

    static constexpr const char* kPermissionDenied = "Permission denied";
    static constexpr const char* kUnparsable = "Invalid data; couldn't parse JSON object, array, or value.";
    static constexpr const char* kInvalidPath = "Invalid path: Invalid token in path";
    static constexpr const char* kTooDeep =
        "Invalid path: Path specified exceeds the maximum depth that can be written (32).";

private:
    int status_;
};

}  // namespace cloud
