#include "server/rooms/HttpWorker.h"

#include <chrono>

#include "server/rooms/Logging.h"

namespace rooms {

HttpWorker::HttpWorker(std::string label, std::string waiting) : label_(std::move(label)), waiting_(std::move(waiting)) {}

HttpWorker::~HttpWorker() { Stop(); }

void HttpWorker::Start(const std::string& url, Picker pick) {
    thread_ = std::thread([this, url, pick = std::move(pick)] { Loop(url, pick); });
}

void HttpWorker::Stop() {
    {
        std::lock_guard lock(m_);
        stop_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void HttpWorker::Loop(const std::string& url, const Picker& pick) {
    const auto address = server::http::SplitHttpAddress(url);
    if (!address) {
        Log("{}: cannot use the address of the service; {}", label_, waiting_);
        return;
    }
    httplib::Client http(address->origin);
    http.set_connection_timeout(3);
    http.set_read_timeout(5);
    bool failing = false;
    std::unique_lock lock(m_);
    while (!stop_) {
        std::optional<Round> round = pick();
        if (!round) {
            cv_.wait_for(lock, std::chrono::milliseconds(200));
            continue;
        }
        lock.unlock();
        std::string why;
        const bool ok = round->ask(http, *address, why);
        if (!ok && !failing) Log("{}: the service did not answer ({}); {}", label_, why, waiting_);
        failing = !ok;
        lock.lock();
        if (!ok) {
            cv_.wait_for(lock, std::chrono::seconds(1), [&] { return stop_; });
            continue;
        }
        if (round->keep) round->keep();
    }
}

}  // namespace rooms
