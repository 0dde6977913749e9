#pragma once
// ENet is started once per process, by whichever side (server or client) comes first.
namespace rooms::wire {
void InitEnetOnce();  // throws std::runtime_error when ENet cannot start
}
