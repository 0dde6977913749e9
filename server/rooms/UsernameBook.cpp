#include "server/rooms/UsernameBook.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "server/common/http/Url.h"
#include "server/rooms/Logging.h"
#include "server/rooms/TextCheck.h"

namespace rooms {

namespace {

using Clock = std::chrono::steady_clock;

// A name the database could not hold as a key is nobody's username.
bool CanBeKey(const std::string& name) {
    if (name.empty() || name.size() > 768) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '.' || c == '$' || c == '#' || c == '[' || c == ']' || c == '/') return false;
    return true;
}

}  // namespace

struct UsernameBook::Impl {
    UsernameSettings s;
    struct Answer {
        std::string owner;  // empty: the name is free
        Clock::time_point at;
    };
    std::mutex m;
    std::condition_variable cv;
    std::map<std::string, Answer> answers;  // name -> owner
    std::set<std::string> asked;
    bool stop = false;
    std::thread worker;

    bool Fresh(const Answer& a, Clock::time_point now) const { return now - a.at < std::chrono::seconds(s.refreshSeconds); }

    void Loop() {
        const auto address = server::http::SplitHttpAddress(s.databaseUrl);
        if (!address) {
            Log("usernames: cannot use the game database's address; nicknames wait");
            return;
        }
        httplib::Client http(address->origin);
        http.set_connection_timeout(3);
        http.set_read_timeout(5);
        bool failing = false;
        std::unique_lock lock(m);
        while (!stop) {
            if (asked.empty()) {
                cv.wait_for(lock, std::chrono::milliseconds(200));
                continue;
            }
            const std::string name = *asked.begin();
            lock.unlock();
            std::string path = address->path + "/usernames/" + PercentEncoded(name) + ".json?auth=" + PercentEncoded(s.credential);
            if (!address->query.empty()) path += "&" + address->query;
            const auto res = http.Get(path);
            nlohmann::json reply;
            if (res && res->status == 200) reply = nlohmann::json::parse(res->body, nullptr, false);
            const bool ok = reply.is_string() || reply.is_null();
            if (!ok && !failing)
                Log("usernames: the game database did not answer ({}); players wait",
                    res ? std::to_string(res->status) : httplib::to_string(res.error()));
            failing = !ok;
            lock.lock();
            if (!ok) {
                cv.wait_for(lock, std::chrono::seconds(1), [&] { return stop; });
                continue;
            }
            const auto at = Clock::now();
            answers[name] = Answer{reply.is_string() ? reply.get<std::string>() : std::string(), at};
            asked.erase(name);
            for (auto it = answers.begin(); it != answers.end();) it = Fresh(it->second, at) ? std::next(it) : answers.erase(it);
        }
    }
};

UsernameBook::UsernameBook(UsernameSettings settings) : impl_(std::make_unique<Impl>()) {
    impl_->s = std::move(settings);
    if (impl_->s.refreshSeconds < 1) impl_->s.refreshSeconds = 1;
    if (Enabled()) impl_->worker = std::thread([impl = impl_.get()] { impl->Loop(); });
}

UsernameBook::~UsernameBook() {
    {
        std::lock_guard lock(impl_->m);
        impl_->stop = true;
    }
    impl_->cv.notify_all();
    if (impl_->worker.joinable()) impl_->worker.join();
}

bool UsernameBook::Enabled() const { return !impl_->s.databaseUrl.empty(); }

UsernameBook::Verdict UsernameBook::Check(const std::string& uid, const std::string& name) {
    if (!Enabled()) return Verdict::Owned;
    if (!CanBeKey(name)) return Verdict::NotOwned;
    std::lock_guard lock(impl_->m);
    auto it = impl_->answers.find(name);
    if (it == impl_->answers.end() || !impl_->Fresh(it->second, Clock::now())) {
        if (impl_->asked.insert(name).second) impl_->cv.notify_all();
        return Verdict::Pending;
    }
    return it->second.owner == uid ? Verdict::Owned : Verdict::NotOwned;
}

}  // namespace rooms
