#pragma once
// Drops a player's multiplayer presence node ("mp/<uid>" in the game database) once the player's
// last connection to this process has been gone for a grace period, so an app that died without
// its quit step does not lock its account out of multiplayer. The grace covers a region switch,
// which reconnects at once. Deletes run on a thread of their own, never on the room loop.
#include <cstdint>
#include <memory>
#include <string>

namespace rooms {

struct PresenceSettings {
    std::string databaseUrl;  // the game database's root, e.g. http://127.0.0.1:9000; empty: off
    std::string credential;   // ?auth= with rights to delete any presence node; never logged
    int graceMs = 5000;
    // Where the accounts connected here are kept, so that after a crash the next start drops
    // their nodes (unless they come back within the grace); empty: not kept.
    std::string heldFile;
};

class PresenceKeeper {
public:
    explicit PresenceKeeper(PresenceSettings settings);
    ~PresenceKeeper();
    PresenceKeeper(const PresenceKeeper&) = delete;
    PresenceKeeper& operator=(const PresenceKeeper&) = delete;

    bool Enabled() const;
    void Connected(const std::string& uid);  // cancels a pending drop
    void Gone(const std::string& uid);       // the uid's last connection here ended

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rooms
