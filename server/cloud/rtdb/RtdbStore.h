#pragma once
// One database namespace in one SQLite file: a row per leaf, keyed by its full path, so a
// subtree is a range of keys that is replaced or deleted with one index scan. The whole tree is
// also held in memory, loaded at open and updated after each commit, so reads touch no SQLite.
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <thread>
#include <utility>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/cloud/rtdb/DataView.h"

namespace cloud {

class RtdbStore {
    struct PendingWrite;

public:
    explicit RtdbStore(const std::filesystem::path& file);  // creates the file if missing
    ~RtdbStore();
    RtdbStore(const RtdbStore&) = delete;
    RtdbStore& operator=(const RtdbStore&) = delete;

    struct Connection;

    using Writes = std::vector<std::pair<DbPath, nlohmann::json>>;

    // What one transaction sees; only a write session may Set.
    class Session : public DataView {
    public:
        nlohmann::json Get(const DbPath& path) override;
        // Replaces the subtree at path with a canonical value (null deletes it).
        void Set(const DbPath& path, const nlohmann::json& canonical);
        // shallow=true: primitives as they are, each child object as true.
        nlohmann::json GetShallow(const DbPath& path);

    private:
        friend class RtdbStore;
        // A read session looks at the tree in memory; a write session at the open transaction,
        // and at the tree in memory for whatever no write of that transaction has touched yet.
        explicit Session(const nlohmann::json& tree) : tree_(&tree) {}
        Session(Connection& connection, Writes& log) : connection_(&connection), log_(&log) {}
        Session(Connection& connection, const nlohmann::json& committed, std::vector<PendingWrite>& batch, std::size_t index);
        // How the writes of the open transaction so far lie against one path.
        struct Touch {
            bool atOrAbove = false;     // one replaced the path or a node holding it
            bool setBelow = false;      // one stored a value inside it
            bool deletedBelow = false;  // one deleted something inside it
            bool unknown = false;       // too many writes to look through
            bool Any() const { return atOrAbove || setBelow || deletedBelow || unknown; }
        };
        Touch Scan(const DbPath& path) const;
        bool MayHoldLeaf(const DbPath& path) const;
        bool MayHoldBelow(const DbPath& path) const;
        static std::optional<nlohmann::json> Leaf(Connection& c, const std::string& key);
        static void InsertLeaves(Connection& c, std::string& key, const nlohmann::json& value);
        static nlohmann::json Shallow(const nlohmann::json* node);
        nlohmann::json GetStored(const DbPath& path);
        nlohmann::json GetShallowStored(const DbPath& path);
        const nlohmann::json* tree_ = nullptr;
        Connection* connection_ = nullptr;
        Writes* log_ = nullptr;  // what this write set, for the tree in memory once committed
        // The committed tree and the transaction's writes before this one, when known.
        const nlohmann::json* committed_ = nullptr;
        std::vector<PendingWrite>* batch_ = nullptr;
        std::size_t index_ = 0;
    };

    // Runs fn on one consistent snapshot of what is committed (and synced), from memory.
    // Reads run in parallel with each other and with a write's transaction.
    void Read(const std::function<void(Session&)>& fn) const;
    // Runs fn as one atomic write: everything it sets lands together or not at all (it throws
    // to undo). done is called once the write is durable, or with what fn threw (or why the
    // commit failed). Writes queued meanwhile share one SQLite transaction and one sync (group
    // commit); each still runs alone, in turn, and sees those before it. A write that finds the
    // store idle runs fn and done on the caller's thread before returning; otherwise both run on
    // the store's committing thread.
    using Done = std::function<void(std::exception_ptr error)>;
    void WriteAsync(std::function<void(Session&)> fn, Done done);
    // The same, returning once durable; throws what fn threw.
    void Write(const std::function<void(Session&)>& fn);

private:
    struct PendingWrite {
        std::function<void(Session&)> fn;
        Done done;
        std::exception_ptr error;
        Writes applied;
    };
    std::unique_ptr<Connection> Open() const;
    void CommitLoop();
    void CommitBatch(std::vector<PendingWrite>& batch);
    static void Acknowledge(std::vector<PendingWrite>& batch);

    std::filesystem::path file_;
    std::unique_ptr<Connection> writer_;
    std::mutex queueMutex_;
    std::condition_variable queued_;
    std::vector<PendingWrite> queue_;
    bool stopping_ = false;
    bool committing_ = false;  // a transaction is open on the writer connection, on some thread
    std::thread committer_;
    // Readers share it; a commit waiting for it goes before readers that come after it, so a
    // steady stream of reads cannot hold back acknowledgements.
    class TreeLock {
    public:
        TreeLock();
        ~TreeLock();
        TreeLock(const TreeLock&) = delete;
        TreeLock& operator=(const TreeLock&) = delete;
        void lock() { pthread_rwlock_wrlock(&lock_); }
        void unlock() { pthread_rwlock_unlock(&lock_); }
        void lock_shared() { pthread_rwlock_rdlock(&lock_); }
        void unlock_shared() { pthread_rwlock_unlock(&lock_); }

    private:
        pthread_rwlock_t lock_;
    };
    mutable TreeLock treeMutex_;
    nlohmann::json tree_;  // everything committed, in stored form; null when empty
};

}  // namespace cloud
