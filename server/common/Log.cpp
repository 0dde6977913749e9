#include "server/common/Log.h"

#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>

#include <spdlog/async.h>
#include <spdlog/async_logger.h>
#include <spdlog/sinks/base_sink.h>

namespace server {
namespace {

// stderr, one fwrite per line, and a flush the caller can wait for (spdlog's asynchronous flush
// only queues it).
class StderrSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    void WaitForFlush(unsigned long long ticket) {
        std::unique_lock lock(doneMutex_);
        done_.wait(lock, [&] { return flushed_ >= ticket; });
    }
    unsigned long long NextTicket() {
        std::lock_guard lock(doneMutex_);
        return ++requested_;
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t line;
        formatter_->format(msg, line);
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    void flush_() override {
        std::fflush(stderr);
        std::lock_guard lock(doneMutex_);
        ++flushed_;
        done_.notify_all();
    }

private:
    std::mutex doneMutex_;
    std::condition_variable done_;
    unsigned long long requested_ = 0;
    unsigned long long flushed_ = 0;
};

struct Writer {
    // One queue and one writer thread keep the order lines were queued in; blocking on a full queue
    // keeps every line.
    std::shared_ptr<spdlog::details::thread_pool> pool = std::make_shared<spdlog::details::thread_pool>(8192, 1);
    std::shared_ptr<StderrSink> sink = std::make_shared<StderrSink>();
    std::shared_ptr<spdlog::async_logger> logger = [this] {
        auto l = std::make_shared<spdlog::async_logger>("server", sink, pool, spdlog::async_overflow_policy::block);
        l->set_pattern("%v");
        l->set_level(spdlog::level::info);
        return l;
    }();
    // The pool's thread goes first, having written what is queued: the sink and logger it uses
    // must outlive it, which the members' own order (sink and logger after the pool) would not give.
    ~Writer() { pool.reset(); }
};

std::mutex& FlushOrder() {
    static std::mutex m;
    return m;
}

Writer& TheWriter() {
    static Writer writer;
    return writer;
}

}  // namespace

void Log::Line(std::string_view text) { TheWriter().logger->info(spdlog::string_view_t(text.data(), text.size())); }

void Log::Flush() {
    Writer& w = TheWriter();
    // Tickets are handed out in queue order, so waiting for ours waits for every line before it.
    std::lock_guard order(FlushOrder());
    const auto ticket = w.sink->NextTicket();
    w.logger->flush();
    w.sink->WaitForFlush(ticket);
}

std::string Log::Escape(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f || c == '\\') {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace server
