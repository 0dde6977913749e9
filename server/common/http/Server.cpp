#include "server/common/http/Server.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "server/common/http/Inflate.h"
#include "server/common/http/Url.h"

namespace server::http {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 can be.
std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Copies no text: the result points into the message it came from and is valid only as long as
// that message.
std::string_view View(beast::string_view s) { return {s.data(), s.size()}; }

// Nineteen digits fit in 64 bits whatever they are, so a length that passes cannot overflow.
// Signs, blanks and lists such as "5, 5" fail.
bool AllDigits(std::string_view s) {
    return !s.empty() && s.size() <= 19 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A connection's deadline for what it waits on. Each loop looks at its connections' deadlines a few
// times a second instead of arming a kernel timer for every read and write of every request.
class Deadlined {
public:
    virtual ~Deadlined() = default;
    Clock::time_point deadline = Clock::time_point::max();
    virtual void Expire() = 0;  // on the connection's loop
};

}  // namespace

struct Server::Impl : std::enable_shared_from_this<Server::Impl> {
    ServerOptions options;
    Handler handler;
    BodyLimit bodyLimit;
    Refusal refusal;
    Log log;
    // One event loop per thread, each serving its own connections from start to end: a request
    // is read, handled and answered on one thread, with no hand-off between threads.
    std::vector<std::unique_ptr<asio::io_context>> loops;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> keepRunning;
    std::unique_ptr<tcp::acceptor> acceptor;
    // Per loop, touched only on its thread: its connections and the timer that sweeps them.
    std::vector<std::vector<std::weak_ptr<Deadlined>>> watched;
    std::vector<std::unique_ptr<asio::steady_timer>> sweeps;
    std::size_t nextLoop = 0;  // used by the accepting loop only
    std::atomic<std::size_t> connections{0};
    // Per loop, the connections it serves (a connection may end on another thread).
    std::unique_ptr<std::atomic<int>[]> served;
    std::atomic<bool> stopped{false};
    bool bound = false;

    Impl(ServerOptions o, Handler h, BodyLimit b, Refusal r, Log l)
        : options(std::move(o)), handler(std::move(h)), bodyLimit(std::move(b)), refusal(std::move(r)), log(std::move(l)) {
        for (int i = 0; i < std::max(1, options.threads); ++i) {
            loops.push_back(std::make_unique<asio::io_context>(1));
            keepRunning.push_back(asio::make_work_guard(*loops.back()));
            sweeps.push_back(std::make_unique<asio::steady_timer>(*loops.back()));
        }
        watched.resize(loops.size());
        served = std::make_unique<std::atomic<int>[]>(loops.size());
        acceptor = std::make_unique<tcp::acceptor>(*loops.front());
    }

    // Fine enough for the shortest deadline the options set, and never busy.
    Clock::duration SweepPeriod() const {
        const auto shortest = std::min({options.idleTimeout, options.headerTimeout, options.bodyGrace, options.writeTimeout});
        return std::clamp<Clock::duration>(shortest / 8, std::chrono::milliseconds(5), std::chrono::milliseconds(250));
    }

    void Sweep(std::size_t loop) {
        sweeps[loop]->expires_after(SweepPeriod());
        sweeps[loop]->async_wait([weak = weak_from_this(), loop](beast::error_code ec) {
            auto self = weak.lock();
            if (ec || !self || self->stopped) return;
            auto& list = self->watched[loop];
            const auto now = Clock::now();
            for (std::size_t i = 0; i < list.size();) {
                auto connection = list[i].lock();
                if (!connection) {
                    list[i] = std::move(list.back());
                    list.pop_back();
                    continue;
                }
                if (connection->deadline <= now) connection->Expire();
                ++i;
            }
            self->Sweep(loop);
        });
    }

    // Defined below Connection, because it creates one.
    void Accept();

    // A loop serving one connection spins a moment after its work, yielding its core to anything
    // else runnable, before it blocks: that client's next request is most likely on its way. With
    // more connections the loop rarely runs dry, and spinning in the gaps would only take the
    // cores from the rest of the process; an idle loop sleeps.
    void RunLoop(std::size_t index) {
        asio::io_context& loop = *loops[index];
        const auto spin = options.spinBeforeSleep;
        if (spin <= Clock::duration::zero()) {
            loop.run();
            return;
        }
        auto lastWork = Clock::now();
        while (!loop.stopped()) {
            if (loop.poll() > 0) {
                lastWork = Clock::now();
            } else if (served[index].load(std::memory_order_relaxed) == 1 && Clock::now() - lastWork < spin) {
                sched_yield();
            } else {
                loop.run_one();
                lastWork = Clock::now();
            }
        }
    }
};

namespace {

class Connection : public Deadlined, public std::enable_shared_from_this<Connection> {
public:
    Connection(tcp::socket socket, std::shared_ptr<Server::Impl> server, std::size_t loop)
        : stream_(std::move(socket)), server_(std::move(server)), loop_(loop) {
        ++server_->served[loop_];
        beast::error_code ec;
        const auto peer = stream_.socket().remote_endpoint(ec);
        if (!ec) remote_ = peer.address().to_string();
        stream_.socket().set_option(tcp::no_delay(true), ec);
        // Replies are first written without waiting (see Write).
        stream_.socket().non_blocking(true, ec);
    }
    ~Connection() {
        --server_->served[loop_];
        --server_->connections;
    }

    void Start() {
        server_->watched[loop_].push_back(weak_from_this());
        WaitForRequest();
    }
    // What waits is cancelled; its handler then closes the connection.
    void Expire() override {
        deadline = Clock::time_point::max();
        beast::error_code ec;
        stream_.socket().cancel(ec);
    }
    auto Executor() { return stream_.get_executor(); }

private:
    const ServerOptions& Options() const { return server_->options; }
    void ExpiresAfter(Clock::duration d) { deadline = Clock::now() + d; }

    // Idle until the next request's first bytes; pipelined bytes already here start it at once.
    void WaitForRequest() {
        if (buffer_.size() > 0) return ReadHeader();
        ExpiresAfter(Options().idleTimeout);
        stream_.async_read_some(buffer_.prepare(4096), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
            if (ec) return self->Close();
            self->buffer_.commit(n);
            self->ReadHeader();
        });
    }

    void ReadHeader() {
        logged_ = Request{};
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(Options().maxHeaderBytes));
        parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
        // One deadline for the whole header, however its bytes trickle in.
        ExpiresAfter(Options().headerTimeout);
        // A header already here in full is parsed at once, without a turn of the loop.
        if (buffer_.size() > 0) {
            beast::error_code ec;
            buffer_.consume(parser_->put(buffer_.data(), ec));
            if (ec != bhttp::error::need_more) return OnHeader(ec);
        }
        bhttp::async_read_header(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->OnHeader(ec);
        });
    }

    void OnHeader(beast::error_code ec) {
        if (ec == bhttp::error::end_of_stream || ec == beast::error::timeout || ec == asio::error::operation_aborted ||
            ec == asio::error::connection_reset || ec == asio::error::eof)
            return Close();
        if (ec == bhttp::error::header_limit) return Refuse(431, "Request header fields too large");
        if (ec) return Refuse(400, "Bad request");

        const auto& head = parser_->get();
        std::string problem = CheckFraming(head);
        if (!problem.empty()) return Refuse(400, problem);

        const std::string_view target = View(head.target());
        if (target.empty() || target.front() != '/') return Refuse(400, "Bad request target");
        const auto question = target.find('?');
        auto path = PercentDecode(target.substr(0, question), false);
        if (!path) return Refuse(400, "Bad request target");
        request_ = Request{};
        request_.method = std::string(head.method_string());
        logged_ = Request{};
        logged_.method = request_.method;
        request_.path = std::move(*path);
        if (question != std::string_view::npos) request_.query = ParseQuery(target.substr(question + 1));
        for (const auto& field : head) request_.headers[Lower(View(field.name_string()))] = std::string(View(field.value()));
        request_.remoteAddr = remote_;
        logged_.path = request_.path;
        logged_.remoteAddr = remote_;

        limit_ = server_->bodyLimit ? server_->bodyLimit(request_.method, request_.path) : 0;
        encoding_ = Lower(request_.Header("content-encoding"));
        if (!encoding_.empty() && encoding_ != "identity" && encoding_ != "gzip" && encoding_ != "x-gzip" &&
            encoding_ != "deflate")
            return Refuse(415, "Unsupported content encoding");
        if (encoding_ == "identity") encoding_.clear();
        // Compressed bodies are held to the limit once inflated; on the wire a tenth of it is plenty.
        const std::uint64_t wireLimit = encoding_.empty() ? limit_ : std::max<std::uint64_t>(limit_, 1024);
        if (auto declared = parser_->content_length(); declared && *declared > wireLimit)
            return Refuse(413, "Request body too large");
        parser_->body_limit(wireLimit);

        if (parser_->is_done()) return Dispatch();
        bodyStart_ = Clock::now();
        const std::uint64_t expected = parser_->content_length().value_or(wireLimit);
        ExpiresAfter(Options().bodyGrace +
                              std::chrono::milliseconds(expected * 1000 / std::max<std::size_t>(1, Options().minBodyBytesPerSecond)));
        if (Lower(request_.Header("expect")) == "100-continue") {
            auto self = shared_from_this();
            asio::async_write(stream_, asio::buffer(kContinue, sizeof kContinue - 1),
                              [self](beast::error_code writeError, std::size_t) {
                                  if (writeError) return self->Close();
                                  self->ReadBody();
                              });
            return;
        }
        ReadBody();
    }

    // One way to frame a body: a single plain Content-Length, or chunked alone.
    static std::string CheckFraming(const bhttp::request_parser<bhttp::string_body>::value_type& head) {
        // An empty result means the framing is acceptable; otherwise the text goes into the 400
        // reply.
        int lengths = 0;
        int encodings = 0;
        for (const auto& field : head) {
            if (field.name() == bhttp::field::content_length) {
                ++lengths;
                if (!AllDigits(View(field.value()))) return "Bad Content-Length";
            } else if (field.name() == bhttp::field::transfer_encoding) {
                ++encodings;
                // The whole value has to be "chunked", in any case; a list such as "gzip, chunked"
                // is refused.
                if (!beast::iequals(field.value(), "chunked")) return "Unsupported Transfer-Encoding";
            }
        }
        if (lengths > 1) return "More than one Content-Length";
        if (encodings > 1) return "More than one Transfer-Encoding";
        // With both present, two parties on the path could disagree on where the body ends.
        if (lengths && encodings) return "Content-Length together with Transfer-Encoding";
        if (encodings && head.version() < 11) return "Transfer-Encoding before HTTP/1.1";
        return {};
    }

    void ReadBody() {
        // The part of the body that came with the header is parsed at once, without a turn of the
        // loop; a small body usually arrives whole with its header.
        if (buffer_.size() > 0) {
            parser_->eager(true);
            beast::error_code ec;
            buffer_.consume(parser_->put(buffer_.data(), ec));
            if (ec == bhttp::error::need_more) ec = {};
            if (ec || parser_->is_done()) return OnBody(ec);
        }
        bhttp::async_read_some(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->OnBody(ec);
        });
    }

    void OnBody(beast::error_code ec) {
        if (ec == bhttp::error::body_limit) return Refuse(413, "Request body too large");
        if (ec == beast::error::timeout || ec == bhttp::error::end_of_stream || ec == asio::error::eof ||
            ec == asio::error::connection_reset || ec == asio::error::operation_aborted)
            return Close();
        if (ec) return Refuse(400, "Bad request body");
        if (parser_->is_done()) return Dispatch();
        // A body that trickles in slower than the least rate loses its connection.
        const double seconds = std::chrono::duration<double>(Clock::now() - bodyStart_).count();
        // The rate counts only after the grace period. With the defaults, a body 7 s old must have
        // reached (7 - 5) * 65536 = 131072 bytes.
        const double grace = std::chrono::duration<double>(Options().bodyGrace).count();
        if (seconds > grace &&
            static_cast<double>(parser_->get().body().size()) < static_cast<double>(Options().minBodyBytesPerSecond) * (seconds - grace))
            return Close();
        ReadBody();
    }

    void Dispatch() {
        auto& message = parser_->get();
        keepAlive_ = message.keep_alive();
        if (encoding_.empty()) {
            request_.body = std::move(message.body());
        } else {
            switch (Inflate(encoding_, message.body(), limit_, request_.body)) {
                case InflateResult::Ok: break;
                case InflateResult::TooLarge: return Refuse(413, "Request body too large");
                case InflateResult::Broken: return Refuse(400, "Body does not match its Content-Encoding");
            }
        }
        if (request_.body.size() > limit_) return Refuse(413, "Request body too large");
        head_ = request_.method == "HEAD";
        parser_.reset();
        deadline = Clock::time_point::max();  // the handler may take its time; the client waits
        auto self = shared_from_this();
        auto answered = std::make_shared<std::atomic<bool>>(false);
        // Answered on the connection's own thread at once; from another thread, queued to it.
        Reply reply = [self, answered](Response res) {
            if (answered->exchange(true)) return;
            asio::dispatch(self->stream_.get_executor(), [self, res = std::move(res)]() mutable { self->Write(std::move(res)); });
        };
        try {
            server_->handler(std::move(request_), reply);
        } catch (...) {
            reply(server_->refusal(500, "Internal server error"));
        }
    }

    void Write(Response res) {
        auto out = std::make_shared<bhttp::response<bhttp::string_body>>();
        out->version(11);
        out->result(static_cast<unsigned>(res.status));
        if (!res.contentType.empty()) out->set(bhttp::field::content_type, res.contentType);
        for (const auto& [name, value] : res.headers) out->insert(name, value);
        out->keep_alive(keepAlive_);
        const std::size_t length = res.body.size();
        if (!head_) out->body() = std::move(res.body);
        out->prepare_payload();
        if (head_ && res.status != 204 && res.status != 304) out->content_length(length);
        status_ = res.status;
        // Logged before the reply leaves: a client holding its answer finds the line, and the lines
        // of one connection's requests come in request order.
        if (server_->log) {
            try {
                server_->log(logged_, status_);
            } catch (...) {
            }
        }
        ExpiresAfter(Options().writeTimeout);
        // What the socket takes now is written at once (a small reply whole); only a rest waits
        // for the socket, on the loop.
        auto serializer = std::make_shared<bhttp::response_serializer<bhttp::string_body>>(*out);
        beast::error_code ec;
        bhttp::write(stream_.socket(), *serializer, ec);
        if (!ec && serializer->is_done()) return OnWrite(ec, true);
        if (ec && ec != asio::error::would_block && ec != asio::error::try_again) return Close();
        auto self = shared_from_this();
        bhttp::async_write(stream_, *serializer,
                           [self, out, serializer](beast::error_code error, std::size_t) { self->OnWrite(error, false); });
    }

    void OnWrite(beast::error_code ec, bool inlineWrite) {
        if (ec) return Close();
        if (!keepAlive_) return Linger();
        // A pipelined request waiting in the buffer takes the next turn of the loop, so a long
        // pipeline answered at once does not nest one call inside the other.
        if (inlineWrite && buffer_.size() > 0) {
            asio::post(stream_.get_executor(), [self = shared_from_this()] { self->WaitForRequest(); });
            return;
        }
        WaitForRequest();
    }

    // The server's own refusal, then the connection closes: whatever is left unread is never
    // taken for another request.
    void Refuse(int status, const std::string& text) {
        // Makes OnWrite() go to Linger() instead of waiting for another request.
        keepAlive_ = false;
        head_ = false;
        // When the header failed partway, the parser may still know the method for the log line.
        // It has to be read before the reset.
        if (logged_.method.empty() && parser_) logged_.method = std::string(parser_->get().method_string());
        parser_.reset();
        Write(server_->refusal(status, text));
    }

    // Stops sending, then drains what the client still sends for a moment, so the reply is not
    // lost to a reset when unread bytes meet the close.
    void Linger() {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        ExpiresAfter(std::chrono::seconds(2));
        Drain();
    }
    void Drain() {
        auto self = shared_from_this();
        stream_.async_read_some(asio::buffer(drain_), [self](beast::error_code ec, std::size_t) {
            if (ec) return self->Close();
            self->Drain();
        });
    }

    void Close() {
        // Errors are ignored, as the socket may already be disconnected. Closing also cancels
        // operations still pending.
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
        stream_.close();
    }

    // Static, so the bytes outlive the asynchronous write that points at them.
    static constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";

    beast::tcp_stream stream_;
    std::shared_ptr<Server::Impl> server_;
    std::size_t loop_;
    // Kept from one request to the next, since it may hold the start of a pipelined one.
    beast::flat_buffer buffer_;
    // A parser serves a single message, so ReadHeader() makes a new one. It is empty while the
    // handler works.
    std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
    Request request_;
    Request logged_;  // what the log line names: method and path only
    std::string remote_;
    std::string encoding_;
    std::size_t limit_ = 0;
    bool keepAlive_ = true;
    bool head_ = false;
    int status_ = 0;
    Clock::time_point bodyStart_;
    char drain_[4096];
};

}  // namespace

void Server::Impl::Accept() {
    const std::size_t index = nextLoop;
    asio::io_context& loop = *loops[index];
    nextLoop = (nextLoop + 1) % loops.size();
    acceptor->async_accept(loop, [self = shared_from_this(), index](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || !self->acceptor->is_open()) return;
        if (!ec) {
            if (++self->connections > self->options.maxConnections) {
                --self->connections;
                beast::error_code ignored;
                socket.close(ignored);
            } else {
                // Started on the loop that owns it.
                auto connection = std::make_shared<Connection>(std::move(socket), self, index);
                auto executor = connection->Executor();
                asio::post(executor, [connection] { connection->Start(); });
            }
        }
        self->Accept();
    });
}

Server::Server(ServerOptions options, Handler handler, BodyLimit bodyLimit, Refusal refusal, Log log)
    : impl_(std::make_shared<Impl>(std::move(options), std::move(handler), std::move(bodyLimit), std::move(refusal),
                                   std::move(log))) {}

Server::~Server() {
    Stop();
    // Connections waiting on the context go with it; a reply still owed from another thread must
    // have been given (or its thread joined) before this.
    impl_->acceptor.reset();
    impl_->sweeps.clear();  // before the loops they belong to
    impl_->keepRunning.clear();
    // The accepting loop first: its pending accept refers to the loop the next connection was for.
    for (auto& loop : impl_->loops) loop.reset();
}

int Server::Bind() {
    beast::error_code ec;
    // Takes numeric addresses only; a name such as "localhost" throws.
    const auto address = asio::ip::make_address(impl_->options.host, ec);
    if (ec) throw std::runtime_error("cannot bind " + impl_->options.host + ": not an address");
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(impl_->options.port));
    auto& acceptor = *impl_->acceptor;
    acceptor.open(endpoint.protocol(), ec);
    // Each step runs only if those before it succeeded, so ec keeps the first failure for the
    // message below.
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        throw std::runtime_error("cannot bind " + impl_->options.host + ":" + std::to_string(impl_->options.port) + ": " +
                                 ec.message());
    impl_->bound = true;
    // Asks the socket, because with port 0 the system made the choice.
    return acceptor.local_endpoint().port();
}

void Server::Run() {
    if (!impl_->bound || impl_->stopped) return;
    impl_->Accept();
    for (std::size_t i = 0; i < impl_->loops.size(); ++i) impl_->Sweep(i);
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < impl_->loops.size(); ++i) threads.emplace_back([this, i] { impl_->RunLoop(i); });
    impl_->RunLoop(0);
    for (auto& t : threads) t.join();
}

void Server::Stop() {
    impl_->stopped = true;
    for (const auto& loop : impl_->loops)
        if (loop) loop->stop();
}

}  // namespace server::http
