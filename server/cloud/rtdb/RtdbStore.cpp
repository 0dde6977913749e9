#include "server/cloud/rtdb/RtdbStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <future>
#include <limits>
#include <optional>
#include <shared_mutex>
#include <stdexcept>
#include <string>

#include <sqlite3.h>

namespace cloud {
namespace {

using nlohmann::json;

enum LeafType : int { kString = 0, kInteger = 1, kUnsigned = 2, kDouble = 3, kBool = 4 };

[[noreturn]] void Fail(sqlite3* db, const char* what) {
    throw std::runtime_error(std::string("sqlite ") + what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) Fail(db, "prepare");
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* Reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        return stmt_;
    }
    void BindText(int index, const std::string& text) {
        if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
            Fail(db_, "bind");
    }
    bool Step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        Fail(db_, "step");
    }
    sqlite3_stmt* Raw() const { return stmt_; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

void Exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string message = err ? err : "unknown";
        sqlite3_free(err);
        throw std::runtime_error(std::string("sqlite exec: ") + message);
    }
}

json ColumnLeaf(sqlite3_stmt* stmt, int typeColumn) {
    const int type = sqlite3_column_int(stmt, typeColumn);
    const int col = typeColumn + 1;
    switch (type) {
        case kInteger:
            return json(static_cast<std::int64_t>(sqlite3_column_int64(stmt, col)));
        case kUnsigned: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
            return json(static_cast<std::uint64_t>(std::stoull(text ? text : "0")));
        }
        case kDouble:
            return json(sqlite3_column_double(stmt, col));
        case kBool:
            return json(sqlite3_column_int(stmt, col) != 0);
        default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
            const int size = sqlite3_column_bytes(stmt, col);
            return json(std::string(text ? text : "", static_cast<std::size_t>(size)));
        }
    }
}

}  // namespace

struct RtdbStore::Connection {
    sqlite3* db = nullptr;
    std::unique_ptr<Statement> selectExact, selectRange, selectFirst, selectAfter, deleteExact, deleteRange, insert;
    std::unique_ptr<Statement> savepoint, release, rollbackTo, begin, commit, rollback;

    ~Connection() {
        begin.reset();
        commit.reset();
        rollback.reset();
        savepoint.reset();
        release.reset();
        rollbackTo.reset();
        selectFirst.reset();
        selectAfter.reset();
        selectExact.reset();
        selectRange.reset();
        deleteExact.reset();
        deleteRange.reset();
        insert.reset();
        sqlite3_close(db);
    }
};

RtdbStore::TreeLock::TreeLock() {
    pthread_rwlockattr_t attr;
    pthread_rwlockattr_init(&attr);
    pthread_rwlockattr_setkind_np(&attr, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
    pthread_rwlock_init(&lock_, &attr);
    pthread_rwlockattr_destroy(&attr);
}

RtdbStore::TreeLock::~TreeLock() { pthread_rwlock_destroy(&lock_); }

RtdbStore::RtdbStore(const std::filesystem::path& file) : file_(file) {
    // Created private before SQLite opens it; the -wal and -shm files take its mode.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot open " + file.string());
    ::fchmod(fd, 0600);
    ::close(fd);
    writer_ = Open();
    Writes unused;
    tree_ = Session(*writer_, unused).GetStored(DbPath());
    committer_ = std::thread([this] { CommitLoop(); });
}

RtdbStore::~RtdbStore() {
    {
        std::lock_guard lock(queueMutex_);
        stopping_ = true;
    }
    queued_.notify_one();
    committer_.join();  // what was queued is committed first
}

std::unique_ptr<RtdbStore::Connection> RtdbStore::Open() const {
    auto c = std::make_unique<Connection>();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file_.string().c_str(), &c->db, flags, nullptr) != SQLITE_OK) Fail(c->db, "open");
    // The store is the file's only user: reads come from the tree in memory and one connection
    // writes. Held exclusively from the first access, a commit takes no file locks and the WAL index
    // lives in memory instead of a shared file; a second process on the same file is refused at
    // once rather than left waiting.
    Exec(c->db, "PRAGMA locking_mode=EXCLUSIVE");
    if (sqlite3_exec(c->db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const int code = sqlite3_extended_errcode(c->db) & 0xff;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            throw std::runtime_error(file_.string() + " is in use by another process (is another server running on this data folder?)");
        Fail(c->db, "journal mode");
    }
    // FULL syncs the log on every commit: an acknowledged write outlives a kill or a crash.
    Exec(c->db, "PRAGMA synchronous=FULL");
    // The log keeps its blocks, after a checkpoint and after the server stops: a commit then
    // overwrites blocks the file already has, and its sync writes only them. Writing past the end
    // also makes the sync commit the file's new size to the file system's journal, which on this
    // kind of disk doubles what a commit waits for.
    Exec(c->db, "PRAGMA journal_size_limit=-1");
    int persistLog = 1;
    if (sqlite3_file_control(c->db, "main", SQLITE_FCNTL_PERSIST_WAL, &persistLog) != SQLITE_OK) Fail(c->db, "persistent log");
    Exec(c->db,
         "CREATE TABLE IF NOT EXISTS nodes (path TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) "
         "WITHOUT ROWID");
    c->deleteExact = std::make_unique<Statement>(c->db, "DELETE FROM nodes WHERE path = ?1");
    c->deleteRange = std::make_unique<Statement>(c->db, "DELETE FROM nodes WHERE path >= ?1 AND path < ?2");
    c->insert = std::make_unique<Statement>(c->db, "INSERT OR REPLACE INTO nodes (path, type, value) VALUES (?1, ?2, ?3)");
    c->savepoint = std::make_unique<Statement>(c->db, "SAVEPOINT one_write");
    c->release = std::make_unique<Statement>(c->db, "RELEASE one_write");
    c->rollbackTo = std::make_unique<Statement>(c->db, "ROLLBACK TO one_write");
    // Prepared once: parsing these again for every transaction cost more than the writes themselves.
    c->begin = std::make_unique<Statement>(c->db, "BEGIN IMMEDIATE");
    c->commit = std::make_unique<Statement>(c->db, "COMMIT");
    c->rollback = std::make_unique<Statement>(c->db, "ROLLBACK");
    c->selectExact = std::make_unique<Statement>(c->db, "SELECT type, value FROM nodes WHERE path = ?1");
    c->selectRange =
        std::make_unique<Statement>(c->db, "SELECT path, type, value FROM nodes WHERE path >= ?1 AND path < ?2 ORDER BY path");
    c->selectFirst = std::make_unique<Statement>(
        c->db, "SELECT path, type, value FROM nodes WHERE path >= ?1 AND path < ?2 ORDER BY path LIMIT 1");
    c->selectAfter = std::make_unique<Statement>(
        c->db, "SELECT path, type, value FROM nodes WHERE path > ?1 AND path < ?2 ORDER BY path LIMIT 1");
    return c;
}

void RtdbStore::Read(const std::function<void(Session&)>& fn) const {
    std::shared_lock lock(treeMutex_);
    Session session(tree_);
    fn(session);
}

// A write that finds the store idle commits on the caller's own thread, so at a low rate a write
// costs its flush and no wake-up of another thread; writes that arrive during a commit queue for
// the committing thread, which takes them all into its next transaction.
void RtdbStore::WriteAsync(std::function<void(Session&)> fn, Done done) {
    std::unique_lock lock(queueMutex_);
    if (committing_ || !queue_.empty() || stopping_) {
        queue_.push_back({std::move(fn), std::move(done), nullptr, {}});
        lock.unlock();
        queued_.notify_one();
        return;
    }
    committing_ = true;
    lock.unlock();
    std::vector<PendingWrite> batch;
    batch.push_back({std::move(fn), std::move(done), nullptr, {}});
    CommitBatch(batch);
    lock.lock();
    committing_ = false;
    const bool more = !queue_.empty();
    lock.unlock();
    if (more) queued_.notify_one();
    Acknowledge(batch);
}

void RtdbStore::Acknowledge(std::vector<PendingWrite>& batch) {
    for (auto& w : batch) {
        try {
            w.done(w.error);
        } catch (...) {
            // a caller's reply failing must not stop everyone else's commits
        }
    }
    batch.clear();
}

void RtdbStore::Write(const std::function<void(Session&)>& fn) {
    std::promise<void> durable;
    auto result = durable.get_future();
    WriteAsync(fn, [&durable](std::exception_ptr error) {
        if (error) durable.set_exception(error);
        else durable.set_value();
    });
    result.get();
}

// Takes every write queued while the last commit synced into the next transaction.
void RtdbStore::CommitLoop() {
    std::vector<PendingWrite> batch;
    std::unique_lock lock(queueMutex_);
    while (true) {
        queued_.wait(lock, [this] { return (stopping_ && !committing_) || (!queue_.empty() && !committing_); });
        if (queue_.empty()) return;
        batch.swap(queue_);
        committing_ = true;
        lock.unlock();
        CommitBatch(batch);
        lock.lock();
        committing_ = false;
        lock.unlock();
        Acknowledge(batch);
        lock.lock();
    }
}

namespace {

// Runs a prepared statement that returns no rows; throws with the connection's error.
void Run(Statement& statement) {
    statement.Reset();
    statement.Step();
    statement.Reset();
}

void RunQuietly(Statement& statement) noexcept {
    try {
        Run(statement);
    } catch (...) {
        // the transaction is undone when the connection cannot even roll back
    }
}

}  // namespace

void RtdbStore::CommitBatch(std::vector<PendingWrite>& batch) {
    Connection& c = *writer_;
    try {
        Run(*c.begin);
    } catch (...) {
        for (auto& w : batch) w.error = std::current_exception();
        return;
    }
    // A write alone in its transaction needs no savepoint: undoing it undoes the transaction.
    const bool alone = batch.size() == 1;
    bool anyKept = false;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        auto& w = batch[i];
        try {
            if (!alone) Run(*c.savepoint);
            Session session(c, tree_, batch, i);
            w.fn(session);
            if (!alone) Run(*c.release);
            anyKept = true;
        } catch (...) {
            w.error = std::current_exception();
            w.applied.clear();
            // Undoes this write alone; the others in the batch stand.
            if (!alone) {
                RunQuietly(*c.rollbackTo);
                RunQuietly(*c.release);
            }
        }
    }
    if (!anyKept) {
        RunQuietly(*c.rollback);
        return;
    }
    try {
        Run(*c.commit);
    } catch (...) {
        const auto failed = std::current_exception();
        if (!sqlite3_get_autocommit(c.db)) RunQuietly(*c.rollback);
        for (auto& w : batch)
            if (!w.error) w.error = failed;
        return;
    }
    // Synced: now readers may see it, before anyone hears it was stored.
    std::unique_lock lock(treeMutex_);
    for (auto& w : batch) {
        if (w.error) continue;
        for (const auto& [path, value] : w.applied) SetInTree(tree_, path, value);
        w.applied.clear();
    }
}

RtdbStore::Session::Session(Connection& connection, const json& committed, std::vector<PendingWrite>& batch,
                            std::size_t index)
    : connection_(&connection), log_(&batch[index].applied), committed_(&committed), batch_(&batch), index_(index) {}

// Only the committing thread changes the committed tree, and it is the one running this write,
// so the tree can be read here without the readers' lock.
RtdbStore::Session::Touch RtdbStore::Session::Scan(const DbPath& path) const {
    // Past this many writes in one transaction, looking through them all costs more than asking
    // the file.
    constexpr std::size_t kMostWrites = 64;
    Touch touch;
    if (!batch_) {
        touch.unknown = true;
        return touch;
    }
    std::size_t seen = 0;
    for (std::size_t i = 0; i <= index_; ++i) {
        for (const auto& [written, value] : (*batch_)[i].applied) {
            if (++seen > kMostWrites) {
                touch.unknown = true;
                return touch;
            }
            if (written.Contains(path)) touch.atOrAbove = true;
            else if (path.Contains(written)) (value.is_null() ? touch.deletedBelow : touch.setBelow) = true;
        }
    }
    return touch;
}

// The primitive stored at exactly this key, if any.
std::optional<json> RtdbStore::Session::Leaf(Connection& c, const std::string& key) {
    Statement& exact = *c.selectExact;
    exact.Reset();
    exact.BindText(1, key);
    std::optional<json> leaf;
    if (exact.Step()) leaf = ColumnLeaf(exact.Raw(), 0);
    exact.Reset();
    return leaf;
}

json RtdbStore::Session::Get(const DbPath& path) {
    if (!connection_) {
        const json* node = FindInTree(*tree_, path);
        return node ? *node : json();
    }
    if (committed_ && !Scan(path).Any()) {
        const json* node = FindInTree(*committed_, path);
        return node ? *node : json();
    }
    return GetStored(path);
}

json RtdbStore::Session::Shallow(const json* node) {
    if (!node) return json();
    if (!node->is_object()) return *node;
    json result = json::object();
    for (const auto& [key, child] : node->items()) result[key] = child.is_object() ? json(true) : child;
    return result;
}

json RtdbStore::Session::GetShallow(const DbPath& path) {
    if (!connection_) return Shallow(FindInTree(*tree_, path));
    if (committed_ && !Scan(path).Any()) return Shallow(FindInTree(*committed_, path));
    return GetShallowStored(path);
}

json RtdbStore::Session::GetStored(const DbPath& path) {
    const std::string base = path.StorageKey();
    if (auto leaf = Leaf(*connection_, base)) return *leaf;
    Statement& range = *connection_->selectRange;
    range.Reset();
    range.BindText(1, base + "/");
    range.BindText(2, base + "0");  // '0' follows '/': the range holds exactly the keys below base
    json result;
    while (range.Step()) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(range.Raw(), 0));
        const std::string key(text, static_cast<std::size_t>(sqlite3_column_bytes(range.Raw(), 0)));
        json* node = &result;
        std::size_t start = base.size() + 1;
        while (true) {
            std::size_t slash = key.find('/', start);
            if (slash == std::string::npos) {
                (*node)[key.substr(start)] = ColumnLeaf(range.Raw(), 1);
                break;
            }
            node = &(*node)[key.substr(start, slash - start)];
            start = slash + 1;
        }
    }
    range.Reset();
    return result;
}

json RtdbStore::Session::GetShallowStored(const DbPath& path) {
    const std::string base = path.StorageKey();
    if (auto leaf = Leaf(*connection_, base)) return *leaf;
    // One seek per child: after a child object, the next seek starts past all of its keys.
    const std::string end = base + "0";
    std::string from = base + "/";
    bool after = false;
    json result;
    while (true) {
        Statement& first = after ? *connection_->selectAfter : *connection_->selectFirst;
        first.Reset();
        first.BindText(1, from);
        first.BindText(2, end);
        if (!first.Step()) break;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(first.Raw(), 0));
        const std::string key(text, static_cast<std::size_t>(sqlite3_column_bytes(first.Raw(), 0)));
        const std::size_t start = base.size() + 1;
        const std::size_t slash = key.find('/', start);
        if (slash == std::string::npos) {
            result[key.substr(start)] = ColumnLeaf(first.Raw(), 1);
            from = key;
            after = true;
        } else {
            result[key.substr(start, slash - start)] = true;
            from = key.substr(0, slash) + "0";
            after = false;
        }
        first.Reset();
    }
    return result;
}

// Whether a row may be stored at exactly this path, or below it, in the open transaction: from
// the committed tree where the transaction's writes so far tell for sure, else yes (a delete that
// finds nothing costs a statement; one skipped wrongly would leave a stale row).
bool RtdbStore::Session::MayHoldLeaf(const DbPath& path) const {
    if (!committed_) return true;
    const Touch touch = Scan(path);
    // A value stored below the path took any primitive here away; a delete below made none.
    if (touch.atOrAbove || touch.unknown) return true;
    const json* node = FindInTree(*committed_, path);
    return node && !node->is_object();
}

bool RtdbStore::Session::MayHoldBelow(const DbPath& path) const {
    if (!committed_) return true;
    const Touch touch = Scan(path);
    if (touch.atOrAbove || touch.setBelow || touch.unknown) return true;
    const json* node = FindInTree(*committed_, path);
    return node && node->is_object();
}

void RtdbStore::Session::Set(const DbPath& path, const json& canonical) {
    if (!connection_) throw std::logic_error("write through a read session");
    std::string base = path.StorageKey();
    Connection& c = *connection_;
    // A primitive is stored with INSERT OR REPLACE, which takes the old leaf's place by itself.
    const bool replacesLeaf = !canonical.is_null() && !canonical.is_object();
    if (!replacesLeaf && MayHoldLeaf(path)) {
        c.deleteExact->Reset();
        c.deleteExact->BindText(1, base);
        c.deleteExact->Step();
    }
    if (MayHoldBelow(path)) {
        c.deleteRange->Reset();
        c.deleteRange->BindText(1, base + "/");
        c.deleteRange->BindText(2, base + "0");
        c.deleteRange->Step();
    }
    if (!canonical.is_null()) {
        // A primitive above the new value would hide it: it goes, as Firebase replaces it.
        DbPath ancestor = path;
        while (!ancestor.IsRoot()) {
            ancestor = std::move(ancestor).Parent();
            if (!MayHoldLeaf(ancestor)) continue;
            c.deleteExact->Reset();
            c.deleteExact->BindText(1, ancestor.StorageKey());
            c.deleteExact->Step();
        }
    }
    // Logged only now: the checks above look at the transaction as it was before this Set.
    log_->emplace_back(path, canonical);
    if (canonical.is_null()) return;

    InsertLeaves(c, base, canonical);
}

// Stores every primitive of a canonical value under key; key is left as it was given.
void RtdbStore::Session::InsertLeaves(Connection& c, std::string& key, const json& value) {
    if (value.is_object()) {
        const std::size_t size = key.size();
        for (const auto& [childKey, child] : value.items()) {
            key += '/';
            key += childKey;
            InsertLeaves(c, key, child);
            key.resize(size);
        }
        return;
    }
    sqlite3_stmt* stmt = c.insert->Reset();
    c.insert->BindText(1, key);
    int rc = SQLITE_OK;
    if (value.is_string()) {
        sqlite3_bind_int(stmt, 2, kString);
        c.insert->BindText(3, value.get_ref<const std::string&>());
    } else if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            sqlite3_bind_int(stmt, 2, kInteger);
            rc = sqlite3_bind_int64(stmt, 3, static_cast<sqlite3_int64>(u));
        } else {
            sqlite3_bind_int(stmt, 2, kUnsigned);
            c.insert->BindText(3, std::to_string(u));
        }
    } else if (value.is_number_integer()) {
        sqlite3_bind_int(stmt, 2, kInteger);
        rc = sqlite3_bind_int64(stmt, 3, value.get<std::int64_t>());
    } else if (value.is_number_float()) {
        sqlite3_bind_int(stmt, 2, kDouble);
        rc = sqlite3_bind_double(stmt, 3, value.get<double>());
    } else if (value.is_boolean()) {
        sqlite3_bind_int(stmt, 2, kBool);
        rc = sqlite3_bind_int(stmt, 3, value.get<bool>() ? 1 : 0);
    } else {
        throw std::logic_error("not a canonical leaf");
    }
    if (rc != SQLITE_OK) Fail(c.db, "bind");
    c.insert->Step();
}

}  // namespace cloud
