#pragma once
// Whether the account behind a verified ID token still holds that session: the identity service
// is asked (citybus-cloud's POST /admin/sessions) whether the account exists and which session
// generation its tokens carry, so a deleted account or a password changed since the token was
// issued is refused, and players already connected with such a token are told to go. Answers are
// kept at most refreshSeconds; every account with a live connection is asked again that often.
// The asking runs on a thread of its own, never on the room loop.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rooms {

struct SessionCheckSettings {
    std::string identityUrl;  // the identity service's root, e.g. http://127.0.0.1:9000; empty: off
    std::string credential;   // ?auth= of the sessions endpoint; never logged
    int refreshSeconds = 30;
};

class SessionChecker {
public:
    explicit SessionChecker(SessionCheckSettings settings);
    ~SessionChecker();
    SessionChecker(const SessionChecker&) = delete;
    SessionChecker& operator=(const SessionChecker&) = delete;

    bool Enabled() const;
    enum class Verdict { Valid, Revoked, Pending };
    // A token of uid issued at issuedAt (seconds) carrying generation; Pending starts a question.
    Verdict Check(const std::string& uid, std::int64_t issuedAt, std::optional<std::int64_t> generation);
    // Accounts with a live connection here are asked about again every refreshSeconds.
    void Watch(const std::string& uid);
    void Unwatch(const std::string& uid);
    // Watched accounts whose answer changed since the last call (their connections are checked again).
    std::vector<std::string> TakeChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rooms
