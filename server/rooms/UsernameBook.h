#pragma once
// Whether a nickname is the account's own game username: the game database's username index
// ("usernames/<name>" holds the owner's uid, and its rules never let a name move to another
// account) is asked, so a player can neither take another's name nor make one up. Answers are
// kept at most refreshSeconds; the asking runs on a thread of its own, never on the room loop.
#include <memory>
#include <string>

namespace rooms {

struct UsernameSettings {
    std::string databaseUrl;  // the game database's root, may carry ?ns=; empty: off
    std::string credential;   // ?auth= that may read the index; never logged
    int refreshSeconds = 30;
};

class UsernameBook {
public:
    explicit UsernameBook(UsernameSettings settings);
    ~UsernameBook();
    UsernameBook(const UsernameBook&) = delete;
    UsernameBook& operator=(const UsernameBook&) = delete;

    bool Enabled() const;
    enum class Verdict { Owned, NotOwned, Pending };
    // Pending starts a question; ask again later.
    Verdict Check(const std::string& uid, const std::string& name);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rooms
