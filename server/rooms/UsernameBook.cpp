#include "server/rooms/UsernameBook.h"

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>

#include "server/rooms/AnswerCache.h"
#include "server/rooms/HttpWorker.h"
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
    AnswerCache<std::string> owners{std::chrono::seconds(1)};  // name -> owner's uid, empty: free
    HttpWorker worker{"usernames", "nicknames wait"};  // last: it stops before what it touches goes

    // One name a round.
    std::optional<HttpWorker::Round> Pick() {
        const auto waiting = owners.Waiting(1);
        if (waiting.empty()) return std::nullopt;
        auto reply = std::make_shared<nlohmann::json>();
        return HttpWorker::Round{
            [this, name = waiting.front(), reply](httplib::Client& http, const server::http::HttpAddress& at,
                                                 std::string& why) {
                std::string path = at.path + "/usernames/" + PercentEncoded(name) + ".json?auth=" + PercentEncoded(s.credential);
                if (!at.query.empty()) path += "&" + at.query;
                const auto res = http.Get(path);
                if (res && res->status == 200) *reply = nlohmann::json::parse(res->body, nullptr, false);
                const bool ok = reply->is_string() || reply->is_null();
                if (!ok) why = res ? std::to_string(res->status) : httplib::to_string(res.error());
                return ok;
            },
            [this, name = waiting.front(), reply] {
                const auto at = Clock::now();
                owners.Keep(name, reply->is_string() ? reply->get<std::string>() : std::string(), at);
                owners.DropStale(at, [](const std::string&) { return false; });
            }};
    }
};

UsernameBook::UsernameBook(UsernameSettings settings) : impl_(std::make_unique<Impl>()) {
    impl_->s = std::move(settings);
    if (impl_->s.refreshSeconds < 1) impl_->s.refreshSeconds = 1;
    impl_->owners = AnswerCache<std::string>(std::chrono::seconds(impl_->s.refreshSeconds));
    if (Enabled()) impl_->worker.Start(impl_->s.databaseUrl, [impl = impl_.get()] { return impl->Pick(); });
}

UsernameBook::~UsernameBook() { impl_->worker.Stop(); }

bool UsernameBook::Enabled() const { return !impl_->s.databaseUrl.empty(); }

UsernameBook::Verdict UsernameBook::Check(const std::string& uid, const std::string& name) {
    if (!Enabled()) return Verdict::Owned;
    if (!CanBeKey(name)) return Verdict::NotOwned;
    std::lock_guard lock(impl_->worker.Mutex());
    bool ask = false;
    const std::string* owner = impl_->owners.Find(name, Clock::now(), ask);
    if (ask) impl_->worker.Wake();
    if (!owner) return Verdict::Pending;
    return *owner == uid ? Verdict::Owned : Verdict::NotOwned;
}

}  // namespace rooms
