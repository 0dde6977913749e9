#include "server/rooms/RoomService.h"


#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "server/rooms/protocol/Regions.h"

#include "server/rooms/Logging.h"
#include "server/rooms/TextCheck.h"

namespace rooms {

using namespace wire;

namespace {

constexpr const char* kPasswordKey = "Password";
constexpr const char* kJoinPasswordKey = "JoinPassword";
constexpr const char* kKickedKey = "Kicked";

std::string WorldKey(const std::string& region, const std::string& version) { return region + "/" + version; }

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const Quat& q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

bool CleanText(const std::string& s, std::size_t maxBytes) {
    if (s.empty() || s.size() > maxBytes) return false;
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

struct Member {
    PeerId peer = 0;
    PlayerInfo info;
};

struct Room {
    std::string world, region, version;
    std::string name;
    int maxPlayers = 0;
    bool isOpen = true;
    bool isVisible = true;
    Props props;           // never holds the password
    std::string password;  // "" when the room has none
    std::vector<std::string> lobbyKeys;
    std::map<std::int32_t, Member> members;  // by actor number: the service's player order
    std::int32_t master = 0;
    std::int32_t nextActor = 1;
    std::uint64_t seq = 0;
    std::map<std::int32_t, SpawnInfo> objects;
    std::string scene;
    bool listingDirty = true;
};

struct Peer {
    PeerId id = 0;
    enum class State { New, Parked, Ready } state = State::New;
    std::int64_t connectedAt = 0;
    Hello hello;  // kept while parked
    std::string uid, nickname, region, version, world;
    std::int64_t issuedAt = 0;  // of the token it was admitted with
    std::optional<std::int64_t> generation;
    bool inLobby = false;
    Room* room = nullptr;
    std::int32_t actor = 0;
    double budget = 0;
    std::int64_t budgetAt = 0;
    std::int64_t lastRefusalLog = -1000000;
    std::uint64_t refusalsSinceLog = 0;
    bool closing = false;  // we ended it; its disconnect is no timeout
    bool counted = false;  // among the unwelcomed
    double overBudget = 0;  // messages dropped since the budget was last full
    std::int64_t lastTooFast = -1000000;
    bool background = false;
    bool creating = false;  // its room's name is being claimed
    bool redirected = false;
};

struct Lobby {
    std::set<PeerId> members;
    std::map<std::string, RoomListing> shown;  // what the members were last told
    LobbyStats stats;
    bool statsSent = false;
};

}  // namespace

struct RoomService::Impl {
    ServiceIdentity id;
    ServiceLimits lim;
    ServerTransport& net;
    TokenVerifier& tokens;
    RoomDirectory& dir;
    std::function<std::int64_t()> now;

    std::unordered_map<PeerId, Peer> peers;
    std::map<std::string, std::unique_ptr<Room>> rooms;  // world + "\n" + name
    std::map<std::string, std::unique_ptr<Room>> claiming;  // created, waiting for the directory's word on the name
    std::map<std::string, Lobby> lobbies;                // by world
    std::int64_t lastLobbyTick = 0;
    bool onlineDirty = true;
    PresenceKeeper* presence = nullptr;
    SessionChecker* sessions = nullptr;
    UsernameBook* usernames = nullptr;
    std::size_t unwelcomed = 0;
    std::int64_t lastStandingCheck = 0;
    struct Guesses {
        int wrong = 0;
        std::int64_t lockedUntil = 0;
    };
    std::unordered_map<std::string, Guesses> guesses;  // wrong room passwords by account

    Impl(ServiceIdentity i, ServiceLimits l, ServerTransport& t, TokenVerifier& v, RoomDirectory& d,
         std::function<std::int64_t()> n)
        : id(std::move(i)), lim(l), net(t), tokens(v), dir(d), now(std::move(n)) {}

    // ---- sending ----

    template <class M>
    void Send(PeerId p, const M& m) {
        net.Send(p, Encode(m), kReliableChannel);
    }
    void Fail(Peer& p, Type op, Error code, const std::string& detail = {}) {
        Failed f;
        f.op = static_cast<std::uint8_t>(op);
        f.code = static_cast<std::uint32_t>(code);
        f.message = detail.empty() ? ErrorName(code) : detail;
        Send(p.id, f);
        LogRefusal(p, op, code, f.message);
    }
    // Refusals are logged, but a flooding peer gets one line a second, not one per message.
    void LogRefusal(Peer& p, Type op, Error code, const std::string& detail) {
        const std::int64_t t = now();
        ++p.refusalsSinceLog;
        if (t - p.lastRefusalLog < 1000) return;
        Log("peer {} ({}): refused {} x{}: {} ({})", p.id, p.uid.empty() ? "no account" : p.uid,
                     static_cast<int>(op), p.refusalsSinceLog, ErrorName(code), detail);
        p.lastRefusalLog = t;
        p.refusalsSinceLog = 0;
    }
    std::vector<PeerId> RoomPeers(const Room& r, std::int32_t except = 0) const {
        std::vector<PeerId> out;
        out.reserve(r.members.size());
        for (const auto& [actor, m] : r.members)
            if (actor != except) out.push_back(m.peer);
        return out;
    }
    template <class M>
    void ToRoom(const Room& r, const M& m, std::int32_t except = 0) {
        auto to = RoomPeers(r, except);
        if (!to.empty()) net.SendMany(to, Encode(m), kReliableChannel);
    }

    // A list of any length goes out in pages a client can take; each page is a delta like any other.
    void SendList(const std::vector<PeerId>& to, const std::vector<RoomListing>& rows) {
        RoomList page;
        std::size_t bytes = 0;
        const auto flush = [&] {
            if (page.rooms.empty()) return;
            net.SendMany(to, Encode(page), kReliableChannel);
            page.rooms.clear();
            bytes = 0;
        };
        for (const auto& row : rows) {
            msgpack::sbuffer buf;
            msgpack::pack(buf, row);
            if (bytes + buf.size() > lim.listPageBytes) flush();
            page.rooms.push_back(row);
            bytes += buf.size();
        }
        flush();
    }

    // ---- listings ----

    RoomListing Listing(const Room& r) const {
        RoomListing l;
        l.name = r.name;
        l.players = static_cast<std::int32_t>(r.members.size());
        l.maxPlayers = r.maxPlayers;
        l.isOpen = r.isOpen;
        for (const auto& k : r.lobbyKeys) {
            if (k == kPasswordKey) continue;
            auto it = r.props.find(k);
            if (it != r.props.end()) l.props[k] = it->second;
        }
        return l;
    }
    DirectoryEntry Entry(const Room& r) const { return DirectoryEntry{Listing(r), id.process, id.host, id.port, r.isVisible}; }

    // ---- budgets and checks ----

    bool Spend(Peer& p) {
        const std::int64_t t = now();
        p.budget = std::min(lim.messageBurst, p.budget + (t - p.budgetAt) * lim.messagesPerSecond / 1000.0);
        p.budgetAt = t;
        if (p.budget >= lim.messageBurst) p.overBudget = 0;  // back in good standing
        if (p.budget < 1) return false;
        p.budget -= 1;
        return true;
    }
    bool InGoodStanding(const Peer& p) const { return p.overBudget == 0 && net.QueuedBytes(p.id) <= lim.backgroundQueueBytes; }
    void LeaveBackground(Peer& p) {
        if (!p.background) return;
        p.background = false;
        net.SetTimeout(p.id, lim.peerTimeoutMs);
    }
    // Past its budget a message is dropped with no reply of its own: one notice a second at most,
    // so a flood cannot make the server queue a reply per message. A sender that keeps at it goes.
    void OverBudget(Peer& p, Type op) {
        ++p.overBudget;
        LeaveBackground(p);
        if (p.overBudget > lim.overBudgetLimit) {
            Log("peer {} ({}): kept flooding; closed", p.id, p.uid.empty() ? "no account" : p.uid);
            Drop(p, Cause::ProtocolError);
            return;
        }
        const std::int64_t t = now();
        if (t - p.lastTooFast >= 1000) {
            p.lastTooFast = t;
            Fail(p, op, Error::TooFast, "too many messages; dropped until the rate falls");
        } else {
            LogRefusal(p, op, Error::TooFast, "dropped");
        }
    }
    // Ends a connection the server gives up on: out of its room and lobby at once.
    void Drop(Peer& p, Cause cause) {
        if (p.room) LeaveRoom(p, cause);
        LeaveLobby(p);
        Settled(p);
        if (cause == Cause::ProtocolError)
            net.Abort(p.id, cause);
        else
            net.Close(p.id, cause);
        p.closing = true;
    }
    // The lobby-listed part of a room's properties after changes: bounded, so a list row stays small.
    bool ListedFit(const std::vector<std::string>& keys, const Props& current, const Props& changes) const {
        std::size_t bytes = 0;
        for (const auto& k : keys) {
            if (k == kPasswordKey) continue;
            auto c = changes.find(k);
            if (c != changes.end()) {
                bytes += k.size() + c->second.size();
            } else if (auto it = current.find(k); it != current.end()) {
                bytes += k.size() + it->second.size();
            }
        }
        return bytes <= lim.maxListedBytes;
    }
    bool PropsFit(const Props& current, const Props& changes) const {
        std::size_t keys = current.size();
        for (const auto& [k, v] : changes) {
            if (k.empty() || k.size() > lim.maxKeyBytes || v.size() > lim.maxValueBytes) return false;
            if (!current.count(k)) ++keys;
        }
        return keys <= lim.maxProps;
    }

    // ---- connection ----

    void Connect(PeerId pid) {
        Peer p;
        p.id = pid;
        p.connectedAt = now();
        p.budget = lim.messageBurst;
        p.budgetAt = p.connectedAt;
        // Too many waiting for their hello: the one that has been silent longest makes room, so a
        // flood of silent connections cannot keep out a player who says hello at once.
        if (unwelcomed >= lim.maxUnwelcomedPeers) {
            Peer* oldest = nullptr;
            for (auto& [id, other] : peers)
                if (other.counted && other.state == Peer::State::New && (!oldest || other.connectedAt < oldest->connectedAt))
                    oldest = &other;
            if (oldest) Refuse(*oldest, Error::ServerFull, "too many connections waiting for their hello");
        }
        const bool full = unwelcomed >= lim.maxUnwelcomedPeers;
        auto& added = peers.emplace(pid, std::move(p)).first->second;
        ++unwelcomed;
        added.counted = true;
        net.SetTimeout(pid, lim.peerTimeoutMs);
        if (full) Refuse(added, Error::ServerFull, "too many connections waiting for their hello; try again");
    }
    // The peer no longer waits for its hello: welcomed, or on its way out.
    void Settled(Peer& p) {
        if (!p.counted) return;
        p.counted = false;
        --unwelcomed;
    }

    void Refuse(Peer& p, Error code, const std::string& detail = {}) {
        Failed f{static_cast<std::uint8_t>(Type::Hello), static_cast<std::uint32_t>(code),
                 detail.empty() ? ErrorName(code) : detail};
        Send(p.id, f);
        Log("peer {}: hello refused: {}", p.id, f.message);
        Settled(p);
        net.Close(p.id, Cause::Refused);
        p.closing = true;
        p.state = Peer::State::New;
        p.connectedAt = -1;  // no longer waited for
    }

    bool ServesRegion(const std::string& region) const {
        if (!IsRegionCode(region)) return false;
        return id.regions.empty() || std::find(id.regions.begin(), id.regions.end(), region) != id.regions.end();
    }

    void HandleHello(Peer& p, const Hello& h) {
        if (p.state != Peer::State::New || p.connectedAt < 0) return Fail(p, Type::Hello, Error::BadRequest, "hello twice");
        if (h.appVersion.empty() || h.appVersion.size() > lim.maxNameBytes) return Refuse(p, Error::VersionMissing);
        if (!ServesRegion(h.region)) return Refuse(p, Error::RegionUnknown);
        if (!CleanText(h.nickname, lim.maxNameBytes) || !IsShowableName(h.nickname)) return Refuse(p, Error::BadName);
        p.hello = h;
        CheckHello(p);
    }

    int ConnectionsOf(const std::string& uid) const {
        int n = 0;
        for (const auto& [id, other] : peers) n += other.state == Peer::State::Ready && !other.closing && other.uid == uid;
        return n;
    }
    int RoomsOf(const std::string& uid) const {
        int n = 0;
        for (const auto& [id, other] : peers) n += other.room && !other.closing && other.uid == uid;
        return n;
    }

    void CheckHello(Peer& p) {
        const TokenCheck c = tokens.Check(p.hello.idToken);
        switch (c.status) {
            case TokenCheck::Status::Pending: p.state = Peer::State::Parked; return;
            case TokenCheck::Status::Invalid: return Refuse(p, Error::TokenInvalid);
            case TokenCheck::Status::Expired: return Refuse(p, Error::TokenExpired);
            case TokenCheck::Status::Ok: break;
        }
        if (usernames) {
            switch (usernames->Check(c.uid, p.hello.nickname)) {
                case UsernameBook::Verdict::Pending: p.state = Peer::State::Parked; return;
                case UsernameBook::Verdict::NotOwned:
                    return Refuse(p, Error::BadName, "the nickname is not this account's username");
                case UsernameBook::Verdict::Owned: break;
            }
        }
        if (sessions) {
            switch (sessions->Check(c.uid, c.issuedAt, c.generation)) {
                case SessionChecker::Verdict::Pending: p.state = Peer::State::Parked; return;
                case SessionChecker::Verdict::Revoked: return Refuse(p, Error::TokenInvalid, "the account's session has ended");
                case SessionChecker::Verdict::Valid: break;
            }
            sessions->Watch(c.uid);
        }
        if (ConnectionsOf(c.uid) >= lim.maxConnectionsPerAccount) {
            if (sessions) sessions->Unwatch(c.uid);
            return Refuse(p, Error::ServerFull, "too many connections of this account");
        }
        // Without the username index to ask, the account's own name, when its token carries one,
        // wins over what the client says.
        std::string nickname = p.hello.nickname;
        if (!usernames && !c.name.empty() && CleanText(c.name, lim.maxNameBytes) && IsShowableName(c.name)) nickname = c.name;
        p.issuedAt = c.issuedAt;
        p.generation = c.generation;
        p.state = Peer::State::Ready;
        Settled(p);
        p.uid = c.uid;
        p.nickname = nickname;
        p.region = p.hello.region;
        p.version = p.hello.appVersion;
        p.world = WorldKey(p.region, p.version);
        p.hello.idToken.clear();
        onlineDirty = true;
        if (presence) presence->Connected(p.uid);
        Send(p.id, Welcome{p.region, p.version, p.uid, p.nickname});
        Log("peer {}: {} ({}) connected to {}", p.id, p.uid, p.nickname, p.world);
    }

    void Disconnect(PeerId pid, bool timedOut) {
        auto it = peers.find(pid);
        if (it == peers.end()) return;
        Peer& p = it->second;
        Settled(p);
        if (p.room) LeaveRoom(p, timedOut ? Cause::Timeout : Cause::ClientLeft);
        LeaveLobby(p);
        if (p.state == Peer::State::Ready) {
            onlineDirty = true;
            if (sessions) sessions->Unwatch(p.uid);
            Log("peer {}: {} {}", pid, p.uid, p.closing ? "closed" : timedOut ? "timed out" : "disconnected");
            const std::string uid = p.uid;
            const bool moved = p.redirected;
            peers.erase(it);
            bool elsewhere = moved;
            for (const auto& [id, other] : peers) elsewhere = elsewhere || (other.state == Peer::State::Ready && other.uid == uid);
            if (presence && !elsewhere) presence->Gone(uid);
            return;
        }
        peers.erase(it);
    }

    // ---- lobby ----

    void JoinLobby(Peer& p) {
        if (p.room) return Fail(p, Type::JoinLobby, Error::AlreadyInRoom);
        if (p.inLobby) {
            Send(p.id, LobbyJoined{true});
            return;
        }
        Lobby& lobby = lobbies[p.world];
        try {
            RefreshLobby(p.world, lobby);  // the others hear what changed before the newcomer gets the whole list
        } catch (const DirectoryError& e) {
            return Fail(p, Type::JoinLobby, Error::ServiceUnavailable, e.what());
        }
        lobby.members.insert(p.id);
        p.inLobby = true;
        Send(p.id, LobbyJoined{true});
        std::vector<RoomListing> all;
        all.reserve(lobby.shown.size());
        for (const auto& [name, l] : lobby.shown) all.push_back(l);
        SendList({p.id}, all);
        Send(p.id, lobby.stats);
    }

    void LeaveLobby(Peer& p) {
        if (!p.inLobby) return;
        auto it = lobbies.find(p.world);
        if (it != lobbies.end()) {
            it->second.members.erase(p.id);
            if (it->second.members.empty()) lobbies.erase(it);
        }
        p.inLobby = false;
    }

    static bool SameListing(const RoomListing& a, const RoomListing& b) {
        return a.players == b.players && a.maxPlayers == b.maxPlayers && a.isOpen == b.isOpen && a.props == b.props;
    }

    void RefreshLobby(const std::string& world, Lobby& lobby) {
        FlushListings();
        std::map<std::string, RoomListing> current;
        LobbyStats stats;
        for (auto& e : dir.List(world)) {
            if (!e.visible) continue;
            stats.playersInRooms += e.listing.players;
            ++stats.rooms;
            current.emplace(e.listing.name, std::move(e.listing));
        }
        stats.playersOnline = dir.Online(world);
        RoomList delta;
        for (const auto& [name, l] : current) {
            auto old = lobby.shown.find(name);
            if (old == lobby.shown.end() || !SameListing(old->second, l)) delta.rooms.push_back(l);
        }
        for (const auto& [name, l] : lobby.shown) {
            if (current.count(name)) continue;
            RoomListing gone = l;
            gone.removed = true;
            gone.props.clear();
            delta.rooms.push_back(std::move(gone));
        }
        lobby.shown = std::move(current);
        std::vector<PeerId> to(lobby.members.begin(), lobby.members.end());
        if (!delta.rooms.empty() && !to.empty()) SendList(to, delta.rooms);
        const bool statsChanged = !lobby.statsSent || stats.playersOnline != lobby.stats.playersOnline ||
                                  stats.playersInRooms != lobby.stats.playersInRooms || stats.rooms != lobby.stats.rooms;
        lobby.stats = stats;
        if (statsChanged && !to.empty()) {
            net.SendMany(to, Encode(stats), kReliableChannel);
            lobby.statsSent = true;
        }
    }

    // ---- rooms ----

    static std::string RoomKey(const std::string& world, const std::string& name) { return world + "\n" + name; }

    void PublishListing(Room& r) { r.listingDirty = true; }

    void FlushListings() {
        for (auto& [key, r] : rooms) {
            if (!r->listingDirty) continue;
            try {
                dir.Update(r->world, Entry(*r));
                r->listingDirty = false;
            } catch (const DirectoryError& e) {
                Log("directory: cannot update room {}: {}", r->name, e.what());
                return;
            }
        }
    }

    void CreateRoom(Peer& p, const CreateRoom& c) {
        if (p.room || p.creating) return Fail(p, Type::CreateRoom, Error::AlreadyInRoom);
        if (RoomsOf(p.uid) >= lim.maxRoomsPerAccount)
            return Fail(p, Type::CreateRoom, Error::TooFast, "this account is in too many rooms");
        if (!CleanText(c.name, lim.maxNameBytes)) return Fail(p, Type::CreateRoom, Error::BadName);
        if (c.maxPlayers < lim.minPlayers || c.maxPlayers > lim.maxPlayers)
            return Fail(p, Type::CreateRoom, Error::BadMaxPlayers);
        if (!PropsFit({}, c.props) || !PropsFit({}, c.playerProps) || c.lobbyKeys.size() > lim.maxProps ||
            !ListedFit(c.lobbyKeys, {}, c.props))
            return Fail(p, Type::CreateRoom, Error::TooLarge, "lobby-listed properties over " + std::to_string(lim.maxListedBytes) + " bytes, or too many properties");
        const std::string key = RoomKey(p.world, c.name);
        if (rooms.count(key) || claiming.count(key)) return Fail(p, Type::CreateRoom, Error::RoomExists);

        auto room = std::make_unique<Room>();
        Room& r = *room;
        r.world = p.world;
        r.region = p.region;
        r.version = p.version;
        r.name = c.name;
        r.maxPlayers = c.maxPlayers;
        r.isOpen = c.isOpen;
        r.isVisible = c.isVisible;
        r.props = c.props;
        if (auto pw = r.props.find(kPasswordKey); pw != r.props.end()) {
            r.password = pw->second;
            r.props.erase(pw);
        }
        r.lobbyKeys = c.lobbyKeys;
        // Invisible rooms still take their name, so names stay unique across processes. A shared
        // directory answers later: the creator waits, and the loop goes on meanwhile.
        const DirectoryEntry entry = Entry(r);
        claiming.emplace(key, std::move(room));
        p.creating = true;
        const PeerId pid = p.id;
        dir.Claim(p.world, entry,
                  [this, pid, key, playerProps = c.playerProps](RoomDirectory::ClaimResult result, const std::string& why) {
                      auto node = claiming.extract(key);
                      if (node.empty()) return;
                      std::unique_ptr<Room> made = std::move(node.mapped());
                      auto it = peers.find(pid);
                      Peer* creator = it != peers.end() && !it->second.closing ? &it->second : nullptr;
                      if (creator) creator->creating = false;
                      if (result != RoomDirectory::ClaimResult::Claimed) {
                          if (creator)
                              Fail(*creator, Type::CreateRoom,
                                   result == RoomDirectory::ClaimResult::Exists ? Error::RoomExists : Error::ServiceUnavailable, why);
                          return;
                      }
                      if (!creator || creator->room) {  // gone meanwhile: the name goes back
                          try {
                              dir.Remove(made->world, made->name);
                          } catch (const DirectoryError&) {
                          }
                          return;
                      }
                      Room& r = *made;
                      rooms.emplace(key, std::move(made));
                      Log("room {} created in {} by {} (max {})", r.name, r.world, creator->uid, r.maxPlayers);
                      Enter(*creator, r, playerProps, true);
                  });
    }

    void JoinRoom(Peer& p, const JoinRoom& j) {
        if (p.room || p.creating) return Fail(p, Type::JoinRoom, Error::AlreadyInRoom);
        if (RoomsOf(p.uid) >= lim.maxRoomsPerAccount)
            return Fail(p, Type::JoinRoom, Error::TooFast, "this account is in too many rooms");
        if (!CleanText(j.name, lim.maxNameBytes)) return Fail(p, Type::JoinRoom, Error::BadName);
        if (!PropsFit({}, j.playerProps)) return Fail(p, Type::JoinRoom, Error::TooLarge);
        auto it = rooms.find(RoomKey(p.world, j.name));
        if (it == rooms.end()) {
            std::optional<DirectoryEntry> found;
            try {
                found = dir.Find(p.world, j.name);
            } catch (const DirectoryError& e) {
                return Fail(p, Type::JoinRoom, Error::ServiceUnavailable, e.what());
            }
            if (!found || found->process == id.process) return Fail(p, Type::JoinRoom, Error::RoomMissing);
            if (!found->listing.isOpen) return Fail(p, Type::JoinRoom, Error::RoomClosed);
            if (found->listing.players >= found->listing.maxPlayers) return Fail(p, Type::JoinRoom, Error::RoomFull);
            Send(p.id, Redirect{found->host, found->port, j.name});
            Log("peer {}: room {} is on {}, redirected", p.id, j.name, found->process);
            net.Close(p.id, Cause::Redirected);
            p.closing = true;
            p.redirected = true;
            return;
        }
        Room& r = *it->second;
        if (!r.isOpen) return Fail(p, Type::JoinRoom, Error::RoomClosed);
        if (static_cast<int>(r.members.size()) >= r.maxPlayers) return Fail(p, Type::JoinRoom, Error::RoomFull);
        if (!r.password.empty()) {
            // Guesses are counted per account, so reconnecting does not start them afresh.
            Guesses& g = guesses[p.uid];
            const std::int64_t t = now();
            if (g.lockedUntil > t)
                return Fail(p, Type::JoinRoom, Error::TooFast,
                            "too many wrong passwords; try again in " + std::to_string((g.lockedUntil - t + 999) / 1000) + " s");
            auto typed = j.playerProps.find(kJoinPasswordKey);
            if (typed == j.playerProps.end() || typed->second != r.password) {
                if (++g.wrong >= lim.passwordGuesses) {
                    g.wrong = 0;
                    g.lockedUntil = t + lim.passwordLockMs;
                }
                return Fail(p, Type::JoinRoom, Error::WrongPassword);
            }
            guesses.erase(p.uid);
        }
        Enter(p, r, j.playerProps, false);
    }

    void Enter(Peer& p, Room& r, Props playerProps, bool created) {
        LeaveLobby(p);
        const bool admitted = !r.password.empty();
        // The typed password goes no further than this check.
        if (auto jp = playerProps.find(kJoinPasswordKey); jp != playerProps.end()) jp->second.clear();
        Member m;
        m.peer = p.id;
        m.info.actor = r.nextActor++;
        m.info.nickname = p.nickname;
        m.info.uid = p.uid;
        m.info.props = std::move(playerProps);
        const std::int32_t actor = m.info.actor;
        r.members.emplace(actor, m);
        if (created || r.master == 0) r.master = actor;
        p.room = &r;
        p.actor = actor;

        Joined j;
        j.name = r.name;
        j.maxPlayers = r.maxPlayers;
        j.isOpen = r.isOpen;
        j.isVisible = r.isVisible;
        j.created = created;
        j.props = r.props;
        j.lobbyKeys = r.lobbyKeys;
        for (const auto& [a, mem] : r.members) j.players.push_back(mem.info);
        j.master = r.master;
        j.you = actor;
        j.viewBase = actor * kViewsPerPlayer;
        for (const auto& [vid, o] : r.objects) j.objects.push_back(o);
        j.sceneName = r.scene;
        j.seq = r.seq;
        Send(p.id, j);
        if (admitted) {
            PlayerProps admission;
            admission.seq = ++r.seq;
            admission.actor = actor;
            admission.props[kJoinPasswordKey] = "";
            Send(p.id, admission);
        }
        PlayerEntered pe{++r.seq, m.info};
        ToRoom(r, pe, actor);
        PublishListing(r);
    }

    void LeaveRoom(Peer& p, Cause cause) {
        Room* rp = p.room;
        if (!rp) return;
        Room& r = *rp;
        const std::int32_t actor = p.actor;
        r.members.erase(actor);
        p.room = nullptr;
        p.actor = 0;
        if (r.members.empty()) {
            Log("room {} in {} closed: empty", r.name, r.world);
            try {
                dir.Remove(r.world, r.name);
            } catch (const DirectoryError& e) {
                Log("directory: cannot remove room {}: {}", r.name, e.what());
            }
            rooms.erase(RoomKey(r.world, r.name));
            return;
        }
        // The leaver's objects go first, so nobody sees them ownerless.
        for (auto it = r.objects.begin(); it != r.objects.end();) {
            if (it->second.owner == actor) {
                ToRoom(r, Despawned{++r.seq, it->first});
                it = r.objects.erase(it);
            } else {
                ++it;
            }
        }
        if (r.master == actor) {
            r.master = r.members.begin()->first;  // the lowest actor number left
            ToRoom(r, MasterChanged{++r.seq, r.master});
        }
        ToRoom(r, PlayerLeft{++r.seq, actor, static_cast<std::uint32_t>(cause)});
        PublishListing(r);
    }

    Member* MemberOf(Peer& p) {
        if (!p.room) return nullptr;
        auto it = p.room->members.find(p.actor);
        return it == p.room->members.end() ? nullptr : &it->second;
    }

    void SetRoomProps(Peer& p, const SetRoomProps& s) {
        if (!p.room) return Fail(p, Type::SetRoomProps, Error::NotInRoom);
        Room& r = *p.room;
        if (r.master != p.actor) return Fail(p, Type::SetRoomProps, Error::NotMaster);
        if (!PropsFit(r.props, s.props) || !ListedFit(r.lobbyKeys, r.props, s.props))
            return Fail(p, Type::SetRoomProps, Error::TooLarge);
        RoomProps out{0, p.actor, {}};
        for (const auto& [k, v] : s.props) {
            if (k == kPasswordKey) {
                r.password = v;
                continue;
            }
            r.props[k] = v;
            out.props[k] = v;
        }
        if (out.props.empty()) return;
        out.seq = ++r.seq;
        ToRoom(r, out);
        PublishListing(r);
    }

    void SetPlayerProps(Peer& p, const SetPlayerProps& s) {
        Member* m = MemberOf(p);
        if (!m) return Fail(p, Type::SetPlayerProps, Error::NotInRoom);
        if (!PropsFit(m->info.props, s.props)) return Fail(p, Type::SetPlayerProps, Error::TooLarge);
        if (s.props.empty()) return;
        for (const auto& [k, v] : s.props) m->info.props[k] = v;
        Room& r = *p.room;
        ToRoom(r, PlayerProps{++r.seq, p.actor, p.actor, s.props});
    }

    void Close(Peer& p) {
        if (!p.room) return Fail(p, Type::CloseRoom, Error::NotInRoom);
        Room& r = *p.room;
        if (r.master != p.actor) return Fail(p, Type::CloseRoom, Error::NotMaster);
        if (!r.isOpen) return;
        r.isOpen = false;
        ToRoom(r, RoomClosed{++r.seq});
        PublishListing(r);
    }

    bool ViewInRoom(const Room& r, std::int32_t viewId) const {
        return (viewId > 0 && viewId < kSceneViewLimit) || r.objects.count(viewId);
    }

    void HandleCall(Peer& p, Call& c) {
        if (!p.room) return Fail(p, Type::Call, Error::NotInRoom);
        Room& r = *p.room;
        if (c.method.empty() || c.method.size() > lim.maxNameBytes || c.args.size() > lim.maxCallArgs ||
            c.target > static_cast<std::uint8_t>(Target::Others))
            return Fail(p, Type::Call, Error::BadRequest);
        if (!ViewInRoom(r, c.viewId)) return Fail(p, Type::Call, Error::UnknownView);
        // Both targets go to the others only: the sender ran its own handler before sending.
        CallDelivered d{r.seq + 1, p.actor, p.nickname, c.viewId, std::move(c.method), std::move(c.args)};
        const std::string bytes = Encode(d);
        // A message no client can take is not sent at all, and its sender hears so.
        if (bytes.size() > lim.clientMessageBytes)
            return Fail(p, Type::Call, Error::TooLarge,
                        "not delivered: " + std::to_string(bytes.size()) + " bytes; clients take at most " +
                            std::to_string(lim.clientMessageBytes));
        ++r.seq;
        auto to = RoomPeers(r, p.actor);
        if (!to.empty()) net.SendMany(to, bytes, kReliableChannel);
    }

    void HandleSpawn(Peer& p, const Spawn& s) {
        if (!p.room) return Fail(p, Type::Spawn, Error::NotInRoom);
        Room& r = *p.room;
        const std::int32_t base = p.actor * kViewsPerPlayer;
        if (s.viewId < base || s.viewId >= base + kViewsPerPlayer || r.objects.count(s.viewId))
            return Fail(p, Type::Spawn, Error::UnknownView);
        if (!CleanText(s.templateName, lim.maxNameBytes)) return Fail(p, Type::Spawn, Error::BadName);
        if (!Finite(s.position) || !Finite(s.rotation)) return Fail(p, Type::Spawn, Error::BadRequest, "not a finite pose");
        std::size_t mine = 0;
        for (const auto& [vid, o] : r.objects) mine += o.owner == p.actor;
        if (mine >= lim.maxObjectsPerPlayer) return Fail(p, Type::Spawn, Error::TooLarge);
        SpawnInfo info{s.viewId, s.templateName, p.actor, s.position, s.rotation};
        r.objects.emplace(s.viewId, info);
        ToRoom(r, Spawned{++r.seq, info}, p.actor);
    }

    void HandleDespawn(Peer& p, const Despawn& d) {
        if (!p.room) return Fail(p, Type::Despawn, Error::NotInRoom);
        Room& r = *p.room;
        auto it = r.objects.find(d.viewId);
        if (it == r.objects.end()) return Fail(p, Type::Despawn, Error::UnknownView);
        if (it->second.owner != p.actor) return Fail(p, Type::Despawn, Error::NotOwner);
        r.objects.erase(it);
        ToRoom(r, Despawned{++r.seq, d.viewId}, p.actor);
    }

    void HandlePose(Peer& p, const Pose& pose) {
        if (!p.room) return;
        Room& r = *p.room;
        auto it = r.objects.find(pose.viewId);
        if (it == r.objects.end() || it->second.owner != p.actor) return LogRefusal(p, Type::Pose, Error::NotOwner, "pose");
        // Poses are unreliable and unanswered: a bad one is dropped, never relayed.
        if (!Finite(pose.position) || !Finite(pose.rotation) || !Finite(pose.velocity))
            return LogRefusal(p, Type::Pose, Error::BadRequest, "not a finite pose");
        auto to = RoomPeers(r, p.actor);
        if (to.empty()) return;
        net.SendMany(to, Encode(PoseDelivered{pose.viewId, p.actor, pose.position, pose.rotation, pose.velocity}),
                     kPoseChannel);
    }

    void HandleLoadScene(Peer& p, const LoadScene& l) {
        if (!p.room) return Fail(p, Type::LoadScene, Error::NotInRoom);
        Room& r = *p.room;
        if (r.master != p.actor) return Fail(p, Type::LoadScene, Error::NotMaster);
        if (!CleanText(l.sceneName, 256)) return Fail(p, Type::LoadScene, Error::BadName);
        r.scene = l.sceneName;
        ToRoom(r, SceneLoad{++r.seq, l.sceneName}, p.actor);
    }

    void HandleKick(Peer& p, const Kick& k) {
        if (!p.room) return Fail(p, Type::Kick, Error::NotInRoom);
        Room& r = *p.room;
        if (r.master != p.actor) return Fail(p, Type::Kick, Error::NotMaster);
        auto target = r.members.find(k.actor);
        if (target == r.members.end() || k.actor == p.actor) return Fail(p, Type::Kick, Error::BadRequest, "no such player");
        target->second.info.props[kKickedKey] = "true";
        ToRoom(r, PlayerProps{++r.seq, p.actor, k.actor, {{kKickedKey, "true"}}});
        const PeerId victim = target->second.peer;
        Log("room {}: {} kicked actor {}", r.name, p.uid, k.actor);
        net.Close(victim, Cause::Kicked);
        auto vp = peers.find(victim);
        if (vp != peers.end()) {
            vp->second.closing = true;
            LeaveRoom(vp->second, Cause::Kicked);
        }
    }

    // ---- dispatch ----

    template <class M, class F>
    void With(Peer& p, const Packet& pk, F&& f) {
        auto m = pk.As<M>();
        if (!m) return Fail(p, pk.type(), Error::BadRequest, "malformed message");
        f(*m);
    }

    void Receive(PeerId pid, const char* data, std::size_t size, std::uint8_t channel) {
        auto it = peers.find(pid);
        if (it == peers.end()) return;
        Peer& p = it->second;
        if (p.closing) return;  // kicked, refused or sent elsewhere: nothing more from it counts
        if (!Spend(p)) return OverBudget(p, Type::Call);
        auto pk = Packet::Parse(data, size);
        if (!pk) return Fail(p, Type::Call, Error::BadRequest, "unreadable packet of " + std::to_string(size) + " bytes");
        if (static_cast<unsigned>(pk->type()) >= static_cast<unsigned>(Type::Welcome))
            return Fail(p, pk->type(), Error::BadRequest, "a server message");
        // Checked at the door: the directory stores text as JSON and every client decodes it.
        if (!TextsAreUtf8(pk->body())) {
            if (pk->type() == Type::Hello && p.state == Peer::State::New && p.connectedAt >= 0)
                return Refuse(p, Error::BadRequest, "text is not UTF-8");
            return Fail(p, pk->type(), Error::BadRequest, "text is not UTF-8");
        }
        if (pk->type() == Type::Hello) return With<Hello>(p, *pk, [&](const Hello& h) { HandleHello(p, h); });
        if (p.state != Peer::State::Ready) return Fail(p, pk->type(), Error::NotConnected);
        if ((channel == kPoseChannel) != (pk->type() == Type::Pose))
            return Fail(p, pk->type(), Error::BadRequest, "wrong channel");
        switch (pk->type()) {
            case Type::JoinLobby:
                return With<wire::JoinLobby>(p, *pk, [&](const wire::JoinLobby& j) { j.join ? JoinLobby(p) : LeaveLobby(p); });
            case Type::CreateRoom: return With<wire::CreateRoom>(p, *pk, [&](const wire::CreateRoom& c) { CreateRoom(p, c); });
            case Type::JoinRoom: return With<wire::JoinRoom>(p, *pk, [&](const wire::JoinRoom& j) { JoinRoom(p, j); });
            case Type::LeaveRoom:
                if (!p.room) return Fail(p, Type::LeaveRoom, Error::NotInRoom);
                LeaveRoom(p, Cause::ClientLeft);
                return Send(p.id, LeftRoom{});
            case Type::SetRoomProps:
                return With<wire::SetRoomProps>(p, *pk, [&](const wire::SetRoomProps& s) { SetRoomProps(p, s); });
            case Type::SetPlayerProps:
                return With<wire::SetPlayerProps>(p, *pk, [&](const wire::SetPlayerProps& s) { SetPlayerProps(p, s); });
            case Type::CloseRoom: return Close(p);
            case Type::Call: return With<Call>(p, *pk, [&](Call& c) { HandleCall(p, c); });
            case Type::Spawn: return With<Spawn>(p, *pk, [&](const Spawn& s) { HandleSpawn(p, s); });
            case Type::Despawn: return With<Despawn>(p, *pk, [&](const Despawn& d) { HandleDespawn(p, d); });
            case Type::Pose: return With<Pose>(p, *pk, [&](const Pose& pose) { HandlePose(p, pose); });
            case Type::LoadScene: return With<wire::LoadScene>(p, *pk, [&](const wire::LoadScene& l) { HandleLoadScene(p, l); });
            case Type::Kick: return With<Kick>(p, *pk, [&](const Kick& k) { HandleKick(p, k); });
            case Type::Background:
                return With<Background>(p, *pk, [&](const Background& b) {
                    if (!b.inBackground) return LeaveBackground(p);
                    // The long time-out is for a player that keeps to the rules and keeps up.
                    if (!InGoodStanding(p)) return Fail(p, Type::Background, Error::TooFast, "not in good standing");
                    p.background = true;
                    net.SetTimeout(p.id, lim.backgroundTimeoutMs);
                });
            default: return Fail(p, pk->type(), Error::BadRequest, "unknown message");
        }
    }

    // An account deleted, or whose password changed, since its players connected: they go.
    void EndRevokedSessions() {
        if (!sessions) return;
        for (const auto& uid : sessions->TakeChanged()) {
            for (auto& [pid, p] : peers) {
                if (p.state != Peer::State::Ready || p.closing || p.uid != uid) continue;
                if (sessions->Check(p.uid, p.issuedAt, p.generation) != SessionChecker::Verdict::Revoked) continue;
                Log("peer {}: {}'s session has ended; closed", pid, uid);
                Send(pid, Failed{static_cast<std::uint8_t>(Type::Hello), static_cast<std::uint32_t>(Error::TokenInvalid),
                                 "the account's session has ended"});
                Drop(p, Cause::Refused);
            }
        }
    }

    void Tick() {
        const std::int64_t t = now();
        dir.Poll();
        EndRevokedSessions();
        if (t - lastStandingCheck >= 500) {
            lastStandingCheck = t;
            for (auto& [pid, p] : peers)
                if (p.background && !InGoodStanding(p)) LeaveBackground(p);
        }
        for (auto& [pid, p] : peers) {
            if (p.state == Peer::State::Parked) {
                CheckHello(p);
            } else if (p.state == Peer::State::New && p.connectedAt >= 0 && t - p.connectedAt > lim.helloTimeoutMs) {
                Log("peer {}: no hello in time", pid);
                Settled(p);
                net.Close(pid, Cause::Refused);
                p.connectedAt = -1;
                p.closing = true;
            }
            if (p.state == Peer::State::Parked && t - p.connectedAt > lim.helloTimeoutMs)
                Refuse(p, Error::ServiceUnavailable);
        }
        if (t - lastLobbyTick < lim.lobbyIntervalMs) return;
        lastLobbyTick = t;
        try {
            dir.KeepAlive();
        } catch (const DirectoryError& e) {
            Log("directory: {}", e.what());
        }
        FlushListings();
        if (onlineDirty) {
            std::map<std::string, int> counts;
            for (const auto& [pid, p] : peers)
                if (p.state == Peer::State::Ready) ++counts[p.world];
            try {
                dir.PublishOnline(counts);
                onlineDirty = false;
            } catch (const DirectoryError& e) {
                Log("directory: cannot publish online counts: {}", e.what());
            }
        }
        for (auto& [world, lobby] : lobbies) {
            try {
                RefreshLobby(world, lobby);
            } catch (const DirectoryError& e) {
                Log("directory: cannot refresh the lobby of {}: {}", world, e.what());
            }
        }
    }

    void Shutdown() {
        for (auto& [key, r] : rooms) {
            try {
                dir.Remove(r->world, r->name);
            } catch (const DirectoryError&) {
            }
        }
        rooms.clear();
        try {
            dir.PublishOnline({});
        } catch (const DirectoryError&) {
        }
        for (auto& [pid, p] : peers) {
            p.room = nullptr;
            net.Close(pid, Cause::ServerShutdown);
        }
        peers.clear();
        lobbies.clear();
    }
};

RoomService::RoomService(ServiceIdentity identity, ServiceLimits limits, ServerTransport& transport,
                         TokenVerifier& tokens, RoomDirectory& directory, std::function<std::int64_t()> nowMillis)
    : impl_(std::make_unique<Impl>(std::move(identity), limits, transport, tokens, directory, std::move(nowMillis))) {}
RoomService::~RoomService() = default;

void RoomService::SetPort(std::uint16_t port) { impl_->id.port = port; }
void RoomService::SetPresence(PresenceKeeper* keeper) { impl_->presence = keeper; }
void RoomService::SetSessions(SessionChecker* checker) { impl_->sessions = checker; }
void RoomService::SetUsernames(UsernameBook* book) { impl_->usernames = book; }
void RoomService::OnConnect(PeerId peer) { impl_->Connect(peer); }
void RoomService::OnReceive(PeerId peer, const char* data, std::size_t size, std::uint8_t channel) {
    impl_->Receive(peer, data, size, channel);
}
void RoomService::OnDisconnect(PeerId peer, bool timedOut) { impl_->Disconnect(peer, timedOut); }
void RoomService::Tick() { impl_->Tick(); }
void RoomService::Shutdown() { impl_->Shutdown(); }
std::size_t RoomService::PeerCount() const { return impl_->peers.size(); }
std::size_t RoomService::RoomCount() const { return impl_->rooms.size(); }

}  // namespace rooms
