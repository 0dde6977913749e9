#include "server/rooms/RedisDirectory.h"

#include <hiredis/hiredis.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <set>

namespace rooms {
namespace {

using json = nlohmann::json;

struct ReplyFree {
    void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Reply = std::unique_ptr<redisReply, ReplyFree>;

// Text is checked at the door, but a row that still holds invalid UTF-8 is stored replaced,
// never thrown on.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

json ToJson(const DirectoryEntry& e) {
    return {{"players", e.listing.players}, {"max", e.listing.maxPlayers}, {"open", e.listing.isOpen},
            {"props", e.listing.props},     {"process", e.process},        {"host", e.host},
            {"port", e.port},               {"visible", e.visible}};
}

std::optional<DirectoryEntry> FromJson(const std::string& name, const std::string& text) {
    const json j = json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    try {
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
    explicit RedisDirectory(RedisSettings s) : s_(std::move(s)) { Connect(); }
    ~RedisDirectory() override {
        if (ctx_) {
            // Leave at once rather than after liveSeconds: our rooms die with us.
            try {
                Command({"DEL", ProcKey(s_.process)});
                Command({"HDEL", Key("online"), s_.process});
            } catch (const DirectoryError&) {
            }
            redisFree(ctx_);
        }
    }

    bool Claim(const std::string& world, const DirectoryEntry& entry) override {
        Beat();
        const std::string rooms = RoomsKey(world);
        Reply r = Command({"HSETNX", rooms, entry.listing.name, Dump(ToJson(entry))});
        if (r->integer == 1) return true;
        // A name held by a process that is gone is free again.
        auto old = Find(world, entry.listing.name);
        if (old) return false;
        Command({"HSET", rooms, entry.listing.name, Dump(ToJson(entry))});
        return true;
    }
    void Update(const std::string& world, const DirectoryEntry& entry) override {
        Beat();
        Command({"HSET", RoomsKey(world), entry.listing.name, Dump(ToJson(entry))});
    }
    void Remove(const std::string& world, const std::string& name) override { Command({"HDEL", RoomsKey(world), name}); }
    std::optional<DirectoryEntry> Find(const std::string& world, const std::string& name) override {
        Reply r = Command({"HGET", RoomsKey(world), name});
        if (r->type != REDIS_REPLY_STRING) return std::nullopt;
        auto e = FromJson(name, std::string(r->str, r->len));
        if (!e || !Live(e->process)) return std::nullopt;
        return e;
    }
    std::vector<DirectoryEntry> List(const std::string& world) override {
        Beat();
        Reply r = Command({"HGETALL", RoomsKey(world)});
        std::vector<DirectoryEntry> out;
        if (r->type != REDIS_REPLY_ARRAY) return out;
        for (std::size_t i = 0; i + 1 < r->elements; i += 2) {
            auto e = FromJson(std::string(r->element[i]->str, r->element[i]->len),
                              std::string(r->element[i + 1]->str, r->element[i + 1]->len));
            if (e && Live(e->process)) out.push_back(std::move(*e));
        }
        return out;
    }
    void PublishOnline(const std::map<std::string, int>& playersByWorld) override {
        Beat();
        json j = playersByWorld;
        Command({"HSET", Key("online"), s_.process, Dump(j)});
    }
    void KeepAlive() override { Beat(); }
    int Online(const std::string& world) override {
        Reply r = Command({"HGETALL", Key("online")});
        int total = 0;
        if (r->type != REDIS_REPLY_ARRAY) return 0;
        for (std::size_t i = 0; i + 1 < r->elements; i += 2) {
            const std::string process(r->element[i]->str, r->element[i]->len);
            if (!Live(process)) continue;
            const json j = json::parse(std::string(r->element[i + 1]->str, r->element[i + 1]->len), nullptr, false);
            if (j.is_object() && j.contains(world) && j[world].is_number_integer()) total += j[world].get<int>();
        }
        return total;
    }

private:
    std::string Key(const std::string& what) const { return s_.prefix + ":" + what; }
    std::string RoomsKey(const std::string& world) const { return Key("rooms:" + world); }
    std::string ProcKey(const std::string& process) const { return Key("process:" + process); }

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
        lastBeat_ = {};
        Beat();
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
            ctx_ = nullptr;  // reconnect on the next call
            throw DirectoryError("Redis: " + why);
        }
        Reply r(raw);
        if (r->type == REDIS_REPLY_ERROR) throw DirectoryError("Redis: " + std::string(r->str, r->len));
        return r;
    }

    // This process is alive for liveSeconds after each beat.
    void Beat() {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastBeat_ < std::chrono::milliseconds(s_.liveSeconds * 250)) return;
        lastBeat_ = now;
        liveCache_.clear();
        Command({"SET", ProcKey(s_.process), "1", "PX", std::to_string(s_.liveSeconds * 1000)});
    }

    bool Live(const std::string& process) {
        if (process == s_.process) return true;
        auto it = liveCache_.find(process);
        if (it != liveCache_.end()) return it->second;
        Reply r = Command({"EXISTS", ProcKey(process)});
        const bool live = r->integer == 1;
        liveCache_[process] = live;
        return live;
    }

    RedisSettings s_;
    redisContext* ctx_ = nullptr;
    std::chrono::steady_clock::time_point lastBeat_{};
    std::map<std::string, bool> liveCache_;
};

}  // namespace

std::unique_ptr<RoomDirectory> MakeRedisDirectory(const RedisSettings& settings) {
    return std::make_unique<RedisDirectory>(settings);
}

}  // namespace rooms
