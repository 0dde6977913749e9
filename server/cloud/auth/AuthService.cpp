#include "server/cloud/auth/AuthService.h"
#include "server/cloud/auth/LocalProvider.h"

#include <sys/stat.h>

#include <argon2.h>
#include <sodium.h>

#include <cctype>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <shared_mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "server/cloud/FailureThrottle.h"
#include "server/cloud/WorkerPool.h"

#include "server/cloud/auth/AccountStore.h"
#include "server/cloud/auth/FormBody.h"
#include "server/cloud/auth/JsonLinesFile.h"
#include "server/cloud/auth/ProviderToken.h"
#include "server/cloud/auth/Secrets.h"
#include "server/cloud/auth/TokenSigner.h"
#include "server/common/Cores.h"
#include "server/common/Log.h"
#include "server/common/Reply.h"

namespace cloud {

namespace {

using nlohmann::json;

constexpr const char* kBadKey = "API key not valid. Please pass a valid API key.";
constexpr const char* kWeakPassword = "WEAK_PASSWORD : Password should be at least 6 characters";
constexpr const char* kTooManyAttempts =
    "TOO_MANY_ATTEMPTS_TRY_LATER : Access to this account has been temporarily disabled due to many failed login "
    "attempts. You can immediately restore it by resetting your password or you can try again later.";
constexpr int kMinPasswordLength = 6;
constexpr std::size_t kPasswordHashBytes = 32;
constexpr int kFailedLoginsBeforeLock = 10;
constexpr long long kLockSeconds = 15 * 60;
constexpr long long kOobCodeSeconds = 60 * 60;
constexpr long long kClockSkewSeconds = 300;
constexpr const char* kVerifyEmail = "VERIFY_EMAIL";
constexpr const char* kPasswordReset = "PASSWORD_RESET";
constexpr const char* kVerifyAndChangeEmail = "VERIFY_AND_CHANGE_EMAIL";
constexpr const char* kRecoverEmail = "RECOVER_EMAIL";
constexpr const char* kEmailSignIn = "EMAIL_SIGNIN";
constexpr std::size_t kMaxDisplayNameBytes = 256;
// Identity requests are small; a bigger or deeper body is refused before it is parsed.
constexpr std::size_t kMaxIdentityBodyBytes = 64 * 1024;
constexpr int kMaxIdentityBodyDepth = 8;
// Every ID token carries the account's session generation: a password or e-mail change bumps it,
// voiding tokens issued before the change even within the same second.
constexpr const char* kGenerationClaim = "session_generation";
constexpr std::size_t kMaxCachedTokens = 200000;

// A refusal the identity service reports as {"error":{"code":400,"message":...}}.
struct AuthError : std::runtime_error {
    using std::runtime_error::runtime_error;
};


std::string IsoTime(long long seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

using server::JsonReply;

Response ErrorReply(int code, const std::string& message, const std::string& reason = "invalid") {
    return JsonReply(code, {{"error",
                             {{"code", code},
                              {"message", message},
                              {"errors", json::array({{{"message", message}, {"domain", "global"}, {"reason", reason}}})}}}});
}

Response TextReply(int status, const std::string& contentType, std::string body) {
    return server::TextReply(status, std::move(body), contentType);
}

json ParseObject(const std::string& body) {
    if (body.size() > kMaxIdentityBodyBytes) throw AuthError("Invalid JSON payload received. Payload is too large.");
    json::parser_callback_t limitDepth = [](int depth, json::parse_event_t, json&) {
        if (depth > kMaxIdentityBodyDepth) throw AuthError("Invalid JSON payload received. Nesting is too deep.");
        return true;
    };
    const json parsed = json::parse(body, limitDepth, false);
    if (!parsed.is_object()) throw AuthError("Invalid JSON payload received.");
    return parsed;
}

void CheckDisplayName(const std::string& name) {
    if (name.size() > kMaxDisplayNameBytes)
        throw AuthError("INVALID_DISPLAY_NAME : Display name must be at most " + std::to_string(kMaxDisplayNameBytes) +
                        " bytes long.");
}

std::string Str(const json& body, const char* key) {
    auto it = body.find(key);
    if (it == body.end() || it->is_null()) return {};
    if (!it->is_string()) throw AuthError(std::string("Invalid JSON payload received. Invalid value at '") + key + "'");
    return it->get<std::string>();
}

bool Flag(const json& body, const char* key) {
    auto it = body.find(key);
    if (it == body.end() || it->is_null()) return false;
    if (!it->is_boolean()) throw AuthError(std::string("Invalid JSON payload received. Invalid value at '") + key + "'");
    return it->get<bool>();
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool ValidEmail(const std::string& email) {
    if (email.size() < 3 || email.size() > 254) return false;
    const auto at = email.find('@');
    if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos) return false;
    for (unsigned char c : email)
        if (c <= ' ' || c == 0x7F) return false;
    const std::string domain = email.substr(at + 1);
    const auto dot = domain.find('.');
    return dot != std::string::npos && dot != 0 && domain.back() != '.' && domain.find("..") == std::string::npos;
}

void CheckNewPassword(const std::string& password) {
    if (password.empty()) throw AuthError("MISSING_PASSWORD");
    if (password.size() < kMinPasswordLength) throw AuthError(kWeakPassword);
}

bool IsSupportedProvider(const std::string& providerId) {
    return providerId == "google.com" || providerId == "facebook.com" || providerId == "apple.com";
}

std::string HtmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

// A file in the data folder; the folder is made, private, when missing.
std::string InDataDir(const Settings& s, const char* name) {
    if (std::filesystem::create_directories(s.dataDir)) ::chmod(s.dataDir.c_str(), 0700);
    return s.dataDir + "/" + name;
}

int HashThreads(const Settings& s) {
    if (s.hashThreads > 0) return s.hashThreads;
    return server::CoresAvailable();
}

}  // namespace

struct AuthService::Impl {
    Impl(const Settings& s, const server::Clock& c)
        : settings(s),
          clock(c),
          store(InDataDir(s, "auth.sqlite")),
          signer(InDataDir(s, "signing-key.pem")),
          outbox(InDataDir(s, "outbox.jsonl")),
          guesses(20, 2),
          pool(HashThreads(s)) {
        EnsureSodium();
    }

    Settings settings;
    const server::Clock& clock;
    AccountStore store;
    TokenSigner signer;
    JsonLinesFile outbox;
    FailureThrottle guesses;  // wrong passwords and unknown addresses, per client address

    // What token checks need of an account, kept in memory so a check takes no database lock.
    struct SessionState {
        bool exists = false;
        long long generation = 0;
        long long validSince = 0;
    };
    mutable std::shared_mutex sessionsMutex;
    mutable std::unordered_map<std::string, SessionState> sessions;  // by uid; filled on first use

    struct CachedToken {
        std::string uid;
        long long iat = 0, exp = 0;
        std::optional<long long> generation;
        std::shared_ptr<const json> claims;
        std::shared_ptr<const AuthClaims> shared;  // what a database request is handed
    };
    mutable std::shared_mutex tokensMutex;
    // By the token itself: a hash table's hash of it costs far less than a digest, and only tokens
    // this server signed, still unexpired, are kept.
    mutable std::unordered_map<std::string, std::shared_ptr<const CachedToken>> tokens;

    // Identity requests run here, one per core: a slow hash never holds a database request's thread.
    // Declared last, so it stops before what its jobs use.
    WorkerPool pool;

    long long NowMs() const { return clock.NowMs(); }
    long long NowSeconds() const { return clock.NowSeconds(); }

    std::string Issuer() const { return "citybus-cloud/" + settings.projectId; }
    std::string ExpiresIn() const { return std::to_string(settings.idTokenSeconds); }

    // ---- passwords ----

    // libargon2 rather than libsodium's argon2id: libsodium maps a fresh buffer for each hash and
    // unmaps it after, so hashes running at once queue on the process's memory map (about 70 a
    // second here however wide the pool); libargon2 allocates from the heap, which keeps the memory.
    // Both write and read the same standard hash strings.
    std::string HashPassword(const std::string& password) const {
        unsigned char salt[crypto_pwhash_SALTBYTES];
        randombytes_buf(salt, sizeof salt);
        const auto passes = static_cast<std::uint32_t>(settings.passwordHashPasses);
        const auto memoryKiB = static_cast<std::uint32_t>(settings.passwordHashMemoryKiB);
        std::string out(argon2_encodedlen(passes, memoryKiB, 1, sizeof salt, kPasswordHashBytes, Argon2_id), '\0');
        const int rc = argon2id_hash_encoded(passes, memoryKiB, 1, password.data(), password.size(), salt, sizeof salt,
                                             kPasswordHashBytes, out.data(), out.size());
        if (rc != ARGON2_OK) throw std::runtime_error(std::string("password hashing failed: ") + argon2_error_message(rc));
        out.resize(std::char_traits<char>::length(out.c_str()));
        return out;
    }

    // The stored hash names its own parameters; verification follows them.
    bool PasswordMatches(const std::string& hash, const std::string& password) const {
        if (hash.empty()) return false;
        return argon2id_verify(hash.c_str(), password.data(), password.size()) == ARGON2_OK;
    }

    // ---- sessions ----

    void Remember(const Account& a) const {
        std::unique_lock lock(sessionsMutex);
        sessions[a.uid] = {true, a.generation, a.validSince};
    }
    void Forget(const std::string& uid) const {
        std::unique_lock lock(sessionsMutex);
        sessions[uid] = {};  // kept as gone, so a racing lookup cannot bring it back
    }
    void Reload(const std::string& uid) const {
        auto a = store.FindByUid(uid);
        if (a) Remember(*a);
        else Forget(uid);
    }
    SessionState StateOf(const std::string& uid) const {
        {
            std::shared_lock lock(sessionsMutex);
            auto it = sessions.find(uid);
            if (it != sessions.end()) return it->second;
        }
        auto a = store.FindByUid(uid);
        std::unique_lock lock(sessionsMutex);
        // A change that landed meanwhile has written its own entry; it wins over this read.
        auto [it, fresh] = sessions.try_emplace(uid, SessionState{});
        if (fresh && a) it->second = {true, a->generation, a->validSince};
        return it->second;
    }

    // ---- tokens ----

    std::string MintIdToken(const Account& a, long long authTime, const std::string& signInProvider) const {
        const long long now = NowSeconds();
        json identities = json::object();
        for (const auto& p : a.providers) identities[p.providerId] = json::array({p.federatedId});
        if (!a.email.empty()) identities["email"] = json::array({a.email});
        json claims = {{"iss", Issuer()},
                       {"aud", settings.projectId},
                       {"auth_time", authTime},
                       {"user_id", a.uid},
                       {"sub", a.uid},
                       {"iat", now},
                       {"exp", now + settings.idTokenSeconds},
                       {"email_verified", a.emailVerified},
                       {kGenerationClaim, a.generation},
                       {"firebase", {{"identities", identities}, {"sign_in_provider", signInProvider}}}};
        if (!a.email.empty()) claims["email"] = a.email;
        if (!a.displayName.empty()) claims["name"] = a.displayName;
        return signer.Sign(claims);
    }

    struct Session {
        std::string idToken;
        std::string refreshToken;
    };

    // A password sign-in passes its attempt, which records the login with the session in one commit.
    Session StartSession(const Account& a, const std::string& signInProvider,
                         AccountStore::LoginAttempt* attempt = nullptr) {
        const long long now = NowSeconds();
        Session s{MintIdToken(a, now, signInProvider), RandomUrlToken(32)};
        const std::string digest = Sha256Hex(s.refreshToken);
        const RefreshGrant grant{a.uid, now, signInProvider};
        const bool stored = attempt ? attempt->Succeeded(NowMs(), digest, grant, a.generation)
                                    : store.AddRefreshToken(digest, grant, a.generation);
        if (!stored) throw AuthError(store.FindByUid(a.uid) ? "CREDENTIAL_TOO_OLD_LOGIN_AGAIN" : "USER_NOT_FOUND");
        return s;
    }

    // The claims of a well-signed, unexpired ID token of ours, before any account is looked at.
    std::optional<CachedToken> Decode(const std::string& idToken, std::string& fault) const {
        fault = "INVALID_ID_TOKEN";
        if (idToken.empty()) return std::nullopt;
        auto claims = signer.Verify(idToken);
        if (!claims) return std::nullopt;
        const auto& c = *claims;
        const auto text = [&](const char* key) {
            auto it = c.find(key);
            return it != c.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        const auto iat = c.find("iat");
        const auto exp = c.find("exp");
        if (text("iss") != Issuer() || text("aud") != settings.projectId) return std::nullopt;
        if (text("sub").empty() || text("sub") != text("user_id")) return std::nullopt;
        if (iat == c.end() || !iat->is_number_integer() || exp == c.end() || !exp->is_number_integer())
            return std::nullopt;
        CachedToken t{text("sub"), iat->get<long long>(), exp->get<long long>(), std::nullopt, nullptr, nullptr};
        if (auto gen = c.find(kGenerationClaim); gen != c.end()) {
            if (!gen->is_number_integer()) return std::nullopt;
            t.generation = gen->get<long long>();
        }
        if (t.iat > NowSeconds() + kClockSkewSeconds) return std::nullopt;
        t.claims = std::make_shared<const json>(std::move(*claims));
        return t;
    }

    // Sessions from before the last password or e-mail change are void.
    static bool Revoked(const CachedToken& t, long long generation, long long validSince) {
        if (t.generation) return *t.generation != generation;
        return t.iat < validSince;  // a token minted before sessions carried their generation
    }

    struct Verified {
        Account account;
        json claims;
    };

    // The account behind an ID token of ours, or the identity service's message for why not.
    std::optional<Verified> CheckIdToken(const std::string& idToken, std::string& fault) const {
        auto t = Decode(idToken, fault);
        if (!t) return std::nullopt;
        fault = "TOKEN_EXPIRED";
        if (t->exp <= NowSeconds()) return std::nullopt;
        auto account = store.FindByUid(t->uid);
        fault = "USER_NOT_FOUND";
        if (!account) return std::nullopt;
        fault = "TOKEN_EXPIRED";
        if (Revoked(*t, account->generation, account->validSince)) return std::nullopt;
        return Verified{std::move(*account), *t->claims};
    }

    // The database's check, on every request: a token seen before costs a hash-table lookup.
    std::shared_ptr<const AuthClaims> VerifyCached(const std::string& idToken) const {
        std::shared_ptr<const CachedToken> t;
        {
            std::shared_lock lock(tokensMutex);
            if (auto it = tokens.find(idToken); it != tokens.end()) t = it->second;
        }
        if (!t) {
            std::string fault;
            auto decoded = Decode(idToken, fault);
            if (!decoded) return nullptr;
            auto entry = std::make_shared<CachedToken>(std::move(*decoded));
            entry->shared = std::make_shared<const AuthClaims>(MakeAuthClaims(entry->uid, *entry->claims));
            t = entry;
            std::unique_lock lock(tokensMutex);
            if (tokens.size() >= kMaxCachedTokens) {
                const long long now = NowSeconds();
                std::erase_if(tokens, [now](const auto& e) { return e.second->exp <= now; });
                if (tokens.size() >= kMaxCachedTokens) tokens.clear();
            }
            tokens.emplace(idToken, t);
        }
        if (t->exp <= NowSeconds()) return nullptr;
        const SessionState state = StateOf(t->uid);
        if (!state.exists || Revoked(*t, state.generation, state.validSince)) return nullptr;
        return t->shared;
    }

    Account RequireAccount(const json& body) const {
        std::string fault;
        auto verified = CheckIdToken(Str(body, "idToken"), fault);
        if (!verified) throw AuthError(fault);
        return std::move(verified->account);
    }

    // ---- replies ----

    // The hosted replies leave out a text that is not set rather than sending it empty.
    static void SetIfAny(json& reply, const char* key, const std::string& value) {
        if (!value.empty()) reply[key] = value;
    }

    static json ProviderUserInfo(const Account& a) {
        json list = json::array();
        if (!a.passwordHash.empty()) {
            json entry = {{"providerId", "password"}, {"federatedId", a.email}, {"email", a.email}, {"rawId", a.email}};
            SetIfAny(entry, "displayName", a.displayName);
            list.push_back(std::move(entry));
        }
        for (const auto& p : a.providers) {
            json entry = {{"providerId", p.providerId}, {"federatedId", p.federatedId}, {"rawId", p.federatedId}};
            SetIfAny(entry, "email", p.email);
            SetIfAny(entry, "displayName", p.displayName);
            list.push_back(std::move(entry));
        }
        return list;
    }

    static json UserInfo(const Account& a) {
        json user = {{"localId", a.uid},
                     {"emailVerified", a.emailVerified},
                     {"providerUserInfo", ProviderUserInfo(a)},
                     {"passwordUpdatedAt", a.passwordUpdatedAtMs},
                     {"validSince", std::to_string(a.validSince)},
                     {"disabled", false},
                     {"lastLoginAt", std::to_string(a.lastLoginAtMs)},
                     {"createdAt", std::to_string(a.createdAtMs)}};
        SetIfAny(user, "email", a.email);
        SetIfAny(user, "displayName", a.displayName);
        return user;
    }

    // What accounts:update answers about the account.
    static json AccountReply(const Account& a) {
        json reply = {{"kind", "identitytoolkit#SetAccountInfoResponse"},
                      {"localId", a.uid},
                      {"providerUserInfo", ProviderUserInfo(a)},
                      {"emailVerified", a.emailVerified}};
        SetIfAny(reply, "email", a.email);
        SetIfAny(reply, "displayName", a.displayName);
        return reply;
    }

    // ---- mail codes ----

    // Never from the request: a Host header of the sender's choosing would send the code to them.
    std::string OobLinkBase() const {
        if (!settings.publicBaseUrl.empty()) return settings.publicBaseUrl;
        const bool v6 = settings.host.find(':') != std::string::npos;
        return "http://" + (v6 ? "[" + settings.host + "]" : settings.host) + ":" + std::to_string(settings.port);
    }

    static const char* LinkMode(const std::string& requestType) {
        if (requestType == kVerifyEmail) return "verifyEmail";
        if (requestType == kPasswordReset) return "resetPassword";
        if (requestType == kVerifyAndChangeEmail) return "verifyAndChangeEmail";
        if (requestType == kRecoverEmail) return "recoverEmail";
        return "signIn";
    }

    // A mail line of the outbox; the code itself is stored only as its digest.
    void Mail(const std::string& to, const std::string& requestType, const std::string& code, long long now,
              const std::string& newEmail = {}) {
        json line = {{"email", to},
                     {"requestType", requestType},
                     {"oobCode", code},
                     {"oobLink", OobLinkBase() + "/auth/action?mode=" + LinkMode(requestType) + "&oobCode=" + code},
                     {"time", IsoTime(now)}};
        SetIfAny(line, "newEmail", newEmail);
        outbox.Append(line);
    }

    // `to` receives the code; `address` is what the code is bound to (see OobGrant).
    void SendCode(const Account& a, const std::string& requestType, const std::string& to,
                  const std::string& address, const std::string& newEmail = {}) {
        const long long now = NowSeconds();
        const std::string code = RandomUrlToken(24);
        store.AddOobCode(Sha256Hex(code), {a.uid, address, requestType, now + kOobCodeSeconds}, now);
        Mail(to, requestType, code, now, newEmail);
    }
    void SendCode(const Account& a, const std::string& requestType) { SendCode(a, requestType, a.email, a.email); }

    // The old address hears of a change and may take it back.
    void SendChangeNotice(const Account& a, const std::string& oldEmail, const std::string& newEmail) {
        if (oldEmail.empty() || oldEmail == newEmail) return;
        SendCode(a, kRecoverEmail, oldEmail, oldEmail, newEmail);
    }

    // A live code of the given kind. One that verifies or resets is still addressed to its account's
    // current e-mail; one that moves the address needs no such check, as any change of the address
    // voids every code of the account.
    OobGrant CheckCode(const std::string& code, const std::string& requestType, bool spend) {
        if (code.empty()) throw AuthError("MISSING_OOB_CODE");
        const std::string digest = Sha256Hex(code);
        auto grant = store.FindOobCode(digest);
        if (!grant || grant->requestType != requestType) throw AuthError("INVALID_OOB_CODE");
        if (grant->expiresAt <= NowSeconds()) {
            store.TakeOobCode(digest);
            throw AuthError("EXPIRED_OOB_CODE");
        }
        const bool movesAddress = requestType == kVerifyAndChangeEmail || requestType == kRecoverEmail;
        auto account = store.FindByUid(grant->uid);
        if (!account || (!movesAddress && account->email != grant->email)) throw AuthError("INVALID_OOB_CODE");
        if (spend && !store.TakeOobCode(digest)) throw AuthError("INVALID_OOB_CODE");
        return *grant;
    }

    // A change confirmed from the new address, or the way back confirmed from the old one: the
    // address moves, is verified by the click, and every session of the account ends.
    struct Moved {
        Account account;
        std::string from;
    };
    Moved ApplyAddressCode(const std::string& code, const std::string& requestType) {
        const auto grant = CheckCode(code, requestType, true);
        auto before = store.FindByUid(grant.uid);
        if (!before) throw AuthError("USER_NOT_FOUND");
        if (before->email != grant.email) {
            const bool changed = store.SetEmail(grant.uid, grant.email, NowMs());
            Reload(grant.uid);
            if (!changed) throw AuthError("EMAIL_EXISTS");
        }
        store.SetEmailVerified(grant.uid, true);
        auto after = store.FindByUid(grant.uid);
        if (!after) throw AuthError("USER_NOT_FOUND");
        if (requestType == kVerifyAndChangeEmail) SendChangeNotice(*after, before->email, after->email);
        return {*after, before->email};
    }

    // The kind of a code accounts:update is handed; an unknown one is refused as a verification.
    std::string KindOfCode(const std::string& code) const {
        if (code.empty()) return kVerifyEmail;
        auto grant = store.FindOobCode(Sha256Hex(code));
        return grant ? grant->requestType : kVerifyEmail;
    }

    Account ApplyVerification(const std::string& code) {
        const auto grant = CheckCode(code, kVerifyEmail, true);
        store.SetEmailVerified(grant.uid, true);
        auto account = store.FindByUid(grant.uid);
        if (!account) throw AuthError("USER_NOT_FOUND");
        return *account;
    }

    std::string ApplyPasswordReset(const std::string& code, const std::string& newPassword) {
        CheckNewPassword(newPassword);
        CheckCode(code, kPasswordReset, false);
        const std::string hash = HashPassword(newPassword);
        const auto grant = CheckCode(code, kPasswordReset, true);
        store.SetPassword(grant.uid, hash, NowMs());
        Reload(grant.uid);
        return grant.email;
    }

    // ---- endpoints ----

    json SignUp(const json& body, const Request&) {
        const std::string email = Lower(Str(body, "email"));
        const std::string password = Str(body, "password");
        const std::string displayName = Str(body, "displayName");
        CheckDisplayName(displayName);
        if (email.empty()) throw AuthError("MISSING_EMAIL");
        if (!ValidEmail(email)) throw AuthError("INVALID_EMAIL");
        CheckNewPassword(password);
        if (store.FindByEmail(email)) throw AuthError("EMAIL_EXISTS");
        const long long nowMs = NowMs();
        Account a;
        a.uid = RandomUid();
        a.email = email;
        a.passwordHash = HashPassword(password);
        a.displayName = displayName;
        a.createdAtMs = a.lastLoginAtMs = a.passwordUpdatedAtMs = nowMs;
        a.validSince = nowMs / 1000;
        if (store.Insert(a) != AccountStore::InsertResult::Ok) throw AuthError("EMAIL_EXISTS");
        const Session s = StartSession(a, "password");
        json reply = {{"kind", "identitytoolkit#SignupNewUserResponse"},
                      {"idToken", s.idToken},
                      {"email", a.email},
                      {"refreshToken", s.refreshToken},
                      {"expiresIn", ExpiresIn()},
                      {"localId", a.uid}};
        if (!displayName.empty()) reply["displayName"] = displayName;
        return reply;
    }

    json SignInWithPassword(const json& body, const Request& req) {
        const std::string email = Lower(Str(body, "email"));
        const std::string password = Str(body, "password");
        if (email.empty() || !ValidEmail(email)) throw AuthError("INVALID_EMAIL");
        if (password.empty()) throw AuthError("MISSING_PASSWORD");
        if (!guesses.Allowed(req.remoteAddr)) throw AuthError(kTooManyAttempts);
        auto account = store.FindByEmail(email);
        if (!account) {
            guesses.Failed(req.remoteAddr);
            throw AuthError("EMAIL_NOT_FOUND");
        }
        auto attempt =
            store.ReserveLoginAttempt(account->uid, kFailedLoginsBeforeLock, NowSeconds(), NowSeconds() + kLockSeconds);
        if (attempt.Result() == AccountStore::Attempt::Locked) throw AuthError(kTooManyAttempts);
        if (!PasswordMatches(account->passwordHash, password)) {
            attempt.Failed();
            guesses.Failed(req.remoteAddr);
            throw AuthError("INVALID_PASSWORD");
        }
        const Session s = StartSession(*account, "password", &attempt);
        return {{"kind", "identitytoolkit#VerifyPasswordResponse"},
                {"localId", account->uid},
                {"email", account->email},
                {"displayName", account->displayName},
                {"idToken", s.idToken},
                {"registered", true},
                {"refreshToken", s.refreshToken},
                {"expiresIn", ExpiresIn()}};
    }

    json SignInWithIdp(const json& body, const Request&) {
        const auto post = ParseForm(Str(body, "postBody"));
        const auto field = [&](const char* key) {
            auto it = post.find(key);
            return it == post.end() ? std::string() : it->second;
        };
        const std::string providerId = field("providerId");
        if (providerId.empty()) throw AuthError("MISSING_PROVIDER_ID");
        if (!IsSupportedProvider(providerId)) throw AuthError("INVALID_PROVIDER_ID : Provider Id is not supported.");
        const bool byAccessToken = field("id_token").empty();
        const std::string token = byAccessToken ? field("access_token") : field("id_token");
        auto identity = VerifyProviderToken(settings.providerSecret, providerId, token, NowSeconds());
        if (!identity) throw AuthError("INVALID_IDP_RESPONSE");
        identity->email = Lower(identity->email);
        const std::string federatedId = "https://" + providerId + "/" + identity->sub;

        json reply = {{"kind", "identitytoolkit#VerifyAssertionResponse"},
                      {"federatedId", federatedId},
                      {"providerId", providerId},
                      {"email", identity->email},
                      {"emailVerified", identity->emailVerified},
                      {byAccessToken ? "oauthAccessToken" : "oauthIdToken", token},
                      {"rawUserInfo",
                       json{{"sub", identity->sub}, {"email", identity->email}, {"name", identity->name}}.dump()}};

        bool isNew = false;
        std::optional<Account> account;
        if (auto uid = store.FindUidByProvider(providerId, federatedId)) account = store.FindByUid(*uid);
        if (!account) {
            // One account per e-mail address: a provider never silently takes over an existing account.
            if (auto owner = store.FindByEmail(identity->email)) {
                json verified = json::array();
                for (const auto& p : ProviderUserInfo(*owner)) verified.push_back(p["providerId"]);
                reply["needConfirmation"] = true;
                reply["verifiedProvider"] = verified;
                return reply;
            }
            const long long nowMs = NowMs();
            Account a;
            a.uid = RandomUid();
            a.email = identity->email;
            a.displayName = identity->name;
            a.emailVerified = identity->emailVerified && !identity->email.empty();
            a.createdAtMs = a.lastLoginAtMs = nowMs;
            a.validSince = nowMs / 1000;
            a.providers.push_back({providerId, federatedId, identity->email, identity->name});
            switch (store.Insert(a)) {
                case AccountStore::InsertResult::Ok:
                    account = a;
                    isNew = true;
                    break;
                case AccountStore::InsertResult::EmailExists:
                    reply["needConfirmation"] = true;
                    return reply;
                case AccountStore::InsertResult::ProviderExists:  // a concurrent first sign-in made it
                    if (auto uid = store.FindUidByProvider(providerId, federatedId)) account = store.FindByUid(*uid);
                    if (!account) throw AuthError("INVALID_IDP_RESPONSE");
                    break;
            }
        }
        if (!isNew) store.RecordLogin(account->uid, NowMs());
        const Session s = StartSession(*account, providerId);
        const std::string& fullName = account->displayName;
        const auto space = fullName.find(' ');
        reply["localId"] = account->uid;
        reply["email"] = account->email;
        reply["emailVerified"] = account->emailVerified;
        SetIfAny(reply, "fullName", fullName);
        SetIfAny(reply, "displayName", fullName);
        SetIfAny(reply, "firstName", fullName.substr(0, space));
        SetIfAny(reply, "lastName", space == std::string::npos ? std::string() : fullName.substr(space + 1));
        reply["idToken"] = s.idToken;
        reply["refreshToken"] = s.refreshToken;
        reply["expiresIn"] = ExpiresIn();
        if (isNew) reply["isNewUser"] = true;
        return reply;
    }

    json Update(const json& body, const Request&) {
        if (body.contains("oobCode")) {
            const std::string code = Str(body, "oobCode");
            const std::string kind = KindOfCode(code);
            if (kind == kVerifyAndChangeEmail) {
                const Moved m = ApplyAddressCode(code, kind);
                json reply = AccountReply(m.account);
                reply["newEmail"] = m.account.email;
                return reply;
            }
            if (kind == kRecoverEmail) return AccountReply(ApplyAddressCode(code, kind).account);
            return AccountReply(ApplyVerification(code));
        }
        Account a = RequireAccount(body);
        const std::string newEmail = Lower(Str(body, "email"));
        const std::string newPassword = Str(body, "password");
        const bool renamed = body.contains("displayName");
        const std::string displayName = Str(body, "displayName");
        CheckDisplayName(displayName);
        const bool wantsTokens = Flag(body, "returnSecureToken");
        if (!newEmail.empty() && !ValidEmail(newEmail)) throw AuthError("INVALID_EMAIL");
        if (body.contains("password")) CheckNewPassword(newPassword);
        bool credentialsChanged = false;
        bool emailChanged = false;
        if (!newEmail.empty() && newEmail != a.email) {
            const bool changed = store.SetEmail(a.uid, newEmail, NowMs());
            Reload(a.uid);
            if (!changed) throw AuthError("EMAIL_EXISTS");
            credentialsChanged = emailChanged = true;
        }
        if (!newPassword.empty()) {
            store.SetPassword(a.uid, HashPassword(newPassword), NowMs());
            Reload(a.uid);
            credentialsChanged = true;
        }
        if (renamed) store.SetDisplayName(a.uid, displayName);
        auto updated = store.FindByUid(a.uid);
        if (!updated) throw AuthError("USER_NOT_FOUND");
        json reply = AccountReply(*updated);
        if (emailChanged) {
            reply["newEmail"] = updated->email;
            SendChangeNotice(*updated, a.email, updated->email);
        }
        // The old session died with the old credentials; the caller gets a new one.
        if (credentialsChanged && wantsTokens) {
            const Session s = StartSession(*updated, "password");
            reply["idToken"] = s.idToken;
            reply["refreshToken"] = s.refreshToken;
            reply["expiresIn"] = ExpiresIn();
        }
        return reply;
    }

    json SendOobCode(const json& body, const Request&) {
        const std::string requestType = Str(body, "requestType");
        if (requestType == kVerifyEmail) {
            const Account a = RequireAccount(body);
            if (a.email.empty()) throw AuthError("MISSING_EMAIL");
            SendCode(a, kVerifyEmail);
            return {{"kind", "identitytoolkit#GetOobConfirmationCodeResponse"}, {"email", a.email}};
        }
        if (requestType == kPasswordReset) {
            const std::string email = Lower(Str(body, "email"));
            if (email.empty()) throw AuthError("MISSING_EMAIL");
            if (!ValidEmail(email)) throw AuthError("INVALID_EMAIL");
            auto account = store.FindByEmail(email);
            if (!account) throw AuthError("EMAIL_NOT_FOUND");
            SendCode(*account, kPasswordReset);
            return {{"kind", "identitytoolkit#GetOobConfirmationCodeResponse"}, {"email", account->email}};
        }
        if (requestType == kVerifyAndChangeEmail) {
            const Account a = RequireAccount(body);
            const std::string newEmail = Lower(Str(body, "newEmail"));
            if (newEmail.empty()) throw AuthError("MISSING_NEW_EMAIL");
            if (!ValidEmail(newEmail)) throw AuthError("INVALID_NEW_EMAIL");
            if (auto owner = store.FindByEmail(newEmail); owner && owner->uid != a.uid) throw AuthError("EMAIL_EXISTS");
            SendCode(a, kVerifyAndChangeEmail, newEmail, newEmail);
            return {{"kind", "identitytoolkit#GetOobConfirmationCodeResponse"}, {"email", newEmail}};
        }
        if (requestType == kEmailSignIn) {
            // Sent whether or not an account has the address: signing in with the code creates one.
            const std::string email = Lower(Str(body, "email"));
            if (email.empty()) throw AuthError("MISSING_EMAIL");
            if (!ValidEmail(email)) throw AuthError("INVALID_EMAIL");
            const long long now = NowSeconds();
            const std::string code = RandomUrlToken(24);
            store.AddSignInCode(Sha256Hex(code), email, now + kOobCodeSeconds, now);
            Mail(email, kEmailSignIn, code, now);
            return {{"kind", "identitytoolkit#GetOobConfirmationCodeResponse"}, {"email", email}};
        }
        throw AuthError(requestType.empty() ? "MISSING_REQ_TYPE" : "INVALID_REQ_TYPE");
    }

    // The code of an e-mail sign-in mail, with the address it went to: the mailbox's owner signs in,
    // to a new account when no account has the address, and the address counts as verified.
    json SignInWithEmailLink(const json& body, const Request&) {
        const std::string email = Lower(Str(body, "email"));
        const std::string code = Str(body, "oobCode");
        if (email.empty()) throw AuthError("MISSING_EMAIL");
        if (!ValidEmail(email)) throw AuthError("INVALID_EMAIL");
        if (code.empty()) throw AuthError("MISSING_OOB_CODE");
        auto grant = store.TakeSignInCode(Sha256Hex(code), email);
        if (!grant) throw AuthError("INVALID_OOB_CODE");
        if (grant->email != email)
            throw AuthError("INVALID_EMAIL : The email provided does not match the sign-in email address.");
        if (grant->expiresAt <= NowSeconds()) throw AuthError("EXPIRED_OOB_CODE");

        bool isNew = false;
        auto account = store.FindByEmail(email);
        if (!account) {
            const long long nowMs = NowMs();
            Account a;
            a.uid = RandomUid();
            a.email = email;
            a.emailVerified = true;
            a.createdAtMs = a.lastLoginAtMs = nowMs;
            a.validSince = nowMs / 1000;
            if (store.Insert(a) == AccountStore::InsertResult::Ok) {
                account = a;
                isNew = true;
            } else {
                account = store.FindByEmail(email);  // a concurrent sign-up took the address
                if (!account) throw AuthError("INVALID_OOB_CODE");
            }
        }
        if (!isNew) {
            if (!account->emailVerified) {
                store.SetEmailVerified(account->uid, true);
                account->emailVerified = true;
            }
            store.RecordLogin(account->uid, NowMs());
        }
        const Session s = StartSession(*account, "password");
        return {{"kind", "identitytoolkit#EmailLinkSigninResponse"},
                {"localId", account->uid},
                {"email", account->email},
                {"idToken", s.idToken},
                {"refreshToken", s.refreshToken},
                {"expiresIn", ExpiresIn()},
                {"isNewUser", isNew}};
    }

    json ResetPassword(const json& body, const Request&) {
        const std::string code = Str(body, "oobCode");
        std::string email;
        if (body.contains("newPassword")) email = ApplyPasswordReset(code, Str(body, "newPassword"));
        else email = CheckCode(code, kPasswordReset, false).email;  // only checks the code, as the real one does
        return {{"kind", "identitytoolkit#ResetPasswordResponse"}, {"email", email}, {"requestType", kPasswordReset}};
    }

    json Lookup(const json& body, const Request&) {
        const Account a = RequireAccount(body);
        return {{"kind", "identitytoolkit#GetAccountInfoResponse"}, {"users", json::array({UserInfo(a)})}};
    }

    json Delete(const json& body, const Request&) {
        const Account a = RequireAccount(body);
        const bool deleted = store.Delete(a.uid);
        Forget(a.uid);
        if (!deleted) throw AuthError("USER_NOT_FOUND");
        return {{"kind", "identitytoolkit#DeleteAccountResponse"}};
    }

    json Refresh(const Request& req) {
        std::string grantType;
        std::string refreshToken;
        if (req.body.size() > kMaxIdentityBodyBytes) throw AuthError("Invalid JSON payload received. Payload is too large.");
        const bool isJson = req.Header("content-type").find("json") != std::string::npos ||
                            (!req.body.empty() && req.body.front() == '{');
        if (isJson) {
            const json body = ParseObject(req.body);
            grantType = Str(body, "grant_type");
            refreshToken = Str(body, "refresh_token");
        } else {
            const auto form = ParseForm(req.body);
            if (auto it = form.find("grant_type"); it != form.end()) grantType = it->second;
            if (auto it = form.find("refresh_token"); it != form.end()) refreshToken = it->second;
        }
        if (grantType.empty()) throw AuthError("MISSING_GRANT_TYPE");
        if (grantType != "refresh_token") throw AuthError("INVALID_GRANT_TYPE");
        if (refreshToken.empty()) throw AuthError("MISSING_REFRESH_TOKEN");
        // A refresh token lives until the account's sessions are revoked: a client that never heard
        // the reply still holds a good one.
        auto grant = store.FindRefreshToken(Sha256Hex(refreshToken));
        if (!grant) throw AuthError("INVALID_REFRESH_TOKEN");
        auto account = store.FindByUid(grant->uid);
        if (!account) throw AuthError("USER_NOT_FOUND");
        const std::string idToken = MintIdToken(*account, grant->authTime, grant->signInProvider);
        return {{"access_token", idToken},
                {"expires_in", ExpiresIn()},
                {"token_type", "Bearer"},
                {"refresh_token", refreshToken},
                {"id_token", idToken},
                {"user_id", account->uid},
                {"project_id", settings.projectId}};
    }

    // The landing page of the links in the outbox.
    Response Action(const Request& req) {
        std::map<std::string, std::string> form;
        if (req.method == "POST") form = ParseForm(req.body);
        for (const auto& [k, v] : req.query) form.emplace(k, v);
        const std::string mode = form["mode"];
        const std::string code = form["oobCode"];
        try {
            if (mode == "verifyEmail") {
                const Account a = ApplyVerification(code);
                return TextReply(200, "text/plain; charset=utf-8",
                                 "The e-mail address " + a.email + " has been verified. You can now sign in.\n");
            }
            if (mode == "verifyAndChangeEmail" || mode == "recoverEmail") {
                const Moved m = ApplyAddressCode(code, mode == "recoverEmail" ? kRecoverEmail : kVerifyAndChangeEmail);
                return TextReply(200, "text/plain; charset=utf-8",
                                 "The e-mail address of the account is now " + m.account.email +
                                     ". Sign in again with it.\n");
            }
            if (mode == "signIn")
                return TextReply(200, "text/plain; charset=utf-8",
                                 "This link signs you in from the game that asked for it.\n");
            if (mode == "resetPassword" && req.method == "GET") {
                const auto grant = CheckCode(code, kPasswordReset, false);
                return TextReply(200, "text/html; charset=utf-8",
                                 "<!doctype html><title>Reset password</title><form method=\"post\">"
                                 "<p>New password for " + HtmlEscape(grant.email) + ":</p>"
                                 "<input type=\"hidden\" name=\"mode\" value=\"resetPassword\">"
                                 "<input type=\"hidden\" name=\"oobCode\" value=\"" + HtmlEscape(code) + "\">"
                                 "<input type=\"password\" name=\"newPassword\" minlength=\"6\" required>"
                                 "<button>Save</button></form>\n");
            }
            if (mode == "resetPassword") {
                const std::string email = ApplyPasswordReset(code, form["newPassword"]);
                return TextReply(200, "text/plain; charset=utf-8",
                                 "The password of " + email + " has been changed. You can now sign in.\n");
            }
            return TextReply(400, "text/plain; charset=utf-8", "Unknown action.\n");
        } catch (const AuthError& e) {
            return TextReply(400, "text/plain; charset=utf-8", std::string(e.what()) + "\n");
        }
    }

    Response Outbox(const Request& req) const {
        if (!SecretEquals(req.Param("auth"), settings.adminCredential))
            return JsonReply(401, {{"error", "Permission denied"}});
        json entries = outbox.ReadAll();
        if (req.Has("email")) {
            const std::string email = Lower(req.Param("email"));
            json kept = json::array();
            for (auto& e : entries)
                if (e.contains("email") && e["email"] == email) kept.push_back(std::move(e));
            entries = std::move(kept);
        }
        return JsonReply(200, entries);
    }

    // Key check and error envelope shared by every identity endpoint.
    Response Guard(const Request& req, const std::function<json()>& run) const {
        if (!SecretEquals(req.Param("key"), settings.apiKey)) return ErrorReply(400, kBadKey, "badRequest");
        try {
            return JsonReply(200, run());
        } catch (const AuthError& e) {
            return ErrorReply(400, e.what());
        } catch (const json::exception&) {  // a field of the wrong type
            return ErrorReply(400, "Invalid JSON payload received.");
        } catch (const std::exception& e) {
            server::Log::Line(std::string("citybus-cloud: identity request failed: ") + e.what());
            return ErrorReply(500, "INTERNAL_ERROR", "backendError");
        }
    }
};

AuthService::AuthService(const Settings& settings, const server::Clock& clock)
    : impl_(std::make_unique<Impl>(settings, clock)) {}

AuthService::~AuthService() = default;

AuthService::SessionStatus AuthService::Session(const std::string& uid) const {
    const auto state = impl_->StateOf(uid);
    return {state.exists, state.generation, state.validSince};
}

void AuthService::Register(Router& router) {
    Impl* impl = impl_.get();
    using Op = json (Impl::*)(const json&, const Request&);
    static const std::map<std::string, Op> ops = {
        {"signUp", &Impl::SignUp},
        {"signInWithPassword", &Impl::SignInWithPassword},
        {"signInWithIdp", &Impl::SignInWithIdp},
        {"update", &Impl::Update},
        {"sendOobCode", &Impl::SendOobCode},
        {"resetPassword", &Impl::ResetPassword},
        {"lookup", &Impl::Lookup},
        {"delete", &Impl::Delete},
        {"signInWithEmailLink", &Impl::SignInWithEmailLink},
    };
    // Answered on the identity pool, in the order they came.
    const auto onPool = [impl](Handler handler) {
        return [impl, handler = std::move(handler)](Request req, Reply reply) {
            impl->pool.Post([handler, req = std::move(req), reply = std::move(reply)] {
                Response res;
                try {
                    res = handler(req);
                } catch (const std::exception& e) {
                    server::Log::Line(std::string("citybus-cloud: identity request failed: ") + e.what());
                    res = ErrorReply(500, "INTERNAL_ERROR", "backendError");
                }
                reply(std::move(res));
            });
        };
    };
    // Also under the hosts' names as path prefixes, as the hosted service's emulators answer, so
    // tools and client libraries made for it work here unchanged.
    const auto accounts = onPool([impl](const Request& req) {
        auto op = ops.find(req.matches.at(0));
        if (op == ops.end()) return ErrorReply(404, "NOT_FOUND", "notFound");
        return impl->Guard(req, [&] { return (impl->*(op->second))(ParseObject(req.body), req); });
    });
    router.AddAsync("POST", PathPattern::Word("/v1/accounts:"), accounts);
    router.AddAsync("POST", PathPattern::Word("/identitytoolkit.googleapis.com/v1/accounts:"), accounts);
    const auto token = onPool([impl](const Request& req) { return impl->Guard(req, [&] { return impl->Refresh(req); }); });
    router.AddAsync("POST", "/v1/token", token);
    router.AddAsync("POST", "/securetoken.googleapis.com/v1/token", token);
    router.Add("GET", "/admin/outbox", [impl](const Request& req) { return impl->Outbox(req); });
    // The signing keys as a JWK set, so other services (the room server) can check our ID tokens.
    router.Add("GET", "/v1/jwks", [impl](const Request&) {
        Response r;
        r.body = json{{"keys", json::array({impl->signer.PublicJwk()})}}.dump();
        r.headers.emplace_back("Cache-Control", "public, max-age=3600");
        return r;
    });
    RegisterLocalProvider(router, impl->settings);
    router.AddAsync("*", "/auth/action", onPool([impl](const Request& req) {
        if (req.method != "GET" && req.method != "POST") return TextReply(405, "text/plain; charset=utf-8", "");
        if (req.body.size() > kMaxIdentityBodyBytes) return TextReply(400, "text/plain; charset=utf-8", "Too large.\n");
        return impl->Action(req);
    }));
}

AuthClaims MakeAuthClaims(std::string uid, json token) {
    AuthClaims c;
    c.uid = std::move(uid);
    c.token = std::move(token);
    c.rulesAuth = json{{"uid", c.uid}, {"token", c.token}};
    if (c.token.is_object()) {
        auto firebase = c.token.find("firebase");
        if (firebase != c.token.end() && firebase->is_object() && firebase->contains("sign_in_provider"))
            c.rulesAuth["provider"] = (*firebase)["sign_in_provider"];
    }
    return c;
}

std::optional<AuthClaims> AuthService::VerifyIdToken(const std::string& idToken) const {
    auto shared = VerifyIdTokenShared(idToken);
    if (!shared) return std::nullopt;
    return *shared;
}

std::shared_ptr<const AuthClaims> AuthService::VerifyIdTokenShared(const std::string& idToken) const {
    try {
        return impl_->VerifyCached(idToken);
    } catch (const std::exception& e) {
        server::Log::Line(std::string("citybus-cloud: token check failed: ") + e.what());
        return nullptr;
    }
}

}  // namespace cloud
