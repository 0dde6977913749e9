#include "tests/support/FaultProxy.h"

#include <httplib.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace citybus::test {

namespace {

enum class Kind { Answer, Drop, Die, Fault };

struct Rule {
    std::string method;
    std::string path;
    Kind kind = Kind::Answer;
    int status = 200;
    std::string body;
    FaultProxy::Passing passing = FaultProxy::NotForwarded;
    std::function<void()> die;
    std::chrono::milliseconds delay{0};
    bool holdAnswer = false;
    int times = -1;
};

// A rule for the requests of `method` (empty: any) whose path holds `path`, used `times` times.
Rule Matching(std::string method, std::string path, Kind kind, int times) {
    Rule rule;
    rule.method = std::move(method);
    rule.path = std::move(path);
    rule.kind = kind;
    rule.times = times;
    return rule;
}

// Headers of one connection, not of the exchange: the proxy's own connections set them.
bool HopByHop(const std::string& name) {
    std::string n;
    for (char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return n == "host" || n == "content-length" || n == "connection" || n == "accept-encoding" ||
           n == "transfer-encoding" || n == "content-encoding" || n == "keep-alive" || n == "content-type";
}

std::string PathOf(const std::string& target) { return target.substr(0, target.find('?')); }

bool Matches(const std::string& method, const std::string& path, const std::string& wantMethod,
             const std::string& wantPath) {
    return (wantMethod.empty() || wantMethod == method) && path.find(wantPath) != std::string::npos;
}

// The reply's headers, then the connection closed before its body.
void CutShort(httplib::Response& res) {
    res.status = 200;
    res.set_content_provider(16, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
}

}  // namespace

struct FaultProxy::Impl {
    std::string upstream;
    httplib::Server server;
    std::thread thread;
    int port = 0;
    mutable std::mutex mutex;
    std::vector<Rule> rules;
    std::vector<std::string> seen;
    std::vector<bool> answered;  // by the index in `seen`
    int applied = 0;
    std::condition_variable wake;
    bool stopping = false;

    void AddRule(Rule rule) {
        std::lock_guard lock(mutex);
        rules.push_back(std::move(rule));
    }

    // False when the proxy stops first.
    bool WaitOrStop(std::chrono::milliseconds delay) {
        std::unique_lock lock(mutex);
        return !wake.wait_for(lock, delay, [this] { return stopping; });
    }

    // The rule for this request, its use counted; none passes the request on.
    std::optional<Rule> Take(const std::string& method, const std::string& target, size_t& index) {
        std::lock_guard lock(mutex);
        index = seen.size();
        seen.push_back(method + " " + target);
        answered.push_back(false);
        const std::string path = PathOf(target);
        for (Rule& rule : rules) {
            if (rule.times == 0 || !Matches(method, path, rule.method, rule.path)) continue;
            if (rule.times > 0) --rule.times;
            // A death counts once the server is dead, so that a test waiting for it never races the kill.
            if (rule.kind != Kind::Die) ++applied;
            return rule;
        }
        return std::nullopt;
    }

    // Passes the request to the cloud; false when the cloud did not answer.
    bool Forward(const httplib::Request& req, httplib::Response& res) {
        httplib::Client client(upstream);
        client.set_url_encode(false);
        client.set_connection_timeout(5);
        client.set_read_timeout(60);
        client.set_write_timeout(60);
        httplib::Request out;
        out.method = req.method;
        out.path = req.target;
        out.body = req.body;
        for (const auto& [name, value] : req.headers)
            if (!HopByHop(name)) out.headers.emplace(name, value);
        auto result = client.send(out);
        if (!result) return false;
        res.status = result->status;
        for (const auto& [name, value] : result->headers)
            if (!HopByHop(name)) res.headers.emplace(name, value);
        res.set_content(result->body, result->get_header_value("Content-Type").empty()
                                          ? "application/json"
                                          : result->get_header_value("Content-Type").c_str());
        return true;
    }

    void Handle(const httplib::Request& req, httplib::Response& res) {
        size_t index = 0;
        std::optional<Rule> rule = Take(req.method, req.target, index);
        struct Done {
            Impl* impl;
            size_t index;
            ~Done() {
                std::lock_guard lock(impl->mutex);
                impl->answered[index] = true;
            }
        } done{this, index};
        if (!rule) {
            if (!Forward(req, res)) CutShort(res);
            return;
        }
        switch (rule->kind) {
            case Kind::Answer:
                res.status = rule->status;
                res.set_content(rule->body, "application/json");
                return;
            case Kind::Drop:
                if (rule->passing == Forwarded) {
                    httplib::Response ignored;
                    Forward(req, ignored);
                }
                CutShort(res);
                return;
            case Kind::Die:
                if (rule->passing == Forwarded) {
                    httplib::Response ignored;
                    Forward(req, ignored);
                }
                if (rule->die) rule->die();
                {
                    std::lock_guard lock(mutex);
                    ++applied;
                }
                CutShort(res);
                return;
            case Kind::Fault:
                if (!rule->holdAnswer && !WaitOrStop(rule->delay)) {
                    res.status = 503;
                    return;
                }
                if (rule->status != 0) {
                    res.status = rule->status;
                    res.set_content(R"({"error":"injected fault"})", "application/json");
                    return;
                }
                if (!Forward(req, res)) return CutShort(res);
                if (rule->holdAnswer && !WaitOrStop(rule->delay)) res.status = 503;
                return;
        }
    }
};

FaultProxy::FaultProxy(std::string upstreamBaseUrl) : impl_(std::make_unique<Impl>()) {
    impl_->upstream = std::move(upstreamBaseUrl);
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { impl_->Handle(req, res); };
    impl_->server.Get(".*", handler);
    impl_->server.Post(".*", handler);
    impl_->server.Put(".*", handler);
    impl_->server.Patch(".*", handler);
    impl_->server.Delete(".*", handler);
    impl_->server.set_payload_max_length(64u << 20);
    // The game keeps many connections open at once (a menu start reads a dozen kinds side by side).
    impl_->server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    impl_->port = impl_->server.bind_to_any_port("127.0.0.1");
    if (impl_->port <= 0) throw std::runtime_error("the fault proxy cannot listen");
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FaultProxy::~FaultProxy() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

int FaultProxy::Port() const { return impl_->port; }

std::string FaultProxy::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }

void FaultProxy::Answer(const std::string& method, const std::string& path, int status, std::string body, int times) {
    Rule rule = Matching(method, path, Kind::Answer, times);
    rule.status = status;
    rule.body = std::move(body);
    impl_->AddRule(std::move(rule));
}

void FaultProxy::Drop(const std::string& method, const std::string& path, Passing passing, int times) {
    Rule rule = Matching(method, path, Kind::Drop, times);
    rule.passing = passing;
    impl_->AddRule(std::move(rule));
}

void FaultProxy::DieAt(const std::string& method, const std::string& path, std::function<void()> die, Passing passing) {
    Rule rule = Matching(method, path, Kind::Die, 1);
    rule.passing = passing;
    rule.die = std::move(die);
    impl_->AddRule(std::move(rule));
}

void FaultProxy::Add(Fault fault) {
    Rule rule = Matching(std::move(fault.method), std::move(fault.path), Kind::Fault, fault.times);
    rule.status = fault.status;
    rule.delay = fault.delay;
    rule.holdAnswer = fault.holdAnswer;
    impl_->AddRule(std::move(rule));
}

void FaultProxy::Clear() {
    std::lock_guard lock(impl_->mutex);
    impl_->rules.clear();
}

std::vector<std::string> FaultProxy::Seen() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->seen;
}

int FaultProxy::Count(const std::string& method, const std::string& path) const {
    std::lock_guard lock(impl_->mutex);
    int n = 0;
    for (const std::string& line : impl_->seen) {
        auto space = line.find(' ');
        if (Matches(line.substr(0, space), PathOf(line.substr(space + 1)), method, path)) ++n;
    }
    return n;
}

int FaultProxy::Answered(const std::string& method, const std::string& path) const {
    std::lock_guard lock(impl_->mutex);
    int n = 0;
    for (size_t i = 0; i < impl_->seen.size(); ++i) {
        const std::string& line = impl_->seen[i];
        auto space = line.find(' ');
        if (impl_->answered[i] && Matches(line.substr(0, space), PathOf(line.substr(space + 1)), method, path)) ++n;
    }
    return n;
}

int FaultProxy::Applied() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->applied;
}

}  // namespace citybus::test
