#pragma once
// One database namespace in one SQLite file: a row per leaf, keyed by its full path, so a
// subtree is a range of keys that is read, replaced or deleted with one index scan.
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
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
    // to undo). done is called once the write is durable, or with what fn threw (or why the
    // commit failed). Writes queued meanwhile share one SQLite transaction and one sync (group
    // commit); each still runs alone, in turn, and sees those before it. fn and done run on the
    // store's committing thread: nobody waits for the sync but the callers' replies.
    using Done = std::function<void(std::exception_ptr error)>;
    void WriteAsync(std::function<void(Session&)> fn, Done done);
    // The same, returning once durable; throws what fn threw.
    void Write(const std::function<void(Session&)>& fn);

private:
    struct PendingWrite {
        std::function<void(Session&)> fn;
        Done done;
        std::exception_ptr error;
    };
    std::unique_ptr<Connection> Open(bool writer) const;
    void CommitLoop();
    void CommitBatch(std::vector<PendingWrite>& batch);

    std::filesystem::path file_;
    std::unique_ptr<Connection> writer_;
    std::mutex queueMutex_;
    std::condition_variable queued_;
    std::vector<PendingWrite> queue_;
    bool stopping_ = false;
    std::thread committer_;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<Connection>> idleReaders_;
};

}  // namespace cloud
