#include "tests/support/FaultProxy.h"

#include <stdexcept>

#include <httplib.h>

namespace citybus::test {

namespace {

bool Hop(const std::string& name) {
    std::string n;
    for (char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return n == "host" || n == "content-length" || n == "connection" || n == "accept-encoding" ||
           n == "transfer-encoding" || n == "content-encoding" || n == "keep-alive";
}

}  // namespace

FaultProxy::FaultProxy(std::string upstreamBase) : upstream_(std::move(upstreamBase)), server_(std::make_unique<httplib::Server>()) {
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        size_t index;
        {
            std::lock_guard lock(mutex_);
            index = seen_.size();
            seen_.push_back({req.method, req.path});
        }
        struct Answer {
            FaultProxy* proxy;
            size_t index;
            ~Answer() {
                std::lock_guard lock(proxy->mutex_);
                proxy->seen_[index].answered = true;
            }
        } answer{this, index};
        Fault fault;
        bool faulty = Take(req.method, req.path, fault);
        if (faulty && !fault.holdAnswer && !WaitOrStop(fault.delay)) {
            res.status = 503;
            return;
        }
        if (faulty && fault.status != 0) {
            res.status = fault.status;
            res.set_content(R"({"error":"injected fault"})", "application/json");
            return;
        }
        httplib::Client client(upstream_);
        client.set_read_timeout(30, 0);
        httplib::Request out;
        out.method = req.method;
        out.path = req.target;
        out.body = req.body;
        for (const auto& [name, value] : req.headers)
            if (!Hop(name)) out.headers.emplace(name, value);
        auto result = client.send(out);
        if (!result) {
            res.status = 502;
            return;
        }
        if (faulty && fault.holdAnswer && !WaitOrStop(fault.delay)) {
            res.status = 503;
            return;
        }
        res.status = result->status;
        for (const auto& [name, value] : result->headers)
            if (!Hop(name)) res.headers.emplace(name, value);
        res.body = result->body;
    };
    server_->Get(".*", handle);
    server_->Post(".*", handle);
    server_->Put(".*", handle);
    server_->Patch(".*", handle);
    server_->Delete(".*", handle);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the fault proxy cannot listen");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
}

FaultProxy::~FaultProxy() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

void FaultProxy::Add(Fault fault) {
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(fault));
}

void FaultProxy::Clear() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

int FaultProxy::Count(const std::string& method, const std::string& path) const { return Tally(method, path, false); }

int FaultProxy::Answered(const std::string& method, const std::string& path) const { return Tally(method, path, true); }

int FaultProxy::Tally(const std::string& method, const std::string& path, bool answeredOnly) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const Seen& s : seen_)
        if ((method.empty() || s.method == method) && s.path.find(path) != std::string::npos && (!answeredOnly || s.answered))
            ++n;
    return n;
}

bool FaultProxy::Take(const std::string& method, const std::string& path, Fault& out) {
    std::lock_guard lock(mutex_);
    for (Fault& f : faults_) {
        if (f.times == 0) continue;
        if (!f.method.empty() && f.method != method) continue;
        if (path.find(f.path) == std::string::npos) continue;
        if (f.times > 0) --f.times;
        out = f;
        return true;
    }
    return false;
}

bool FaultProxy::WaitOrStop(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex_);
    return !wake_.wait_for(lock, delay, [this] { return stopping_; });
}

}  // namespace citybus::test
