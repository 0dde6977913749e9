#pragma once
// The room service on a UDP port: ENet carries reliability, ordering and fragmentation, this
// class turns its events into RoomService calls on one thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/rooms/RoomService.h"
#include "server/rooms/ServerTransport.h"

namespace rooms {

struct EnetSettings {
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;                        // 0: a free port, see Port()
    std::size_t maxPeers = 4000;                   // ENet allows at most 4095 per host
    std::size_t maxMessageBytes = 8u * 1024 * 1024;
    int tickMs = 10;
    // A busy server reads and answers in batches this far apart: all it sends one peer in a batch
    // goes in one datagram, and the thread does not wake for every datagram. Adds at most this
    // much to a message's way through a busy server; a lightly loaded one answers at once.
    int batchMicros = 1000;
    // One address may hold this many connections, finished or not (players behind one router share one).
    std::size_t maxPeersPerAddress = 64;
    // A connection request not completed in this time gives its slot back.
    int handshakeTimeoutMs = 2000;
    // A peer with more than this waiting to be sent or acknowledged is disconnected: it takes in
    // less than it is sent, and would otherwise hold memory and slow the loop for everyone.
    std::size_t maxQueuedBytes = 32u * 1024 * 1024;
    // Bursts to thousands of peers overflow ENet's default 256 KiB socket buffers; the kernel caps
    // this at net.core.rmem_max / wmem_max.
    int socketBufferBytes = 4 * 1024 * 1024;
};

class EnetServer final : public ServerTransport {
public:
    explicit EnetServer(const EnetSettings& settings);  // binds; throws when it cannot
    ~EnetServer() override;
    EnetServer(const EnetServer&) = delete;
    EnetServer& operator=(const EnetServer&) = delete;

    std::uint16_t Port() const { return port_; }
    // Serves until `stop` is set, then tells `service` to shut down and flushes the goodbyes.
    void Run(RoomService& service, const std::atomic<bool>& stop);

    void Send(PeerId peer, const std::string& bytes, std::uint8_t channel) override;
    void SendMany(const std::vector<PeerId>& peers, const std::string& bytes, std::uint8_t channel) override;
    void Close(PeerId peer, wire::Cause cause) override;
    void Abort(PeerId peer, wire::Cause cause) override;
    void SetTimeout(PeerId peer, int milliseconds) override;
    std::size_t QueuedBytes(PeerId peer) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::uint16_t port_ = 0;
};

}  // namespace rooms
