#pragma once
// HTTP requests run by libcurl on a worker thread. The outcome is handed to the main thread
// and applied during a frame, so `isDone`, the result fields and the `completed` actions are
// only ever seen from game code.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    enum class Result { InProgress, Success, ConnectionError, ProtocolError };

    struct DownloadHandler {
        std::string text;
    };

    static std::shared_ptr<WebRequest> Create(std::string method, std::string url);
    static std::shared_ptr<WebRequest> Get(std::string url);
    static std::shared_ptr<WebRequest> Post(std::string url, std::string body,
                                            const std::string& contentType = "application/json");
    static std::shared_ptr<WebRequest> Put(std::string url, std::string body,
                                           const std::string& contentType = "application/json");
    static std::shared_ptr<WebRequest> Patch(std::string url, std::string body,
                                             const std::string& contentType = "application/json");
    static std::shared_ptr<WebRequest> Delete(std::string url);

    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // Settings, read when the request is sent.
    std::string method;
    std::string url;
    std::string body;
    double timeout = 0;  // seconds for the whole exchange; 0 waits as long as it takes
    // The largest reply body taken; a longer one fails the request as a connection error, so a
    // wrong or hostile server cannot fill the memory. Each kind of request sets its own bound.
    static constexpr std::size_t kDefaultMaxResponseBytes = 16u << 20;
    std::size_t maxResponseBytes = kDefaultMaxResponseBytes;
    void SetRequestHeader(const std::string& name, const std::string& value);
    const std::vector<std::pair<std::string, std::string>>& requestHeaders() const { return headers_; }

    // Run in order on the main thread once the request is done, whatever its result.
    std::vector<std::function<void(WebRequest&)>> completed;

    // What SendWebRequest hands back, so a routine can `co_await request->SendWebRequest();`.
    struct SendOperation {
        std::shared_ptr<WebRequest> webRequest;
        bool await_ready() const noexcept { return webRequest->isDone; }
        void await_suspend(Routine::Handle h) { webRequest->Suspend(h); }
        void await_resume() const noexcept {}
    };

    // Starts the request; a request is sent once (std::logic_error on a second send).
    SendOperation SendWebRequest();

    // Outcome, filled in during the frame that completes the request.
    bool isDone = false;
    Result result = Result::InProgress;
    long responseCode = 0;           // the HTTP status, 0 when no answer came
    DownloadHandler downloadHandler; // the reply body, also for error statuses
    std::string error;               // empty on success
    bool isNetworkError() const { return result == Result::ConnectionError; }
    bool isHttpError() const { return result == Result::ProtocolError; }

    // co_await *request: resumes once the request is done. The routine holds the request, not a
    // reference to it (GCC 12 copies an lvalue that is its own awaiter).
    SendOperation operator co_await() { return SendOperation{shared_from_this()}; }

private:
    friend class WebRequestWorker;
    struct Passkey {};

public:
    WebRequest(Passkey, std::string method, std::string url);

private:
    // What the worker found; applied on the main thread by Complete.
    struct Outcome {
        Result result = Result::ConnectionError;
        long responseCode = 0;
        std::string text;
        std::string error;
    };
    void Complete(Outcome outcome);
    void Suspend(Routine::Handle h);

    std::vector<std::pair<std::string, std::string>> headers_;
    bool sent_ = false;
};

}  // namespace engine
