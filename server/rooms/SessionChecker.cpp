#include "server/rooms/SessionChecker.h"
#include "server/rooms/TextCheck.h"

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

namespace rooms {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kBatch = 1000;  // the endpoint's limit per request

}  // namespace

struct SessionChecker::Impl {
    SessionCheckSettings s;
    struct Answer {
        bool exists = false;
        std::int64_t generation = 0;
        std::int64_t validSince = 0;
        Clock::time_point at;
        bool operator==(const Answer& o) const {
            return exists == o.exists && generation == o.generation && validSince == o.validSince;
        }
    };
    std::mutex m;
    std::condition_variable cv;
    std::map<std::string, Answer> answers;
    std::set<std::string> asked;           // no fresh answer yet
    std::map<std::string, int> watched;    // uid -> connections here
    std::vector<std::string> changed;
    bool stop = false;
    std::thread worker;

    Clock::duration Life() const { return std::chrono::seconds(s.refreshSeconds); }
    bool Fresh(const Answer& a, Clock::time_point now) const { return now - a.at < Life(); }

    void Loop() {
        const auto address = server::http::SplitHttpAddress(s.identityUrl);
        if (!address) {
            Log("sessions: cannot use the identity service's address {}", s.identityUrl);
            return;
        }
        httplib::Client http(address->origin);
        http.set_connection_timeout(3);
        http.set_read_timeout(5);
        const std::string path = address->path + "/admin/sessions?auth=" + PercentEncoded(s.credential, ".~");
        bool failing = false;
        std::unique_lock lock(m);
        while (!stop) {
            const auto now = Clock::now();
            std::vector<std::string> batch(asked.begin(), asked.end());
            // Live connections are asked about again before their answer runs out.
            for (const auto& [uid, n] : watched) {
                if (batch.size() >= kBatch) break;
                auto a = answers.find(uid);
                if (!asked.count(uid) && (a == answers.end() || now - a->second.at >= Life() * 3 / 4)) batch.push_back(uid);
            }
            if (batch.size() > kBatch) batch.resize(kBatch);
            if (batch.empty()) {
                cv.wait_for(lock, std::chrono::milliseconds(200));
                continue;
            }
            lock.unlock();
            const auto res = http.Post(path, nlohmann::json{{"uids", batch}}.dump(), "application/json");
            nlohmann::json reply;
            if (res && res->status == 200) reply = nlohmann::json::parse(res->body, nullptr, false);
            const bool ok = reply.is_object() && reply.contains("sessions") && reply["sessions"].is_object();
            if (!ok && !failing)
                Log("sessions: the identity service did not answer ({}); players wait", res ? std::to_string(res->status)
                                                                                         : httplib::to_string(res.error()));
            failing = !ok;
            lock.lock();
            if (!ok) {
                cv.wait_for(lock, std::chrono::seconds(1), [&] { return stop; });
                continue;
            }
            const auto at = Clock::now();
            for (const auto& uid : batch) {
                const auto it = reply["sessions"].find(uid);
                Answer a;
                a.at = at;
                if (it != reply["sessions"].end() && it->is_object()) {
                    a.exists = it->value("exists", false);
                    a.generation = it->value("generation", std::int64_t{0});
                    a.validSince = it->value("validSince", std::int64_t{0});
                }
                auto old = answers.find(uid);
                if (old != answers.end() && !(old->second == a) && watched.count(uid)) changed.push_back(uid);
                answers[uid] = a;
                asked.erase(uid);
            }
            // Answers nobody holds a connection for are dropped once stale.
            for (auto it = answers.begin(); it != answers.end();)
                it = !Fresh(it->second, at) && !watched.count(it->first) ? answers.erase(it) : std::next(it);
        }
    }
};

SessionChecker::SessionChecker(SessionCheckSettings settings) : impl_(std::make_unique<Impl>()) {
    impl_->s = std::move(settings);
    if (impl_->s.refreshSeconds < 1) impl_->s.refreshSeconds = 1;
    if (Enabled()) impl_->worker = std::thread([impl = impl_.get()] { impl->Loop(); });
}

SessionChecker::~SessionChecker() {
    {
        std::lock_guard lock(impl_->m);
        impl_->stop = true;
    }
    impl_->cv.notify_all();
    if (impl_->worker.joinable()) impl_->worker.join();
}

bool SessionChecker::Enabled() const { return !impl_->s.identityUrl.empty(); }

SessionChecker::Verdict SessionChecker::Check(const std::string& uid, std::int64_t issuedAt,
                                              std::optional<std::int64_t> generation) {
    if (!Enabled()) return Verdict::Valid;
    std::lock_guard lock(impl_->m);
    auto it = impl_->answers.find(uid);
    if (it == impl_->answers.end() || !impl_->Fresh(it->second, Clock::now())) {
        if (impl_->asked.insert(uid).second) impl_->cv.notify_all();
        return Verdict::Pending;
    }
    const auto& a = it->second;
    if (!a.exists) return Verdict::Revoked;
    // A token minted before sessions carried their generation counts from the last change.
    const bool current = generation ? *generation == a.generation : issuedAt >= a.validSince;
    return current ? Verdict::Valid : Verdict::Revoked;
}

void SessionChecker::Watch(const std::string& uid) {
    if (!Enabled()) return;
    std::lock_guard lock(impl_->m);
    ++impl_->watched[uid];
}

void SessionChecker::Unwatch(const std::string& uid) {
    if (!Enabled()) return;
    std::lock_guard lock(impl_->m);
    auto it = impl_->watched.find(uid);
    if (it != impl_->watched.end() && --it->second <= 0) impl_->watched.erase(it);
}

std::vector<std::string> SessionChecker::TakeChanged() {
    if (!Enabled()) return {};
    std::lock_guard lock(impl_->m);
    return std::exchange(impl_->changed, {});
}

}  // namespace rooms
