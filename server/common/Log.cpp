#include "server/common/Log.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace server {
namespace {

// Lines are appended to a buffer under a short lock; a writer thread takes the buffer whole and
// writes it. While lines keep coming the writer looks again after a short pause instead of being
// woken for each one, so a request's line costs a copy and an uncontended lock, never a wake-up or
// a write. Only a writer that found nothing and went to sleep is woken.
class Writer {
public:
    Writer() : thread_([this] { Run(); }) {}
    ~Writer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();  // everything queued is written first
    }

    void Line(std::string_view text) {
        std::unique_lock lock(mutex_);
        // A writer that cannot keep up holds the callers back rather than dropping lines.
        if (pending_.size() >= kMaxPending) drained_.wait(lock, [&] { return pending_.size() < kMaxPending; });
        pending_.append(text);
        pending_.push_back('\n');
        ++queued_;
        if (asleep_) {
            asleep_ = false;
            wake_.notify_one();
        }
    }

    void Flush() {
        std::unique_lock lock(mutex_);
        const unsigned long long target = queued_;
        flushWanted_ = true;
        asleep_ = false;
        wake_.notify_one();
        drained_.wait(lock, [&] { return written_ >= target; });
    }

private:
    static constexpr std::size_t kMaxPending = 4u << 20;
    static constexpr auto kPause = std::chrono::milliseconds(2);
    static constexpr int kEmptyLooksBeforeSleep = 100;

    void Run() {
        std::string out;
        std::unique_lock lock(mutex_);
        int emptyLooks = 0;
        while (true) {
            if (pending_.empty()) {
                if (stopping_) return;
                // Lines a few milliseconds apart would each have to wake a writer that slept at the
                // first empty look: it looks again for a while before it sleeps.
                if (emptyLooks < kEmptyLooksBeforeSleep && !flushWanted_) {
                    ++emptyLooks;
                    wake_.wait_for(lock, kPause, [&] { return !pending_.empty() || flushWanted_ || stopping_; });
                    continue;
                }
                emptyLooks = 0;
                asleep_ = true;
                wake_.wait(lock, [&] { return !asleep_ || stopping_; });
                asleep_ = false;
                continue;
            }
            emptyLooks = 0;
            out.swap(pending_);
            const unsigned long long upTo = queued_;
            flushWanted_ = false;
            lock.unlock();
            drained_.notify_all();
            std::fwrite(out.data(), 1, out.size(), stderr);
            std::fflush(stderr);
            out.clear();
            lock.lock();
            written_ = upTo;
            drained_.notify_all();
            // More lines are likely on their way: gather them for a moment, unless someone waits.
            if (!stopping_ && !flushWanted_) wake_.wait_for(lock, kPause, [&] { return flushWanted_ || stopping_; });
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable drained_;
    std::string pending_;
    unsigned long long queued_ = 0;
    unsigned long long written_ = 0;
    bool asleep_ = false;
    bool flushWanted_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

Writer& TheWriter() {
    static Writer writer;
    return writer;
}

}  // namespace

void Log::Line(std::string_view text) { TheWriter().Line(text); }

void Log::Flush() { TheWriter().Flush(); }

void Log::EscapeTo(std::string& out, std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f || c == '\\') {
            out.append(text.data() + start, i - start);
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
            start = i + 1;
        }
    }
    out.append(text.data() + start, text.size() - start);
}

std::string Log::Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    EscapeTo(out, text);
    return out;
}

}  // namespace server
