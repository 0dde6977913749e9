#include "server/rooms/RedisDirectory.h"

#include <hiredis/hiredis.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "server/rooms/Logging.h"

namespace rooms {
namespace {

using json = nlohmann::json;
using Steady = std::chrono::steady_clock;

std::int64_t WallMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

struct ReplyFree {
    void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Reply = std::unique_ptr<redisReply, ReplyFree>;

// Text is checked at the door, but a row that still holds invalid UTF-8 is stored replaced,
// never thrown on.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

std::string RowText(const DirectoryEntry& e, std::int64_t until) {
    return Dump({{"players", e.listing.players}, {"max", e.listing.maxPlayers}, {"open", e.listing.isOpen},
                 {"props", e.listing.props},     {"process", e.process},        {"host", e.host},
                 {"port", e.port},               {"visible", e.visible},        {"until", until}});
}

// A row whose lease has run out is no row at all.
std::optional<DirectoryEntry> ParseRow(const std::string& name, const std::string& text, std::int64_t now) {
    const json j = json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    try {
        if (j.at("until").get<std::int64_t>() < now) return std::nullopt;
        DirectoryEntry e;
        e.listing.name = name;
        e.listing.players = j.at("players").get<int>();
        e.listing.maxPlayers = j.at("max").get<int>();
        e.listing.isOpen = j.at("open").get<bool>();
        e.listing.props = j.at("props").get<wire::Props>();
        e.process = j.at("process").get<std::string>();
        e.host = j.at("host").get<std::string>();
        e.port = j.at("port").get<std::uint16_t>();
        e.visible = j.at("visible").get<bool>();
        return e;
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

class RedisDirectory final : public RoomDirectory {
public:
    explicit RedisDirectory(RedisSettings s) : s_(std::move(s)) {
        Connect();  // the first connection is made here, so a wrong address fails the start
        worker_ = std::thread([this] { Loop(); });
    }
    ~RedisDirectory() override {
        {
            std::lock_guard lock(m_);
            stop_ = true;
        }
        cv_.notify_all();
        worker_.join();
        if (ctx_) redisFree(ctx_);
    }

    void Claim(const std::string& world, const DirectoryEntry& entry, ClaimDone done) override {
        std::lock_guard lock(m_);
        claims_.push_back({world, entry, std::move(done)});
        cv_.notify_all();
    }
    void Update(const std::string& world, const DirectoryEntry& entry) override {
        std::lock_guard lock(m_);
        auto w = owned_.find(world);
        if (w == owned_.end() || !w->second.count(entry.listing.name)) return;  // not ours
        w->second[entry.listing.name] = entry;
        dirty_.insert({world, entry.listing.name});
        cv_.notify_all();
    }
    void Remove(const std::string& world, const std::string& name) override {
        std::lock_guard lock(m_);
        auto w = owned_.find(world);
        if (w != owned_.end()) w->second.erase(name);
        dirty_.erase({world, name});
        removed_.push_back({world, name});
        cv_.notify_all();
    }
    std::optional<DirectoryEntry> Find(const std::string& world, const std::string& name) override {
        std::lock_guard lock(m_);
        watched_[world] = Steady::now();
        auto w = cache_.find(world);
        if (w == cache_.end()) {
            cv_.notify_all();
            throw DirectoryError("the room directory has not been read yet; try again");
        }
        for (const auto& e : w->second)
            if (e.listing.name == name) return e;
        return std::nullopt;
    }
    std::vector<DirectoryEntry> List(const std::string& world) override {
        std::lock_guard lock(m_);
        watched_[world] = Steady::now();
        auto w = cache_.find(world);
        if (w == cache_.end()) {
            cv_.notify_all();
            return {};  // the rows follow as changes once they are read
        }
        return w->second;
    }
    void PublishOnline(const std::map<std::string, int>& playersByWorld) override {
        std::lock_guard lock(m_);
        online_ = playersByWorld;
        onlineDirty_ = true;
        cv_.notify_all();
    }
    int Online(const std::string& world) override {
        std::lock_guard lock(m_);
        watched_[world] = Steady::now();
        auto it = onlineCache_.find(world);
        return it == onlineCache_.end() ? 0 : it->second;
    }
    void Poll() override {
        std::vector<std::pair<ClaimDone, std::pair<ClaimResult, std::string>>> done;
        {
            std::lock_guard lock(m_);
            done.swap(finished_);
        }
        for (auto& [f, r] : done) f(r.first, r.second);
    }

private:
    struct PendingClaim {
        std::string world;
        DirectoryEntry entry;
        ClaimDone done;
    };

    std::string Key(const std::string& what) const { return s_.prefix + ":" + what; }
    std::string RoomsKey(const std::string& world) const { return Key("rooms:" + world); }

    // ---- on the worker only ----

    void Connect() {
        const timeval tv{s_.timeoutMs / 1000, (s_.timeoutMs % 1000) * 1000};
        ctx_ = redisConnectWithTimeout(s_.host.c_str(), s_.port, tv);
        if (!ctx_ || ctx_->err) {
            const std::string why = ctx_ ? ctx_->errstr : "out of memory";
            if (ctx_) redisFree(ctx_);
            ctx_ = nullptr;
            throw DirectoryError("cannot reach Redis at " + s_.host + ":" + std::to_string(s_.port) + ": " + why);
        }
        redisSetTimeout(ctx_, tv);
        if (!s_.password.empty()) {
            Reply r = Command({"AUTH", s_.password});
            if (r->type == REDIS_REPLY_ERROR) throw DirectoryError("Redis refused the password");
        }
    }

    Reply Command(const std::vector<std::string>& args) {
        if (!ctx_) Connect();
        std::vector<const char*> argv;
        std::vector<size_t> lens;
        for (const auto& a : args) {
            argv.push_back(a.data());
            lens.push_back(a.size());
        }
        auto* raw = static_cast<redisReply*>(redisCommandArgv(ctx_, static_cast<int>(args.size()), argv.data(), lens.data()));
        if (!raw) {
            const std::string why = ctx_->errstr;
            redisFree(ctx_);
            ctx_ = nullptr;  // reconnect on the next command
            throw DirectoryError("Redis: " + why);
        }
        Reply r(raw);
        if (r->type == REDIS_REPLY_ERROR) throw DirectoryError("Redis: " + std::string(r->str, r->len));
        return r;
    }

    ClaimResult DoClaim(const PendingClaim& c, std::int64_t until) {
        const std::string rooms = RoomsKey(c.world), text = RowText(c.entry, until);
        if (Command({"HSETNX", rooms, c.entry.listing.name, text})->integer == 1) return ClaimResult::Claimed;
        // A name held by a row whose lease ran out, or by an earlier run of ours, is free again.
        Reply old = Command({"HGET", rooms, c.entry.listing.name});
        if (old->type == REDIS_REPLY_STRING) {
            auto e = ParseRow(c.entry.listing.name, std::string(old->str, old->len), WallMs());
            if (e && e->process != s_.process) return ClaimResult::Exists;
        }
        Command({"HSET", rooms, c.entry.listing.name, text});
        return ClaimResult::Claimed;
    }

    void Loop() {
        Steady::time_point lastRenew{}, lastRead{};
        bool failing = false;
        std::unique_lock lock(m_);
        while (true) {
            if (stop_) break;
            std::deque<PendingClaim> claims;
            claims.swap(claims_);
            std::set<std::pair<std::string, std::string>> dirty;
            dirty.swap(dirty_);
            std::vector<std::pair<std::string, std::string>> removed;
            removed.swap(removed_);
            const auto now = Steady::now();
            const bool renew = now - lastRenew >= std::chrono::milliseconds(s_.leaseMs / 3);
            const bool read = now - lastRead >= std::chrono::milliseconds(s_.readIntervalMs);
            std::map<std::string, std::map<std::string, DirectoryEntry>> owned;
            std::map<std::pair<std::string, std::string>, DirectoryEntry> changed;
            for (const auto& key : dirty) {
                auto w = owned_.find(key.first);
                if (w == owned_.end()) continue;
                auto e = w->second.find(key.second);
                if (e != w->second.end()) changed.emplace(key, e->second);
            }
            if (renew) owned = owned_;
            const std::map<std::string, int> online = online_;
            const bool onlineDirty = onlineDirty_;
            onlineDirty_ = false;
            std::vector<std::string> worlds;
            for (auto it = watched_.begin(); it != watched_.end();) {
                if (now - it->second > std::chrono::seconds(30)) {
                    cache_.erase(it->first);
                    onlineCache_.erase(it->first);
                    it = watched_.erase(it);
                } else {
                    worlds.push_back(it->first);
                    ++it;
                }
            }
            const bool idle = claims.empty() && changed.empty() && removed.empty() && !renew && !read && !onlineDirty;
            if (idle) {
                cv_.wait_for(lock, std::chrono::milliseconds(20));
                continue;
            }
            lock.unlock();

            std::vector<std::pair<ClaimDone, std::pair<ClaimResult, std::string>>> answered;
            std::map<std::string, std::vector<DirectoryEntry>> lists;
            std::map<std::string, int> totals;
            std::set<std::pair<std::string, std::string>> claimed;
            bool ok = true;
            try {
                const std::int64_t until = WallMs() + s_.leaseMs;
                for (auto& c : claims) {
                    const ClaimResult r = DoClaim(c, until);
                    if (r == ClaimResult::Claimed) claimed.insert({c.world, c.entry.listing.name});
                    answered.push_back({std::move(c.done), {r, {}}});
                    if (r == ClaimResult::Claimed) {
                        std::lock_guard relock(m_);
                        owned_[c.world][c.entry.listing.name] = c.entry;
                    }
                }
                claims.clear();
                for (const auto& [key, e] : changed) Command({"HSET", RoomsKey(key.first), key.second, RowText(e, until)});
                for (const auto& [world, name] : removed) Command({"HDEL", RoomsKey(world), name});
                if (renew) {
                    // Written again whole: this also puts the rows back after Redis lost them.
                    for (const auto& [world, rows] : owned)
                        for (const auto& [name, e] : rows) Command({"HSET", RoomsKey(world), name, RowText(e, until)});
                }
                if (renew || onlineDirty)
                    Command({"HSET", Key("online"), s_.process, Dump({{"until", until}, {"worlds", online}})});
                if (read) {
                    const std::int64_t wall = WallMs();
                    for (const auto& world : worlds) {
                        Reply r = Command({"HGETALL", RoomsKey(world)});
                        auto& out = lists[world];
                        if (r->type != REDIS_REPLY_ARRAY) continue;
                        for (std::size_t i = 0; i + 1 < r->elements; i += 2) {
                            const std::string name(r->element[i]->str, r->element[i]->len);
                            auto e = ParseRow(name, std::string(r->element[i + 1]->str, r->element[i + 1]->len), wall);
                            if (e) out.push_back(std::move(*e));
                        }
                    }
                    Reply r = Command({"HGETALL", Key("online")});
                    if (r->type == REDIS_REPLY_ARRAY) {
                        for (std::size_t i = 0; i + 1 < r->elements; i += 2) {
                            const json j = json::parse(std::string(r->element[i + 1]->str, r->element[i + 1]->len), nullptr, false);
                            if (!j.is_object() || !j.contains("until") || !j["until"].is_number_integer() ||
                                j["until"].get<std::int64_t>() < wall || !j.contains("worlds") || !j["worlds"].is_object())
                                continue;
                            for (const auto& [world, n] : j["worlds"].items())
                                if (n.is_number_integer()) totals[world] += n.get<int>();
                        }
                    }
                }
                if (failing) Log("directory: Redis answers again");
                failing = false;
            } catch (const DirectoryError& e) {
                ok = false;
                if (!failing) Log("directory: {}", e.what());
                failing = true;
                for (auto& c : claims) answered.push_back({std::move(c.done), {ClaimResult::Unavailable, e.what()}});
            }

            lock.lock();
            for (auto& a : answered) finished_.push_back(std::move(a));
            if (ok) {
                if (renew) lastRenew = now;
                if (read) {
                    lastRead = now;
                    for (auto& [world, rows] : lists) cache_[world] = std::move(rows);
                    onlineCache_ = std::move(totals);
                }
            } else {
                // What could not be written is written with the next renewal, which comes first.
                for (const auto& [key, e] : changed) dirty_.insert(key);
                for (const auto& r : removed) removed_.push_back(r);
                lastRenew = {};
                cv_.wait_for(lock, std::chrono::seconds(1), [&] { return stop_; });
            }
        }
        // Leave at once rather than after the lease: our rooms end with us.
        lock.unlock();
        try {
            if (ctx_) {
                for (const auto& [world, name] : removed_) Command({"HDEL", RoomsKey(world), name});
                for (const auto& [world, rows] : owned_)
                    for (const auto& [name, e] : rows) Command({"HDEL", RoomsKey(world), name});
                Command({"HDEL", Key("online"), s_.process});
            }
        } catch (const DirectoryError&) {
        }
    }

    RedisSettings s_;
    redisContext* ctx_ = nullptr;  // the worker's alone once it runs
    std::thread worker_;

    std::mutex m_;
    std::condition_variable cv_;
    bool stop_ = false;
    std::deque<PendingClaim> claims_;
    std::vector<std::pair<ClaimDone, std::pair<ClaimResult, std::string>>> finished_;
    std::map<std::string, std::map<std::string, DirectoryEntry>> owned_;
    std::set<std::pair<std::string, std::string>> dirty_;
    std::vector<std::pair<std::string, std::string>> removed_;
    std::map<std::string, int> online_;
    bool onlineDirty_ = true;
    std::map<std::string, Steady::time_point> watched_;
    std::map<std::string, std::vector<DirectoryEntry>> cache_;
    std::map<std::string, int> onlineCache_;
};

}  // namespace

std::unique_ptr<RoomDirectory> MakeRedisDirectory(const RedisSettings& settings) {
    return std::make_unique<RedisDirectory>(settings);
}

}  // namespace rooms
