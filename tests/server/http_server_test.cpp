// The HTTP layer against hostile and odd clients, over raw sockets: framing, smuggling,
// pipelining, slow senders and many connections.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "server/common/http/Server.h"

namespace citybus::test {
namespace {

using namespace std::chrono_literals;

class RawSocket {
public:
    explicit RawSocket(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~RawSocket() { ::close(fd_); }
    bool Connected() const { return connected_; }
    bool Send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Everything until the server closes (or, with until, until that text came), or what came
    // before the wait ran out.
    std::string ReadUntilClosed(std::chrono::milliseconds wait = 5000ms, const std::string& until = "") {
        std::string all;
        const auto end = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{fd_, POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (::poll(&p, 1, static_cast<int>(std::max<long>(1, left.count()))) <= 0) break;
            char buf[8192];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) {
                closed_ = true;
                break;
            }
            all.append(buf, static_cast<std::size_t>(n));
            if (!until.empty() && all.find(until) != std::string::npos) break;
        }
        return all;
    }
    bool Closed() const { return closed_; }

private:
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
};

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::string Gzip(const std::string& data) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(compressBound(static_cast<uLong>(data.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

class HttpServerTest : public ::testing::Test {
protected:
    void SetUp() override { Start({}); }
    void TearDown() override { StopServer(); }

    void Start(server::http::ServerOptions options) {
        StopServer();
        options.port = 0;
        options.threads = 4;
        httpServer = std::make_unique<server::http::Server>(
            options,
            [this](server::http::Request req, server::http::Reply reply) {
                {
                    std::lock_guard lock(mutex);
                    seen.push_back(req.method + " " + req.path);
                }
                server::http::Response res;
                res.contentType = "text/plain";
                res.body = req.method + " " + req.path + " " + std::to_string(req.body.size());
                reply(std::move(res));
            },
            [](const std::string&, const std::string&) -> std::size_t { return 1000; },
            [](int status, const std::string& text) {
                server::http::Response res;
                res.status = status;
                res.body = text;
                return res;
            });
        port = httpServer->Bind();
        runner = std::thread([this] { httpServer->Run(); });
    }
    void StopServer() {
        if (!httpServer) return;
        httpServer->Stop();
        runner.join();
        httpServer.reset();
    }
    std::vector<std::string> Seen() {
        std::lock_guard lock(mutex);
        return seen;
    }

    std::unique_ptr<server::http::Server> httpServer;
    std::thread runner;
    int port = 0;
    std::mutex mutex;
    std::vector<std::string> seen;
};

TEST_F(HttpServerTest, PipelinedRequestsAreAnsweredInOrderOnOneLastingConnection) {
    RawSocket s(port);
    ASSERT_TRUE(s.Connected());
    std::string burst;
    for (int i = 0; i < 300; ++i) burst += "GET /r" + std::to_string(i) + " HTTP/1.1\r\nHost: x\r\n\r\n";
    burst += "PUT /last HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nConnection: close\r\n\r\nabc";
    ASSERT_TRUE(s.Send(burst));
    const std::string replies = s.ReadUntilClosed();
    EXPECT_TRUE(s.Closed());
    EXPECT_EQ(Count(replies, "HTTP/1.1 200"), 301u) << "no cap on requests per connection";
    std::size_t at = 0;
    for (int i = 0; i < 300; ++i) {
        const auto next = replies.find("GET /r" + std::to_string(i) + " 0", at);
        ASSERT_NE(next, std::string::npos) << i;
        at = next;
    }
    EXPECT_NE(replies.find("PUT /last 3", at), std::string::npos);
}

TEST_F(HttpServerTest, AmbiguousFramingIsRefusedAndTheRestNeverRuns) {
    const std::string hidden = "PUT /hidden HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\nhi";
    const std::string gzipBomb = Gzip(std::string(5000, 'x'));
    struct Case {
        const char* name;
        std::string head;  // up to the blank line
        std::string body;
    };
    const Case cases[] = {
        {"TwoLengths", "Content-Length: 4\r\nContent-Length: 5\r\n", "abcd"},
        {"SameLengthTwice", "Content-Length: 4\r\nContent-Length: 4\r\n", "abcd"},
        {"LengthList", "Content-Length: 4, 4\r\n", "abcd"},
        {"SignedLength", "Content-Length: +4\r\n", "abcd"},
        {"HexLength", "Content-Length: 0x4\r\n", "abcd"},
        {"LengthAndChunked", "Content-Length: 4\r\nTransfer-Encoding: chunked\r\n", "4\r\nabcd\r\n0\r\n\r\n"},
        {"ChunkedThenIdentity", "Transfer-Encoding: chunked, identity\r\n", "4\r\nabcd\r\n0\r\n\r\n"},
        {"GzipThenChunked", "Transfer-Encoding: gzip, chunked\r\n", "4\r\nabcd\r\n0\r\n\r\n"},
        {"IdentityOnly", "Transfer-Encoding: identity\r\n", "abcd"},
        {"ChunkedTwice", "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n", "4\r\nabcd\r\n0\r\n\r\n"},
        {"DeclaredOverLimit", "Content-Length: 5000\r\n", std::string(5000, 'x')},
        {"ChunkedOverLimit", "Transfer-Encoding: chunked\r\n", "7d0\r\n" + std::string(2000, 'x') + "\r\n0\r\n\r\n"},
        {"InflatesOverLimit", "Content-Encoding: gzip\r\nContent-Length: " + std::to_string(gzipBomb.size()) + "\r\n",
         gzipBomb},
        {"UnknownEncoding", "Content-Encoding: br\r\nContent-Length: 4\r\n", "abcd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawSocket s(port);
        ASSERT_TRUE(s.Send("PUT /front HTTP/1.1\r\nHost: x\r\n" + c.head + "\r\n" + c.body + hidden));
        const std::string reply = s.ReadUntilClosed();
        EXPECT_TRUE(reply.rfind("HTTP/1.1 4", 0) == 0) << reply;
        EXPECT_EQ(Count(reply, "HTTP/1.1 "), 1u) << reply;
        EXPECT_TRUE(s.Closed());
    }
    for (const auto& line : Seen()) EXPECT_NE(line, "PUT /hidden") << "smuggled request ran";
}

TEST_F(HttpServerTest, GoodBodiesInEveryFramingArrive) {
    const std::string packed = Gzip("hello");
    RawSocket s(port);
    ASSERT_TRUE(s.Send("PUT /plain HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello"
                       "PUT /chunked HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: Chunked\r\n\r\n2\r\nhe\r\n3\r\nllo\r\n0\r\n\r\n"
                       "PUT /gzip HTTP/1.1\r\nHost: x\r\nContent-Encoding: gzip\r\nContent-Length: " +
                       std::to_string(packed.size()) + "\r\n\r\n" + packed +
                       "HEAD /head HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    const std::string replies = s.ReadUntilClosed();
    EXPECT_NE(replies.find("PUT /plain 5"), std::string::npos) << replies;
    EXPECT_NE(replies.find("PUT /chunked 5"), std::string::npos) << replies;
    EXPECT_NE(replies.find("PUT /gzip 5"), std::string::npos) << replies;
    EXPECT_EQ(Count(replies, "HTTP/1.1 200"), 4u) << replies;
    EXPECT_EQ(replies.find("HEAD /head"), std::string::npos) << "a reply to HEAD has no body";
}

TEST_F(HttpServerTest, AnOverLimitLengthIsRefusedBeforeTheBodyAndExpectIsAnswered) {
    RawSocket big(port);
    ASSERT_TRUE(big.Send("PUT /big HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000\r\n\r\n"));
    const auto started = std::chrono::steady_clock::now();
    const std::string refused = big.ReadUntilClosed();
    EXPECT_EQ(refused.rfind("HTTP/1.1 413", 0), 0u) << refused;
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s) << "answered without waiting for the body";

    RawSocket expect(port);
    ASSERT_TRUE(expect.Send("PUT /expect HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nExpect: 100-continue\r\n\r\n"));
    const std::string go = expect.ReadUntilClosed(2000ms, "\r\n\r\n");
    EXPECT_EQ(go.rfind("HTTP/1.1 100 Continue", 0), 0u) << go;
    ASSERT_TRUE(expect.Send("abc"));
    EXPECT_NE(expect.ReadUntilClosed(2000ms, "PUT /expect 3").find("PUT /expect 3"), std::string::npos);
}

TEST_F(HttpServerTest, SlowSendersLoseTheirConnectionsAndOthersAreServed) {
    server::http::ServerOptions options;
    options.headerTimeout = 400ms;
    options.bodyGrace = 400ms;
    options.minBodyBytesPerSecond = 1000;
    Start(options);
    std::vector<std::unique_ptr<RawSocket>> slow;
    for (int i = 0; i < 16; ++i) {
        slow.push_back(std::make_unique<RawSocket>(port));
        ASSERT_TRUE(slow.back()->Send(i % 2 ? "GET /slow HTTP/1.1\r\n"
                                            : "PUT /slow HTTP/1.1\r\nHost: x\r\nContent-Length: 900\r\n\r\nab"));
    }
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        // One header line, or one body byte, every 100 ms: each is progress, none is enough.
        while (!done) {
            for (std::size_t i = 0; i < slow.size(); ++i) slow[i]->Send(i % 2 ? "X-Slow: 1\r\n" : "c");
            std::this_thread::sleep_for(100ms);
        }
    });
    for (int i = 0; i < 20; ++i) {
        RawSocket quick(port);
        ASSERT_TRUE(quick.Send("GET /quick HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
        EXPECT_NE(quick.ReadUntilClosed().find("GET /quick"), std::string::npos);
    }
    for (auto& s : slow) {
        s->ReadUntilClosed(3000ms);
        EXPECT_TRUE(s->Closed()) << "a request that trickles in is cut off";
    }
    done = true;
    trickle.join();
    for (const auto& line : Seen()) EXPECT_NE(line, "GET /slow");
}

// The idle deadline runs from each answer: a connection in use stays, a silent one goes.
TEST_F(HttpServerTest, AnIdleConnectionClosesAndOneInUseStays) {
    server::http::ServerOptions options;
    options.idleTimeout = 300ms;
    Start(options);
    RawSocket silent(port);
    ASSERT_TRUE(silent.Send("GET /silent HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_NE(silent.ReadUntilClosed(2000ms, "GET /silent 0").find("GET /silent 0"), std::string::npos);

    RawSocket busy(port);
    for (int i = 0; i < 6; ++i) {
        const std::string path = "/busy" + std::to_string(i);
        ASSERT_TRUE(busy.Send("GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n"));
        EXPECT_NE(busy.ReadUntilClosed(2000ms, "GET " + path + " 0").find("GET " + path + " 0"), std::string::npos) << i;
        ASSERT_FALSE(busy.Closed()) << i;
        std::this_thread::sleep_for(150ms);  // 900 ms in all, each pause well inside the deadline
    }
    silent.ReadUntilClosed(3000ms);
    EXPECT_TRUE(silent.Closed());
}

TEST_F(HttpServerTest, HundredsOfConnectionsAreServedAtOnce) {
    std::vector<std::unique_ptr<RawSocket>> clients;
    for (int i = 0; i < 300; ++i) {
        clients.push_back(std::make_unique<RawSocket>(port));
        ASSERT_TRUE(clients.back()->Connected());
    }
    for (std::size_t i = 0; i < clients.size(); ++i)
        ASSERT_TRUE(clients[i]->Send("GET /c" + std::to_string(i) + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    for (std::size_t i = clients.size(); i-- > 0;)
        EXPECT_NE(clients[i]->ReadUntilClosed().find("GET /c" + std::to_string(i) + " 0"), std::string::npos) << i;
}

}  // namespace
}  // namespace citybus::test
