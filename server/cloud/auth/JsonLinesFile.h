#pragma once
// An append-only file of one JSON object per line (the mail outbox, the analytics log), private to the operator.
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace cloud {

class JsonLinesFile {
public:
    explicit JsonLinesFile(std::string path);  // creates the file (mode 0600) when missing

    void Append(const nlohmann::json& entry);
    // Every complete line, oldest first; a line cut short by a crash is skipped.
    nlohmann::json ReadAll() const;

private:
    std::string path_;
    mutable std::mutex mutex_;
};

}  // namespace cloud
