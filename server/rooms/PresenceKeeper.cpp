#include "server/rooms/PresenceKeeper.h"
#include "server/rooms/TextCheck.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <mutex>
#include <thread>

#include "server/common/http/Url.h"
#include "server/rooms/Logging.h"

namespace rooms {

struct PresenceKeeper::Impl {
    PresenceSettings s;
    std::mutex m;
    std::condition_variable cv;
    std::map<std::string, std::chrono::steady_clock::time_point> due;  // uid -> when to drop
    std::set<std::string> held;  // connected here, or not yet dropped
    bool heldDirty = false;
    bool stop = false;
    std::thread worker;

    // Written beside and renamed over, so a crash leaves the old list or the new one.
    void SaveHeld(std::unique_lock<std::mutex>& lock) {
        if (!heldDirty || s.heldFile.empty()) return;
        heldDirty = false;
        const nlohmann::json list = held;
        lock.unlock();
        const std::string tmp = s.heldFile + ".tmp";
        {
            std::ofstream out(tmp, std::ios::trunc);
            out << list.dump();
        }
        std::error_code ec;
        std::filesystem::rename(tmp, s.heldFile, ec);
        if (ec) Log("presence: cannot keep the list of connected players: {}", ec.message());
        lock.lock();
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

    void Loop() {
        const auto address = server::http::SplitHttpAddress(s.databaseUrl);
        if (!address) {
            Log("presence: cannot use the database address; presence is left to the game");
            return;
        }
        const std::string origin = address->origin, base = address->path, query = address->query;
        httplib::Client http(origin);
        http.set_connection_timeout(3);
        http.set_read_timeout(5);
        std::unique_lock lock(m);
        while (!stop) {
            SaveHeld(lock);
            const auto now = std::chrono::steady_clock::now();
            std::string uid;
            for (auto it = due.begin(); it != due.end(); ++it)
                if (it->second <= now) {
                    uid = it->first;
                    due.erase(it);
                    break;
                }
            if (uid.empty()) {
                cv.wait_for(lock, std::chrono::milliseconds(200));
                continue;
            }
            lock.unlock();
            // uids come from verified tokens, but a path segment is still encoded, never trusted.
            std::string path = base + "/mp/" + PercentEncoded(uid) + ".json?auth=" + PercentEncoded(s.credential);
            if (!query.empty()) path += "&" + query;
            auto res = http.Delete(path);
            if (!res || res->status != 200)
                Log("presence: could not drop the node of {} ({})", uid,
                             res ? std::to_string(res->status) : httplib::to_string(res.error()));
            lock.lock();
            if (!due.count(uid) && held.erase(uid)) heldDirty = true;
        }
    }
};

PresenceKeeper::PresenceKeeper(PresenceSettings settings) : impl_(std::make_unique<Impl>()) {
    impl_->s = std::move(settings);
    if (Enabled()) impl_->LoadHeld();
    if (Enabled()) impl_->worker = std::thread([impl = impl_.get()] { impl->Loop(); });
}

PresenceKeeper::~PresenceKeeper() {
    {
        std::lock_guard lock(impl_->m);
        impl_->stop = true;
    }
    impl_->cv.notify_all();
    if (impl_->worker.joinable()) impl_->worker.join();
}

bool PresenceKeeper::Enabled() const { return !impl_->s.databaseUrl.empty(); }

void PresenceKeeper::Connected(const std::string& uid) {
    if (!Enabled()) return;
    std::lock_guard lock(impl_->m);
    impl_->due.erase(uid);
    if (impl_->held.insert(uid).second) {
        impl_->heldDirty = true;
        impl_->cv.notify_all();
    }
}

void PresenceKeeper::Gone(const std::string& uid) {
    if (!Enabled()) return;
    std::lock_guard lock(impl_->m);
    impl_->due[uid] = std::chrono::steady_clock::now() + std::chrono::milliseconds(impl_->s.graceMs);
    impl_->cv.notify_all();
}

}  // namespace rooms
