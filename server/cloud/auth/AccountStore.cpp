#include "server/cloud/auth/AccountStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <sqlite3.h>

#include <stdexcept>

namespace cloud {

namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
    uid TEXT PRIMARY KEY,
    email TEXT UNIQUE,
    password_hash TEXT NOT NULL DEFAULT '',
    display_name TEXT NOT NULL DEFAULT '',
    email_verified INTEGER NOT NULL DEFAULT 0,
    created_at_ms INTEGER NOT NULL,
    last_login_at_ms INTEGER NOT NULL,
    password_updated_at_ms INTEGER NOT NULL DEFAULT 0,
    valid_since INTEGER NOT NULL,
    generation INTEGER NOT NULL DEFAULT 0,
    failed_logins INTEGER NOT NULL DEFAULT 0,
    locked_until INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS provider_links (
    provider_id TEXT NOT NULL,
    federated_id TEXT NOT NULL,
    uid TEXT NOT NULL REFERENCES accounts(uid) ON DELETE CASCADE,
    email TEXT NOT NULL DEFAULT '',
    display_name TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (provider_id, federated_id)
);
CREATE INDEX IF NOT EXISTS provider_links_uid ON provider_links(uid);
CREATE TABLE IF NOT EXISTS refresh_tokens (
    digest TEXT PRIMARY KEY,
    uid TEXT NOT NULL REFERENCES accounts(uid) ON DELETE CASCADE,
    auth_time INTEGER NOT NULL,
    sign_in_provider TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS refresh_tokens_uid ON refresh_tokens(uid);
CREATE TABLE IF NOT EXISTS oob_codes (
    digest TEXT PRIMARY KEY,
    uid TEXT NOT NULL REFERENCES accounts(uid) ON DELETE CASCADE,
    email TEXT NOT NULL,
    request_type TEXT NOT NULL,
    expires_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS oob_codes_uid ON oob_codes(uid);
CREATE TABLE IF NOT EXISTS signin_codes (
    digest TEXT PRIMARY KEY,
    email TEXT NOT NULL,
    expires_at INTEGER NOT NULL
);
)sql";

}  // namespace

// A prepared statement, kept for the life of the store and borrowed per call (under the store's
// lock); values are always bound, never spliced into the SQL text.
struct AccountStore::Statement {
    Statement(const AccountStore& store, const char* sql) : db(store.db_) {
        auto it = store.prepared_.find(sql);
        if (it == store.prepared_.end()) {
            sqlite3_stmt* fresh = nullptr;
            if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &fresh, nullptr) != SQLITE_OK)
                throw std::runtime_error(std::string("SQL prepare failed: ") + sqlite3_errmsg(db));
            it = store.prepared_.emplace(sql, fresh).first;
        }
        stmt = it->second;
    }
    ~Statement() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int i, const std::string& v) {
        sqlite3_bind_text(stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& BindNullable(int i, const std::string& v) {
        if (v.empty()) sqlite3_bind_null(stmt, i);
        else Bind(i, v);
        return *this;
    }
    Statement& Bind(int i, long long v) {
        sqlite3_bind_int64(stmt, i, v);
        return *this;
    }
    // True while a row is available.
    bool Step() {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw std::runtime_error(std::string("SQL step failed: ") + sqlite3_errmsg(db));
    }
    // For writes that may hit a UNIQUE constraint: false then.
    bool StepUnique() {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
        if (rc == SQLITE_CONSTRAINT) return false;
        throw std::runtime_error(std::string("SQL step failed: ") + sqlite3_errmsg(db));
    }
    std::string Text(int col) const {
        const auto* p = sqlite3_column_text(stmt, col);
        return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(stmt, col)))
                 : std::string();
    }
    long long Int(int col) const { return sqlite3_column_int64(stmt, col); }
    int Changes() const { return sqlite3_changes(db); }

    sqlite3* db;
    sqlite3_stmt* stmt = nullptr;
};

namespace {

// Rolls back unless committed, so a thrown error leaves no half-done change.
class Transaction {
public:
    explicit Transaction(sqlite3* db) : db_(db) { Run("BEGIN IMMEDIATE"); }
    ~Transaction() {
        if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit() {
        Run("COMMIT");
        done_ = true;
    }

private:
    void Run(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            std::string msg = err ? err : "unknown";
            sqlite3_free(err);
            throw std::runtime_error("SQL " + std::string(sql) + " failed: " + msg);
        }
    }
    sqlite3* db_;
    bool done_ = false;
};

}  // namespace

AccountStore::AccountStore(const std::string& path) {
    // Created private before SQLite opens it; the -wal and -shm files inherit its mode.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    ::close(fd);
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("cannot open " + path + ": " + msg);
    }
    sqlite3_busy_timeout(db_, 5000);
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=FULL");
    Exec("PRAGMA foreign_keys=ON");
    Exec(kSchema);
}

AccountStore::~AccountStore() {
    for (auto& [sql, stmt] : prepared_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

void AccountStore::Exec(const char* sql) const {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown";
        sqlite3_free(err);
        throw std::runtime_error("SQL failed: " + msg);
    }
}

AccountStore::InsertResult AccountStore::Insert(const Account& a) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_);
    Statement ins(*this,
                  "INSERT INTO accounts (uid, email, password_hash, display_name, email_verified, created_at_ms, "
                  "last_login_at_ms, password_updated_at_ms, valid_since) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    ins.Bind(1, a.uid).BindNullable(2, a.email).Bind(3, a.passwordHash).Bind(4, a.displayName);
    ins.Bind(5, static_cast<long long>(a.emailVerified)).Bind(6, a.createdAtMs).Bind(7, a.lastLoginAtMs);
    ins.Bind(8, a.passwordUpdatedAtMs).Bind(9, a.validSince);
    if (!ins.StepUnique()) return InsertResult::EmailExists;
    for (const auto& p : a.providers) {
        Statement link(*this,
                       "INSERT INTO provider_links (provider_id, federated_id, uid, email, display_name) "
                       "VALUES (?, ?, ?, ?, ?)");
        link.Bind(1, p.providerId).Bind(2, p.federatedId).Bind(3, a.uid).Bind(4, p.email).Bind(5, p.displayName);
        if (!link.StepUnique()) return InsertResult::ProviderExists;
    }
    tx.Commit();
    return InsertResult::Ok;
}

std::optional<Account> AccountStore::FindWhere(const char* sql, const std::string& value) const {
    std::lock_guard lock(mutex_);
    Statement q(*this, sql);
    q.Bind(1, value);
    if (!q.Step()) return std::nullopt;
    Account a;
    a.uid = q.Text(0);
    a.email = q.Text(1);
    a.passwordHash = q.Text(2);
    a.displayName = q.Text(3);
    a.emailVerified = q.Int(4) != 0;
    a.createdAtMs = q.Int(5);
    a.lastLoginAtMs = q.Int(6);
    a.passwordUpdatedAtMs = q.Int(7);
    a.validSince = q.Int(8);
    a.generation = q.Int(9);
    a.lockedUntil = q.Int(10);
    Statement links(*this,
                    "SELECT provider_id, federated_id, email, display_name FROM provider_links WHERE uid = ? "
                    "ORDER BY provider_id");
    links.Bind(1, a.uid);
    while (links.Step()) a.providers.push_back({links.Text(0), links.Text(1), links.Text(2), links.Text(3)});
    return a;
}

#define CITYBUS_ACCOUNT_COLUMNS                                                                              \
    "SELECT uid, IFNULL(email, ''), password_hash, display_name, email_verified, created_at_ms, "             \
    "last_login_at_ms, password_updated_at_ms, valid_since, generation, locked_until FROM accounts WHERE "

std::optional<Account> AccountStore::FindByUid(const std::string& uid) const {
    return FindWhere(CITYBUS_ACCOUNT_COLUMNS "uid = ?", uid);
}

std::optional<Account> AccountStore::FindByEmail(const std::string& email) const {
    if (email.empty()) return std::nullopt;
    return FindWhere(CITYBUS_ACCOUNT_COLUMNS "email = ?", email);
}

std::optional<std::string> AccountStore::FindUidByProvider(const std::string& providerId,
                                                           const std::string& federatedId) const {
    std::lock_guard lock(mutex_);
    Statement q(*this, "SELECT uid FROM provider_links WHERE provider_id = ? AND federated_id = ?");
    q.Bind(1, providerId).Bind(2, federatedId);
    if (!q.Step()) return std::nullopt;
    return q.Text(0);
}

void AccountStore::SetEmailVerified(const std::string& uid, bool verified) {
    std::lock_guard lock(mutex_);
    Statement q(*this, "UPDATE accounts SET email_verified = ? WHERE uid = ?");
    q.Bind(1, static_cast<long long>(verified)).Bind(2, uid).Step();
}

bool AccountStore::SetEmail(const std::string& uid, const std::string& email, long long nowMs) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_);
    Statement q(*this,
                "UPDATE accounts SET email = ?, email_verified = 0, valid_since = ?, generation = generation + 1 "
                "WHERE uid = ? AND IFNULL(email, '') <> ?");
    q.BindNullable(1, email).Bind(2, nowMs / 1000).Bind(3, uid).Bind(4, email);
    if (!q.StepUnique()) return false;
    Statement tokens(*this, "DELETE FROM refresh_tokens WHERE uid = ?");
    tokens.Bind(1, uid).Step();
    Statement codes(*this, "DELETE FROM oob_codes WHERE uid = ?");
    codes.Bind(1, uid).Step();
    tx.Commit();
    return true;
}

void AccountStore::SetDisplayName(const std::string& uid, const std::string& displayName) {
    std::lock_guard lock(mutex_);
    Statement q(*this, "UPDATE accounts SET display_name = ? WHERE uid = ?");
    q.Bind(1, displayName).Bind(2, uid).Step();
}

void AccountStore::SetPassword(const std::string& uid, const std::string& passwordHash, long long nowMs) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_);
    Statement up(*this,
                 "UPDATE accounts SET password_hash = ?, password_updated_at_ms = ?, valid_since = ?, "
                 "generation = generation + 1, failed_logins = 0, locked_until = 0 WHERE uid = ?");
    up.Bind(1, passwordHash).Bind(2, nowMs).Bind(3, nowMs / 1000).Bind(4, uid).Step();
    Statement tokens(*this, "DELETE FROM refresh_tokens WHERE uid = ?");
    tokens.Bind(1, uid).Step();
    Statement codes(*this, "DELETE FROM oob_codes WHERE uid = ? AND request_type = 'PASSWORD_RESET'");
    codes.Bind(1, uid).Step();
    tx.Commit();
    inFlight_.erase(uid);
}

void AccountStore::RecordLoginLocked(const std::string& uid, long long nowMs, bool unlock) {
    Statement q(*this,
                "UPDATE accounts SET last_login_at_ms = ?, failed_logins = 0, "
                "locked_until = CASE WHEN ? THEN 0 ELSE locked_until END WHERE uid = ?");
    q.Bind(1, nowMs).Bind(2, static_cast<long long>(unlock)).Bind(3, uid).Step();
}

void AccountStore::RecordLogin(const std::string& uid, long long nowMs) {
    std::lock_guard lock(mutex_);
    RecordLoginLocked(uid, nowMs, false);
    inFlight_.erase(uid);
}

AccountStore::LoginAttempt AccountStore::ReserveLoginAttempt(const std::string& uid, int threshold, long long now,
                                                             long long lockUntil) {
    std::lock_guard lock(mutex_);
    long long failed = 0, lockedUntil = 0;
    {
        Statement q(*this, "SELECT failed_logins, locked_until FROM accounts WHERE uid = ?");
        q.Bind(1, uid);
        if (!q.Step()) return LoginAttempt(*this, uid, kNoRound, Attempt::Locked);
        failed = q.Int(0);
        lockedUntil = q.Int(1);
    }
    if (lockedUntil > now) return LoginAttempt(*this, uid, kNoRound, Attempt::Locked);
    auto it = inFlight_.find(uid);
    const long long inFlight = it == inFlight_.end() ? 0 : it->second.count;
    if (failed + inFlight + 1 < threshold) {
        if (it == inFlight_.end()) it = inFlight_.emplace(uid, InFlight{nextRound_++, 0}).first;
        ++it->second.count;
        return LoginAttempt(*this, uid, it->second.round, Attempt::Counted);
    }
    // Stored before the password is checked, so no guess racing this one is evaluated past it.
    Statement up(*this, "UPDATE accounts SET failed_logins = 0, locked_until = ? WHERE uid = ?");
    up.Bind(1, lockUntil).Bind(2, uid).Step();
    inFlight_.erase(uid);  // counted into the lock
    return LoginAttempt(*this, uid, kNoRound, Attempt::LastBeforeLock);
}

bool AccountStore::ReleaseLocked(const std::string& uid, unsigned long long round) {
    if (round == kNoRound) return false;
    auto it = inFlight_.find(uid);
    if (it == inFlight_.end() || it->second.round != round) return false;
    if (--it->second.count == 0) inFlight_.erase(it);
    return true;
}

AccountStore::LoginAttempt::~LoginAttempt() {
    if (settled_) return;
    std::lock_guard lock(store_.mutex_);
    store_.ReleaseLocked(uid_, round_);
}

void AccountStore::LoginAttempt::Failed() {
    if (settled_) return;
    std::lock_guard lock(store_.mutex_);
    settled_ = true;
    // Moves from the in-flight count to the stored one under one lock, so no reservation misses it.
    if (!store_.ReleaseLocked(uid_, round_)) return;
    Statement up(store_, "UPDATE accounts SET failed_logins = failed_logins + 1 WHERE uid = ?");
    up.Bind(1, uid_).Step();
}

bool AccountStore::LoginAttempt::Succeeded(long long nowMs, const std::string& refreshDigest, const RefreshGrant& grant,
                                           long long generation) {
    if (settled_) throw std::logic_error("a login attempt ends once");
    std::lock_guard lock(store_.mutex_);
    Transaction tx(store_.db_);
    store_.RecordLoginLocked(uid_, nowMs, result_ == Attempt::LastBeforeLock);
    const bool stored = store_.AddRefreshTokenLocked(refreshDigest, grant, generation);
    tx.Commit();
    settled_ = true;
    store_.inFlight_.erase(uid_);  // the count starts again, those in flight with it
    return stored;
}

bool AccountStore::Delete(const std::string& uid) {
    std::lock_guard lock(mutex_);
    Statement q(*this, "DELETE FROM accounts WHERE uid = ?");
    q.Bind(1, uid).Step();
    inFlight_.erase(uid);
    return q.Changes() > 0;
}

bool AccountStore::AddRefreshToken(const std::string& digest, const RefreshGrant& grant, long long generation) {
    std::lock_guard lock(mutex_);
    return AddRefreshTokenLocked(digest, grant, generation);
}

bool AccountStore::AddRefreshTokenLocked(const std::string& digest, const RefreshGrant& grant, long long generation) {
    Statement q(*this,
                "INSERT INTO refresh_tokens (digest, uid, auth_time, sign_in_provider) "
                "SELECT ?, uid, ?, ? FROM accounts WHERE uid = ? AND generation = ?");
    q.Bind(1, digest).Bind(2, grant.authTime).Bind(3, grant.signInProvider).Bind(4, grant.uid).Bind(5, generation);
    q.Step();
    return q.Changes() > 0;
}

std::optional<RefreshGrant> AccountStore::FindRefreshToken(const std::string& digest) const {
    std::lock_guard lock(mutex_);
    Statement q(*this, "SELECT uid, auth_time, sign_in_provider FROM refresh_tokens WHERE digest = ?");
    q.Bind(1, digest);
    if (!q.Step()) return std::nullopt;
    return RefreshGrant{q.Text(0), q.Int(1), q.Text(2)};
}

void AccountStore::AddOobCode(const std::string& digest, const OobGrant& grant, long long now) {
    std::lock_guard lock(mutex_);
    Statement prune(*this, "DELETE FROM oob_codes WHERE expires_at <= ?");
    prune.Bind(1, now).Step();
    Statement q(*this, "INSERT INTO oob_codes (digest, uid, email, request_type, expires_at) VALUES (?, ?, ?, ?, ?)");
    q.Bind(1, digest).Bind(2, grant.uid).Bind(3, grant.email).Bind(4, grant.requestType).Bind(5, grant.expiresAt);
    q.Step();
}

std::optional<OobGrant> AccountStore::FindOobCode(const std::string& digest) const {
    std::lock_guard lock(mutex_);
    Statement q(*this, "SELECT uid, email, request_type, expires_at FROM oob_codes WHERE digest = ?");
    q.Bind(1, digest);
    if (!q.Step()) return std::nullopt;
    return OobGrant{q.Text(0), q.Text(1), q.Text(2), q.Int(3)};
}

std::optional<OobGrant> AccountStore::TakeOobCode(const std::string& digest) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_);
    Statement q(*this, "SELECT uid, email, request_type, expires_at FROM oob_codes WHERE digest = ?");
    q.Bind(1, digest);
    if (!q.Step()) return std::nullopt;
    OobGrant grant{q.Text(0), q.Text(1), q.Text(2), q.Int(3)};
    Statement del(*this, "DELETE FROM oob_codes WHERE digest = ?");
    del.Bind(1, digest).Step();
    tx.Commit();
    return grant;
}

void AccountStore::AddSignInCode(const std::string& digest, const std::string& email, long long expiresAt, long long now) {
    std::lock_guard lock(mutex_);
    Statement prune(*this, "DELETE FROM signin_codes WHERE expires_at <= ?");
    prune.Bind(1, now).Step();
    Statement q(*this, "INSERT INTO signin_codes (digest, email, expires_at) VALUES (?, ?, ?)");
    q.Bind(1, digest).Bind(2, email).Bind(3, expiresAt).Step();
}

std::optional<SignInGrant> AccountStore::TakeSignInCode(const std::string& digest, const std::string& email) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_);
    Statement q(*this, "SELECT email, expires_at FROM signin_codes WHERE digest = ?");
    q.Bind(1, digest);
    if (!q.Step()) return std::nullopt;
    SignInGrant grant{q.Text(0), q.Int(1)};
    if (grant.email != email) return grant;
    Statement del(*this, "DELETE FROM signin_codes WHERE digest = ?");
    del.Bind(1, digest).Step();
    tx.Commit();
    return grant;
}

}  // namespace cloud
