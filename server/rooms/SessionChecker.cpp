#include "server/rooms/SessionChecker.h"
#include "server/rooms/TextCheck.h"

#include <chrono>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "server/rooms/AnswerCache.h"
#include "server/rooms/HttpWorker.h"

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
        bool operator==(const Answer& o) const {
            return exists == o.exists && generation == o.generation && validSince == o.validSince;
        }
    };
    AnswerCache<Answer> answers{std::chrono::seconds(1)};
    std::map<std::string, int> watched;  // uid -> connections here
    std::vector<std::string> changed;
    std::string path;
    HttpWorker worker{"sessions", "players wait"};  // last: it stops before what it touches goes

    // What waits, then live connections whose answer is about to run out.
    std::optional<HttpWorker::Round> Pick() {
        const auto now = Clock::now();
        auto batch = std::make_shared<std::vector<std::string>>(answers.Waiting(kBatch));
        for (const auto& [uid, n] : watched) {
            if (batch->size() >= kBatch) break;
            const auto* a = answers.Last(uid);
            if (!answers.Waiting(uid) && (!a || now - a->at >= answers.Life() * 3 / 4)) batch->push_back(uid);
        }
        if (batch->empty()) return std::nullopt;
        auto reply = std::make_shared<nlohmann::json>();
        return HttpWorker::Round{
            [this, batch, reply](httplib::Client& http, const server::http::HttpAddress& at, std::string& why) {
                const auto res = http.Post(at.path + path, nlohmann::json{{"uids", *batch}}.dump(), "application/json");
                if (res && res->status == 200) *reply = nlohmann::json::parse(res->body, nullptr, false);
                const bool ok = reply->is_object() && reply->contains("sessions") && (*reply)["sessions"].is_object();
                if (!ok) why = res ? std::to_string(res->status) : httplib::to_string(res.error());
                return ok;
            },
            [this, batch, reply] { Keep(*batch, (*reply)["sessions"]); }};
    }

    void Keep(const std::vector<std::string>& batch, const nlohmann::json& sessions) {
        const auto at = Clock::now();
        for (const auto& uid : batch) {
            const auto it = sessions.find(uid);
            Answer a;
            if (it != sessions.end() && it->is_object()) {
                a.exists = it->value("exists", false);
                a.generation = it->value("generation", std::int64_t{0});
                a.validSince = it->value("validSince", std::int64_t{0});
            }
            const auto* old = answers.Last(uid);
            if (old && !(old->answer == a) && watched.count(uid)) changed.push_back(uid);
            answers.Keep(uid, a, at);
        }
        // Answers nobody holds a connection for are dropped once stale.
        answers.DropStale(at, [&](const std::string& uid) { return watched.count(uid) != 0; });
    }
};

SessionChecker::SessionChecker(SessionCheckSettings settings) : impl_(std::make_unique<Impl>()) {
    impl_->s = std::move(settings);
    if (impl_->s.refreshSeconds < 1) impl_->s.refreshSeconds = 1;
    impl_->answers = AnswerCache<Impl::Answer>(std::chrono::seconds(impl_->s.refreshSeconds));
    impl_->path = "/admin/sessions?auth=" + PercentEncoded(impl_->s.credential, ".~");
    if (Enabled()) impl_->worker.Start(impl_->s.identityUrl, [impl = impl_.get()] { return impl->Pick(); });
}

SessionChecker::~SessionChecker() { impl_->worker.Stop(); }

bool SessionChecker::Enabled() const { return !impl_->s.identityUrl.empty(); }

SessionChecker::Verdict SessionChecker::Check(const std::string& uid, std::int64_t issuedAt,
                                              std::optional<std::int64_t> generation) {
    if (!Enabled()) return Verdict::Valid;
    std::lock_guard lock(impl_->worker.Mutex());
    bool ask = false;
    const auto* found = impl_->answers.Find(uid, Clock::now(), ask);
    if (ask) impl_->worker.Wake();
    if (!found) return Verdict::Pending;
    const auto& a = *found;
    if (!a.exists) return Verdict::Revoked;
    // A token minted before sessions carried their generation counts from the last change.
    const bool current = generation ? *generation == a.generation : issuedAt >= a.validSince;
    return current ? Verdict::Valid : Verdict::Revoked;
}

void SessionChecker::Watch(const std::string& uid) {
    if (!Enabled()) return;
    std::lock_guard lock(impl_->worker.Mutex());
    ++impl_->watched[uid];
}

void SessionChecker::Unwatch(const std::string& uid) {
    if (!Enabled()) return;
    std::lock_guard lock(impl_->worker.Mutex());
    auto it = impl_->watched.find(uid);
    if (it != impl_->watched.end() && --it->second <= 0) impl_->watched.erase(it);
}

std::vector<std::string> SessionChecker::TakeChanged() {
    if (!Enabled()) return {};
    std::lock_guard lock(impl_->worker.Mutex());
    return std::exchange(impl_->changed, {});
}

}  // namespace rooms
