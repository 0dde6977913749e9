#pragma once
// A thread that asks one HTTP service on the room loop's behalf. The loop leaves its questions
// under the worker's lock and never waits for an answer; the worker picks one round of work, asks
// with the lock released, and keeps the answer under the lock again. A service that does not
// answer is logged once and asked again a second later.
#include <httplib.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "server/common/http/Url.h"

namespace rooms {

class HttpWorker {
public:
    struct Round {
        // Runs without the lock; false when the service gave no usable answer, with why.
        std::function<bool(httplib::Client& http, const server::http::HttpAddress& at, std::string& why)> ask;
        // Runs under the lock once ask answered.
        std::function<void()> keep;
    };
    // Runs under the lock; nullopt when there is nothing to ask now.
    using Picker = std::function<std::optional<Round>()>;

    // label starts the log lines; waiting says what goes unserved while the service is silent.
    HttpWorker(std::string label, std::string waiting);
    ~HttpWorker();  // stops the thread
    HttpWorker(const HttpWorker&) = delete;
    HttpWorker& operator=(const HttpWorker&) = delete;

    // An address that does not parse is logged and leaves the worker idle.
    void Start(const std::string& url, Picker pick);
    // Owners stop the worker before the state its rounds touch goes away.
    void Stop();

    std::mutex& Mutex() { return m_; }
    // Call with the lock held (or just after): a question is waiting.
    void Wake() { cv_.notify_all(); }

private:
    void Loop(const std::string& url, const Picker& pick);

    std::string label_, waiting_;
    std::mutex m_;
    std::condition_variable cv_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace rooms
