#include "server/rooms/PresenceKeeper.h"
#include "server/rooms/TextCheck.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "server/rooms/HttpWorker.h"
#include "server/rooms/Logging.h"

namespace rooms {

struct PresenceKeeper::Impl {
    PresenceSettings s;
    std::map<std::string, std::chrono::steady_clock::time_point> due;  // uid -> when to drop
    std::set<std::string> held;  // connected here, or not yet dropped
    bool heldDirty = false;
    HttpWorker worker{"presence", "presence is left to the game"};  // last: it stops before what it touches goes

    // Written beside and renamed over, so a crash leaves the old list or the new one.
    void SaveHeld(const nlohmann::json& list) const {
        const std::string tmp = s.heldFile + ".tmp";
        {
            std::ofstream out(tmp, std::ios::trunc);
            out << list.dump();
        }
        std::error_code ec;
        std::filesystem::rename(tmp, s.heldFile, ec);
        if (ec) Log("presence: cannot keep the list of connected players: {}", ec.message());
    }
    // Those a killed run left connected are dropped after the grace, unless they come back.
    void LoadHeld() {
        if (s.heldFile.empty()) return;
        std::ifstream in(s.heldFile);
        if (!in) return;
        const auto list = nlohmann::json::parse(in, nullptr, false);
        if (!list.is_array()) return;
        const auto when = std::chrono::steady_clock::now() + std::chrono::milliseconds(s.graceMs);
        for (const auto& uid : list)
            if (uid.is_string()) {
                due[uid.get<std::string>()] = when;
                held.insert(uid.get<std::string>());
            }
    }

    // The list of connected players first, then a node whose grace is over.
    std::optional<HttpWorker::Round> Pick() {
        if (heldDirty && !s.heldFile.empty()) {
            heldDirty = false;
            return HttpWorker::Round{[this, list = nlohmann::json(held)](httplib::Client&, const server::http::HttpAddress&,
                                                                         std::string&) {
                                         SaveHeld(list);
                                         return true;
                                     },
                                     {}};
        }
        const auto now = std::chrono::steady_clock::now();
        std::string uid;
        for (auto it = due.begin(); it != due.end(); ++it)
            if (it->second <= now) {
                uid = it->first;
                due.erase(it);
                break;
            }
        if (uid.empty()) return std::nullopt;
        return HttpWorker::Round{
            [this, uid](httplib::Client& http, const server::http::HttpAddress& at, std::string&) {
                // uids come from verified tokens, but a path segment is still encoded, never trusted.
                std::string path = at.path + "/mp/" + PercentEncoded(uid) + ".json?auth=" + PercentEncoded(s.credential);
                if (!at.query.empty()) path += "&" + at.query;
                auto res = http.Delete(path);
                if (!res || res->status != 200)
                    Log("presence: could not drop the node of {} ({})", uid,
                        res ? std::to_string(res->status) : httplib::to_string(res.error()));
                return true;
            },
            [this, uid] {
                if (!due.count(uid) && held.erase(uid)) heldDirty = true;
            }};
    }
};

PresenceKeeper::PresenceKeeper(PresenceSettings settings) : impl_(std::make_unique<Impl>()) {
    impl_->s = std::move(settings);
    if (Enabled()) impl_->LoadHeld();
    if (Enabled()) impl_->worker.Start(impl_->s.databaseUrl, [impl = impl_.get()] { return impl->Pick(); });
}

PresenceKeeper::~PresenceKeeper() { impl_->worker.Stop(); }

bool PresenceKeeper::Enabled() const { return !impl_->s.databaseUrl.empty(); }

void PresenceKeeper::Connected(const std::string& uid) {
    if (!Enabled()) return;
    std::lock_guard lock(impl_->worker.Mutex());
    impl_->due.erase(uid);
    if (impl_->held.insert(uid).second) {
        impl_->heldDirty = true;
        impl_->worker.Wake();
    }
}

void PresenceKeeper::Gone(const std::string& uid) {
    if (!Enabled()) return;
    std::lock_guard lock(impl_->worker.Mutex());
    impl_->due[uid] = std::chrono::steady_clock::now() + std::chrono::milliseconds(impl_->s.graceMs);
    impl_->worker.Wake();
}

}  // namespace rooms
