#pragma once
// One database namespace in one SQLite file: a row per leaf, keyed by its full path, so a
// subtree is a range of keys that is read, replaced or deleted with one index scan.
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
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
        // shallow=true: primitives as they are, each child object as true, found from the
        // children's keys without reading what lies below them.
        nlohmann::json GetShallow(const DbPath& path);

    private:
        friend class RtdbStore;
        Session(Connection& connection, bool writable) : connection_(connection), writable_(writable) {}
        static std::optional<nlohmann::json> Leaf(Connection& c, const std::string& key);
        Connection& connection_;
        bool writable_;
    };

    // Runs fn inside one read transaction: everything it reads is one consistent snapshot.
    // Reads run in parallel with each other and with a write.
    void Read(const std::function<void(Session&)>& fn);
    // Runs fn as one atomic write: everything it sets lands together or not at all (it throws
    // to undo). Returns once the write is durable. Concurrent writes share one SQLite transaction
    // and one sync (group commit); each still runs alone, in turn, and sees those before it.
    void Write(const std::function<void(Session&)>& fn);

private:
    struct PendingWrite {
        const std::function<void(Session&)>* fn;
        std::exception_ptr error;
        bool done = false;
    };
    std::unique_ptr<Connection> Open(bool writer) const;
    void CommitBatch(const std::vector<PendingWrite*>& batch);

    std::filesystem::path file_;
    std::unique_ptr<Connection> writer_;
    std::mutex queueMutex_;
    std::condition_variable queueDone_;
    std::vector<PendingWrite*> queue_;
    bool committing_ = false;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<Connection>> idleReaders_;
};

}  // namespace cloud
