#include "engine/net/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "engine/core/Debug.h"
#include "engine/core/MainLoop.h"

namespace engine {

namespace {

// Requests queued or on the wire at once; beyond this a request fails at once instead of piling up.
constexpr size_t kMaxInFlight = 512;

bool SameHeaderName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

std::shared_ptr<WebRequest> WithBody(std::shared_ptr<WebRequest> request, std::string body,
                                     const std::string& contentType) {
    request->body = std::move(body);
    if (!contentType.empty()) request->SetRequestHeader("Content-Type", contentType);
    return request;
}

}  // namespace

// One thread drives every transfer through a curl multi handle, so a slow server never holds
// up the others. Lives until process exit, when its destructor stops and joins the thread.
// The worker never keeps a reference to a request it has handed back: the main thread must be
// the one to destroy it, and with it the completion actions and whatever game state they hold.
class WebRequestWorker {
public:
    struct Job {
        std::shared_ptr<WebRequest> request;
        std::string method;
        std::string url;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        double timeout = 0;
        std::size_t maxResponseBytes = WebRequest::kDefaultMaxResponseBytes;
    };

    static WebRequestWorker& Instance() {
        static WebRequestWorker worker;
        return worker;
    }

    bool Enqueue(Job job) {
        {
            std::lock_guard lock(mutex_);
            if (inFlight_ >= kMaxInFlight) return false;
            ++inFlight_;
            queue_.push_back(std::move(job));
        }
        curl_multi_wakeup(multi_);
        return true;
    }

    ~WebRequestWorker() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        curl_multi_wakeup(multi_);
        if (thread_.joinable()) thread_.join();
        for (auto& [easy, transfer] : active_) {
            curl_multi_remove_handle(multi_, easy);
            Release(*transfer);
        }
        curl_multi_cleanup(multi_);
        curl_global_cleanup();
    }

private:
    struct Transfer {
        std::shared_ptr<WebRequest> request;
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        std::string response;
        std::string statusLine;
        std::size_t maxResponseBytes = 0;
        bool tooLarge = false;
        char errorBuffer[CURL_ERROR_SIZE] = {};
    };

    WebRequestWorker() {
        // Completions go through the main loop's queue: make sure it is built first so it is
        // destroyed after this worker at exit.
        MainLoop::HasPosted();
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
        thread_ = std::thread([this] { Run(); });
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* transfer = static_cast<Transfer*>(user);
        const size_t n = size * count;
        if (n > transfer->maxResponseBytes - transfer->response.size()) {
            // Returning short ends the transfer with a write error.
            transfer->tooLarge = true;
            return 0;
        }
        transfer->response.append(data, n);
        return n;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        std::string line(data, size * count);
        if (line.rfind("HTTP/", 0) == 0) {
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
            static_cast<Transfer*>(user)->statusLine = line;
        }
        return size * count;
    }

    void Run() {
        for (;;) {
            std::deque<Job> jobs;
            {
                std::lock_guard lock(mutex_);
                if (stop_) return;
                jobs.swap(queue_);
            }
            for (auto& job : jobs) Start(std::move(job));
            jobs.clear();
            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &left))
                if (msg->msg == CURLMSG_DONE) Finish(msg->easy_handle, msg->data.result);
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
    }

    void Start(Job&& job) {
        CURL* easy = curl_easy_init();
        if (!easy) {
            Post(std::move(job.request), {WebRequest::Result::ConnectionError, 0, {}, "Could not start the request"});
            return;
        }
        auto transfer = std::make_unique<Transfer>();
        transfer->request = std::move(job.request);
        transfer->easy = easy;
        transfer->maxResponseBytes = job.maxResponseBytes;
        curl_easy_setopt(easy, CURLOPT_URL, job.url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
        // A declared length over the bound is refused before any of the body comes.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.maxResponseBytes));
        if (job.timeout > 0)
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::max(1L, static_cast<long>(job.timeout * 1000.0)));

        if (job.method == "GET") {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        } else if (job.method == "HEAD") {
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else {
            if (job.method == "POST") curl_easy_setopt(easy, CURLOPT_POST, 1L);
            else curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, job.method.c_str());
            if (!job.body.empty() || job.method != "DELETE") {
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
                curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, job.body.c_str());
            }
        }
        for (const auto& [name, value] : job.headers)
            transfer->headers = curl_slist_append(transfer->headers, (name + ": " + value).c_str());
        // No "Expect: 100-continue" round trip before larger bodies.
        transfer->headers = curl_slist_append(transfer->headers, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);

        curl_multi_add_handle(multi_, easy);
        active_[easy] = std::move(transfer);
    }

    void Finish(CURL* easy, CURLcode code) {
        auto it = active_.find(easy);
        if (it == active_.end()) return;
        std::unique_ptr<Transfer> transfer = std::move(it->second);
        active_.erase(it);
        curl_multi_remove_handle(multi_, easy);

        WebRequest::Outcome outcome;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &outcome.responseCode);
        outcome.text = std::move(transfer->response);
        if (transfer->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            outcome.result = WebRequest::Result::ConnectionError;
            outcome.text.clear();
            outcome.error = "reply larger than " + std::to_string(transfer->maxResponseBytes) + " bytes";
        } else if (code != CURLE_OK) {
            outcome.result = WebRequest::Result::ConnectionError;
            outcome.error = transfer->errorBuffer[0] ? transfer->errorBuffer : curl_easy_strerror(code);
        } else if (outcome.responseCode >= 400) {
            outcome.result = WebRequest::Result::ProtocolError;
            outcome.error = transfer->statusLine.empty() ? "HTTP " + std::to_string(outcome.responseCode)
                                                         : transfer->statusLine;
        } else {
            outcome.result = WebRequest::Result::Success;
        }
        std::shared_ptr<WebRequest> request = std::move(transfer->request);
        Release(*transfer);
        Post(std::move(request), std::move(outcome));
    }

    // Takes the worker's last reference along to the main thread.
    void Post(std::shared_ptr<WebRequest> request, WebRequest::Outcome outcome) {
        {
            std::lock_guard lock(mutex_);
            --inFlight_;
        }
        MainLoop::Post([request = std::move(request), outcome = std::move(outcome)]() mutable {
            request->Complete(std::move(outcome));
        });
    }

    static void Release(Transfer& transfer) {
        curl_easy_cleanup(transfer.easy);
        curl_slist_free_all(transfer.headers);
        transfer.easy = nullptr;
        transfer.headers = nullptr;
    }

    std::mutex mutex_;
    std::deque<Job> queue_;
    size_t inFlight_ = 0;
    bool stop_ = false;
    CURLM* multi_ = nullptr;
    std::map<CURL*, std::unique_ptr<Transfer>> active_;  // worker thread only
    std::thread thread_;
};

WebRequest::WebRequest(Passkey, std::string method_, std::string url_)
    : method(std::move(method_)), url(std::move(url_)) {}

std::shared_ptr<WebRequest> WebRequest::Create(std::string method, std::string url) {
    return std::make_shared<WebRequest>(Passkey{}, std::move(method), std::move(url));
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) { return Create("GET", std::move(url)); }

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string body, const std::string& contentType) {
    return WithBody(Create("POST", std::move(url)), std::move(body), contentType);
}

std::shared_ptr<WebRequest> WebRequest::Put(std::string url, std::string body, const std::string& contentType) {
    return WithBody(Create("PUT", std::move(url)), std::move(body), contentType);
}

std::shared_ptr<WebRequest> WebRequest::Patch(std::string url, std::string body, const std::string& contentType) {
    return WithBody(Create("PATCH", std::move(url)), std::move(body), contentType);
}

std::shared_ptr<WebRequest> WebRequest::Delete(std::string url) { return Create("DELETE", std::move(url)); }

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    for (auto& [n, v] : headers_)
        if (SameHeaderName(n, name)) {
            v = value;
            return;
        }
    headers_.emplace_back(name, value);
}

WebRequest::SendOperation WebRequest::SendWebRequest() {
    if (sent_) throw std::logic_error("a web request is sent only once");
    sent_ = true;
    WebRequestWorker::Job job{shared_from_this(), method, url, body, headers_, timeout, maxResponseBytes};
    if (!WebRequestWorker::Instance().Enqueue(std::move(job))) {
        Outcome outcome;
        outcome.error = "Too many web requests in flight";
        auto self = shared_from_this();
        MainLoop::Post([self, outcome]() mutable { self->Complete(std::move(outcome)); });
    }
    return SendOperation{shared_from_this()};
}

void WebRequest::Suspend(Routine::Handle h) {
    auto done = [self = shared_from_this()] { return self->isDone; };
    WaitUntil(done).await_suspend(h);
}

void WebRequest::Complete(Outcome outcome) {
    result = outcome.result;
    responseCode = outcome.responseCode;
    downloadHandler.text = std::move(outcome.text);
    error = std::move(outcome.error);
    isDone = true;
    // One failing action must not keep the others from running.
    for (size_t i = 0; i < completed.size(); ++i) {
        try {
            completed[i](*this);
        } catch (const std::exception& e) {
            Debug::LogError(std::string("web request completion failed: ") + e.what());
        } catch (...) {
            Debug::LogError("web request completion failed");
        }
    }
}

}  // namespace engine
