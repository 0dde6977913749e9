#pragma once
// One database namespace in one SQLite file: a row per leaf, keyed by its full path, so a
// subtree is a range of keys that is read, replaced or deleted with one index scan.
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/cloud/rtdb/DataView.h"

namespace cloud {

class RtdbStore {
public:
    explicit RtdbStore(const std::filesystem::path& file);  // creates the file if missing
    ~RtdbStore();
    RtdbStore(const RtdbStore&) = delete;
    RtdbStore& operator=(const RtdbStore&) = delete;

    struct Connection;

    // What one transaction sees; only a write session may Set.
    class Session : public DataView {
    public:
        nlohmann::json Get(const DbPath& path) override;
        // Replaces the subtree at path with a canonical value (null deletes it).
        void Set(const DbPath& path, const nlohmann::json& canonical);

    private:
        friend class RtdbStore;
        Session(Connection& connection, bool writable) : connection_(connection), writable_(writable) {}
        Connection& connection_;
        bool writable_;
    };

    // Runs fn inside one read transaction: everything it reads is one consistent snapshot.
    // Reads run in parallel with each other and with a write.
    void Read(const std::function<void(Session&)>& fn);
    // Runs fn inside one write transaction, committed (durably) when fn returns and rolled back
    // when it throws. Writes are serialised.
    void Write(const std::function<void(Session&)>& fn);

private:
    std::unique_ptr<Connection> Open(bool writer) const;

    std::filesystem::path file_;
    std::mutex writeMutex_;
    std::unique_ptr<Connection> writer_;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<Connection>> idleReaders_;
};

}  // namespace cloud
