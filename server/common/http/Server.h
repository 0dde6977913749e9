#pragma once
// A strict, event-driven HTTP/1.1 server: connections stay open without a request cap, pipelined
// requests are answered in order, a request must arrive within its deadlines, and only one
// Content-Length or chunked framing is accepted (anything else is refused and the connection
// closed, as is every connection whose body was refused, so no unread rest passes for a request).
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "server/common/http/Message.h"

namespace server::http {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;                                    // 0 picks a free port
    int threads = 4;                                 // requests served in parallel
    std::size_t maxHeaderBytes = 64 * 1024;          // request line and header fields together
    std::chrono::milliseconds idleTimeout{60000};    // a kept-alive connection waiting for its next request
    std::chrono::milliseconds headerTimeout{10000};  // from a request's first byte to the end of its header
    std::chrono::milliseconds bodyGrace{5000};       // a body may take this long plus its size at the rate below
    std::size_t minBodyBytesPerSecond = 64 * 1024;
    std::chrono::milliseconds writeTimeout{30000};   // a reply the client does not read
    std::size_t maxConnections = 10000;
    // After its work a loop serving one connection keeps looking for more this long before it
    // sleeps: a client that answers back at once then finds it awake, not waiting to be woken.
    std::chrono::microseconds spinBeforeSleep{0};
};

class Server {
public:
    using Handler = std::function<void(Request, Reply)>;
    // The most body bytes (after inflating) a request to this method and decoded path may carry.
    using BodyLimit = std::function<std::size_t(const std::string& method, const std::string& path)>;
    // The body of the server's own refusals (400 malformed, 413 too large, 415 unknown encoding).
    using Refusal = std::function<Response(int status, const std::string& text)>;
    // Called as each reply is about to be written; on a server thread, so keep it quick.
    using Log = std::function<void(const Request&, int status)>;

    Server(ServerOptions options, Handler handler, BodyLimit bodyLimit, Refusal refusal, Log log = {});
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds host:port and returns the port; throws std::runtime_error when it cannot.
    int Bind();
    // Serves until Stop(); returns at once if Bind() was not called or Stop() came first.
    void Run();
    // Safe from any thread, also before Run().
    void Stop();

    struct Impl;  // shared with the connections it serves

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace server::http
