#pragma once
// An append-only file of one JSON object per line (the mail outbox, the analytics log), private to the operator.
#include <cstddef>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace cloud {

class JsonLinesFile {
public:
    // Creates the file (mode 0600) when missing. With maxBytes, a file that would grow past it is
    // moved to <path>.1 (replacing the one before) and started afresh, so the two stay bounded.
    explicit JsonLinesFile(std::string path, std::size_t maxBytes = 0);

    void Append(const nlohmann::json& entry);
    // Every complete line, oldest first; a line cut short by a crash is skipped.
    nlohmann::json ReadAll() const;
    // Up to limit entries after the first offset ones.
    nlohmann::json ReadPage(std::size_t offset, std::size_t limit) const;

private:
    std::string path_;
    std::size_t maxBytes_;
    mutable std::mutex mutex_;
};

}  // namespace cloud
