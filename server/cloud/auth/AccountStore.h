#pragma once
// Accounts, provider links, refresh-token digests and one-time mail codes in SQLite (WAL, synchronous FULL).
// Every method is one transaction under one lock, so calls from the server's threads never interleave;
// statements are prepared once. Password attempts in flight are counted in memory under the same lock.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace cloud {

struct ProviderLink {
    std::string providerId;   // "google.com", ...
    std::string federatedId;  // the provider's user id
    std::string email;
    std::string displayName;
};

struct Account {
    std::string uid;
    std::string email;         // lower case; empty when the account has none
    std::string passwordHash;  // argon2id string; empty for provider-only accounts
    std::string displayName;
    bool emailVerified = false;
    long long createdAtMs = 0;
    long long lastLoginAtMs = 0;
    long long passwordUpdatedAtMs = 0;
    long long validSince = 0;      // seconds; ID tokens issued earlier are void
    long long generation = 0;      // bumped whenever every session is revoked
    long long lockedUntil = 0;     // seconds; password sign-in refused until then
    std::vector<ProviderLink> providers;
};

struct RefreshGrant {
    std::string uid;
    long long authTime = 0;
    std::string signInProvider;
};

struct OobGrant {
    std::string uid;
    std::string email;
    // "VERIFY_EMAIL", "PASSWORD_RESET", "VERIFY_AND_CHANGE_EMAIL" (email: the address it moves to)
    // or "RECOVER_EMAIL" (email: the address it moves back to)
    std::string requestType;
    long long expiresAt = 0;  // seconds
};

// An e-mail sign-in code belongs to an address, whether or not an account has it yet.
struct SignInGrant {
    std::string email;
    long long expiresAt = 0;  // seconds
};

class AccountStore {
public:
    explicit AccountStore(const std::string& path);
    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    enum class InsertResult { Ok, EmailExists, ProviderExists };
    InsertResult Insert(const Account& account);  // with its providers
    std::optional<Account> FindByUid(const std::string& uid) const;
    std::optional<Account> FindByEmail(const std::string& email) const;
    std::optional<std::string> FindUidByProvider(const std::string& providerId, const std::string& federatedId) const;

    void SetEmailVerified(const std::string& uid, bool verified);
    // false when another account has it; like a new password, it voids every session and mail code.
    bool SetEmail(const std::string& uid, const std::string& email, long long nowMs);
    void SetDisplayName(const std::string& uid, const std::string& displayName);
    // New password: earlier ID tokens, refresh tokens and reset codes become void and a lock-out ends.
    void SetPassword(const std::string& uid, const std::string& passwordHash, long long nowMs);
    // Also forgets failed attempts, those still in flight too.
    void RecordLogin(const std::string& uid, long long nowMs);

    enum class Attempt { Counted, LastBeforeLock, Locked };
    // A password attempt, counted before its password is checked so parallel guesses cannot outrun
    // the count. While in flight it is held in memory and counted with the stored failures; only its
    // outcome is written, so a sign-in commits once. An attempt that ends neither way (an error)
    // counts for nothing.
    class LoginAttempt {
    public:
        LoginAttempt(LoginAttempt&& other) noexcept
            : store_(other.store_), uid_(std::move(other.uid_)), round_(other.round_), result_(other.result_),
              settled_(std::exchange(other.settled_, true)) {}
        LoginAttempt& operator=(LoginAttempt&&) = delete;
        ~LoginAttempt();

        Attempt Result() const { return result_; }
        // A wrong password: stored before the caller hears of it.
        void Failed();
        // The right one: records the login (lifting the lock this attempt set) and stores the new
        // session's refresh token in one transaction. False, the login still recorded, when the token
        // is refused as AddRefreshToken refuses it.
        bool Succeeded(long long nowMs, const std::string& refreshDigest, const RefreshGrant& grant,
                       long long generation);

    private:
        friend class AccountStore;
        LoginAttempt(AccountStore& store, std::string uid, unsigned long long round, Attempt result)
            : store_(store), uid_(std::move(uid)), round_(round), result_(result) {}
        AccountStore& store_;
        std::string uid_;
        unsigned long long round_;  // kNoRound when it holds no place in the count
        Attempt result_;
        bool settled_ = false;
    };
    // Locked refuses the attempt; the threshold-th in a row without a sign-in stores a lock on
    // password sign-in until lockUntil before it is checked (and is still checked).
    LoginAttempt ReserveLoginAttempt(const std::string& uid, int threshold, long long now, long long lockUntil);
    bool Delete(const std::string& uid);  // with its links, tokens and codes

    // Stores a refresh token's digest unless the account is gone or its sessions were revoked since
    // `generation` was read; false then.
    bool AddRefreshToken(const std::string& digest, const RefreshGrant& grant, long long generation);
    // The grant of a live refresh token; it stays live until the account's sessions are revoked.
    std::optional<RefreshGrant> FindRefreshToken(const std::string& digest) const;

    void AddOobCode(const std::string& digest, const OobGrant& grant, long long now);  // drops expired codes too
    std::optional<OobGrant> FindOobCode(const std::string& digest) const;
    std::optional<OobGrant> TakeOobCode(const std::string& digest);  // single use

    void AddSignInCode(const std::string& digest, const std::string& email, long long expiresAt,
                       long long now);  // drops expired codes too
    // Single use, spent only by the address it was sent to; another address gets the grant unspent.
    std::optional<SignInGrant> TakeSignInCode(const std::string& digest, const std::string& email);

private:
    struct Statement;
    static constexpr unsigned long long kNoRound = 0;
    // Attempts in flight for one account since its count last restarted; a restart (a sign-in, a
    // lock, a new password) takes them into it, so they are not counted again when they end.
    struct InFlight {
        unsigned long long round = kNoRound;
        long long count = 0;
    };
    // Under mutex_: true when the attempt still held its place in the count.
    bool ReleaseLocked(const std::string& uid, unsigned long long round);
    void RecordLoginLocked(const std::string& uid, long long nowMs, bool unlock);
    bool AddRefreshTokenLocked(const std::string& digest, const RefreshGrant& grant, long long generation);
    void Exec(const char* sql) const;
    std::optional<Account> FindWhere(const char* sql, const std::string& value) const;

    sqlite3* db_ = nullptr;
    mutable std::mutex mutex_;
    mutable std::map<std::string, sqlite3_stmt*> prepared_;  // by SQL text
    std::unordered_map<std::string, InFlight> inFlight_;       // by uid, under mutex_
    unsigned long long nextRound_ = kNoRound + 1;
};

}  // namespace cloud
