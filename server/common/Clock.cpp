#include "server/common/Clock.h"

#include <fstream>

namespace server {

using std::chrono::duration_cast;
using std::chrono::milliseconds;
using std::chrono::system_clock;

long long Clock::NowMs() const { return duration_cast<milliseconds>(Now().time_since_epoch()).count(); }

long long Clock::NowSeconds() const {
    const long long ms = NowMs();
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

namespace {
class SystemClock final : public Clock {
public:
    TimePoint Now() const override { return system_clock::now(); }
};
}  // namespace

const Clock& Clock::System() {
    static const SystemClock clock;
    return clock;
}

ManualClock::ManualClock(TimePoint start) : ms_(duration_cast<milliseconds>(start.time_since_epoch()).count()) {}

Clock::TimePoint ManualClock::Now() const { return TimePoint(duration_cast<system_clock::duration>(milliseconds(ms_.load()))); }

void ManualClock::Set(TimePoint t) { ms_ = duration_cast<milliseconds>(t.time_since_epoch()).count(); }

void ManualClock::Advance(milliseconds by) { ms_ += by.count(); }

OffsetFileClock::OffsetFileClock(std::filesystem::path file) : file_(std::move(file)) {}

Clock::TimePoint OffsetFileClock::Now() const {
    long long seconds = 0;
    std::ifstream in(file_);
    if (!(in >> seconds)) seconds = 0;
    return system_clock::now() + std::chrono::seconds(seconds);
}

}  // namespace server
