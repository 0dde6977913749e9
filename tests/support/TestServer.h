#pragma once
// A tiny HTTP/1.1 server on a free loopback port for the web-request tests: one thread per
// connection, one request per connection, replies chosen by the test's handler. Also the frame
// pump that waits (on the wall clock, briefly) for a real server's answer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Pump.h"
#include "engine/core/MainLoop.h"

namespace citybus::test {

struct HttpExchange {
    std::string method;
    std::string target;  // path and query as sent
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

struct ServerReply {
    int status = 200;
    std::string body;
    std::chrono::milliseconds delay{0};  // before answering; cut short when the server stops
};

class LoopbackHttpServer {
public:
    using Handler = std::function<ServerReply(const HttpExchange&)>;

    explicit LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 64) != 0)
            throw std::runtime_error("test server cannot listen");
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        acceptor_ = std::thread([this] { Accept(); });
    }

    ~LoopbackHttpServer() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        acceptor_.join();
        for (auto& t : connections_) t.join();
        ::close(listener_);
    }

    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

    std::vector<HttpExchange> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    static int UnusedPort() { return citybus::test::UnusedLoopbackPort(); }

private:
    bool Stopping() {
        std::lock_guard lock(mutex_);
        return stop_;
    }

    void Accept() {
        while (!Stopping()) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) continue;
            connections_.emplace_back([this, fd] { Serve(fd); });
        }
    }

    static std::string Lower(std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    }

    void Serve(int fd) {
        timeval tv{2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        std::string data;
        char buf[4096];
        size_t headerEnd;
        while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return Close(fd);
            data.append(buf, static_cast<size_t>(n));
        }
        HttpExchange ex;
        size_t lineEnd = data.find("\r\n");
        std::string requestLine = data.substr(0, lineEnd);
        size_t s1 = requestLine.find(' '), s2 = requestLine.rfind(' ');
        ex.method = requestLine.substr(0, s1);
        ex.target = requestLine.substr(s1 + 1, s2 - s1 - 1);
        for (size_t pos = lineEnd + 2; pos < headerEnd;) {
            size_t end = data.find("\r\n", pos);
            std::string line = data.substr(pos, end - pos);
            size_t colon = line.find(':');
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            ex.headers[Lower(line.substr(0, colon))] = value;
            pos = end + 2;
        }
        size_t length = ex.headers.count("content-length") ? std::stoul(ex.headers["content-length"]) : 0;
        ex.body = data.substr(headerEnd + 4);
        while (ex.body.size() < length) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return Close(fd);
            ex.body.append(buf, static_cast<size_t>(n));
        }
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(ex);
        }
        ServerReply reply = handler_(ex);
        {
            std::unique_lock lock(mutex_);
            if (wake_.wait_for(lock, reply.delay, [this] { return stop_; })) return Close(fd);
        }
        std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) +
                          "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(reply.body.size()) +
                          "\r\nConnection: close\r\n\r\n" + reply.body;
        ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
        Close(fd);
    }

    static void Close(int fd) {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }

    static std::string Reason(int status) {
        switch (status) {
            case 200: return "OK";
            case 400: return "Bad Request";
            case 401: return "Unauthorized";
            case 404: return "Not Found";
            case 500: return "Internal Server Error";
            default: return "Status";
        }
    }

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::vector<HttpExchange> requests_;
    std::thread acceptor_;
    std::vector<std::thread> connections_;  // acceptor thread only, joined after it ends
};

using citybus::test::PumpUntil;

// Waits, without stepping, until another thread has posted work for the next frame.
inline bool WaitForPosted(double wallSeconds = 5.0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    while (!engine::MainLoop::HasPosted()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace citybus::test
