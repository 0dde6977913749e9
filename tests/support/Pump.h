#pragma once
// Waiting on real servers from a headless engine: their answers come on other threads, so a test
// steps frames while real time passes.
#include <functional>

namespace citybus::test {

// Steps frames, about one a millisecond, until `done` holds or `limitSeconds` of real time pass.
bool PumpUntil(const std::function<bool()>& done, double limitSeconds = 10);

// A loopback port nothing listens on (for "no answer" cases).
int UnusedLoopbackPort();

}  // namespace citybus::test
