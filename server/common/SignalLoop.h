#pragma once
// A server's stop signals, taken by one thread with sigwait instead of a handler, so stopping may
// lock, log and join like any other code.
//
//   server::SignalLoop signals;              // first thing in main, before any thread starts
//   ... start the server's threads ...
//   signals.Start([&] { server.Stop(); });    // on SIGTERM or SIGINT, once, on the loop's thread
//   server.Run();
//   signals.Finish();
#include <atomic>
#include <functional>
#include <thread>

namespace server {

class SignalLoop {
public:
    // Blocks SIGTERM and SIGINT for the calling thread and every thread it starts from now on, and
    // ignores SIGPIPE (a peer that hangs up is an error return, not a death).
    SignalLoop();
    ~SignalLoop();  // Finish()
    SignalLoop(const SignalLoop&) = delete;
    SignalLoop& operator=(const SignalLoop&) = delete;

    void Start(std::function<void()> onStop);
    // Joins the loop's thread; if no signal came (the server ended on its own) it is woken without
    // calling onStop. True when a signal stopped the server.
    bool Finish();

private:
    std::thread waiter_;
    std::atomic<bool> finishing_{false};
    std::atomic<bool> signalled_{false};
};

}  // namespace server
