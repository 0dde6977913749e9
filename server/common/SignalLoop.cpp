#include "server/common/SignalLoop.h"

#include <pthread.h>
#include <signal.h>

namespace server {
namespace {

sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

}  // namespace

SignalLoop::SignalLoop() {
    const sigset_t set = StopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

SignalLoop::~SignalLoop() { Finish(); }

void SignalLoop::Start(std::function<void()> onStop) {
    waiter_ = std::thread([this, onStop = std::move(onStop)] {
        const sigset_t set = StopSignals();
        int received = 0;
        while (sigwait(&set, &received) != 0) {
        }
        if (finishing_) return;
        signalled_ = true;
        if (onStop) onStop();
    });
}

bool SignalLoop::Finish() {
    if (!waiter_.joinable()) return signalled_;
    finishing_ = true;
    // A waiter that already took a signal has left sigwait; the extra one dies with its thread.
    if (!signalled_) pthread_kill(waiter_.native_handle(), SIGTERM);
    waiter_.join();
    return signalled_;
}

}  // namespace server
