/*
 * Runs one ENet client link on a worker thread and hands its events to the caller in batches. The
 * worker services the host, copies each event into an inbox and calls wake; the caller then
 * empties the inbox with Drain. The host and worker start with the first Connect, and calls from
 * other threads share the host with the worker under one mutex. Teardown joins the worker before
 * destroying the host, because the worker waits on the host's socket without the lock.
 */
#include "packages/rooms/RoomConnection.h"

#include <enet/enet.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "server/rooms/protocol/Enet.h"
#include "server/rooms/protocol/Messages.h"

namespace rooms {

struct RoomConnection::Impl {
    std::function<void()> wake;
    std::size_t maxMessageBytes;
    std::mutex m;  // guards host, peer and the inbox
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    std::vector<ConnectionEvent> inbox;
    std::atomic<bool> stop{false};
    // Copied out by the worker so that RoundTripMs needs no lock; it keeps the last sample once
    // the peer is gone.
    std::atomic<int> rtt{0};
    std::thread worker;

    void Loop() {
        while (!stop.load()) {
            bool got = false;
            {
                std::lock_guard lock(m);
                if (!host) return;
                ENetEvent ev;
                // A zero timeout keeps the lock from being held while idle. This call does the
                // socket work and yields at most one event; enet_host_check_events then hands out
                // those already queued.
                int r = enet_host_service(host, &ev, 0);
                for (; r > 0; r = enet_host_check_events(host, &ev)) {
                    got = true;
                    ConnectionEvent ce;
                    if (ev.type == ENET_EVENT_TYPE_CONNECT) {
                        ce.kind = ConnectionEvent::Kind::Connected;
                    } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                        ce.kind = ConnectionEvent::Kind::Received;
                        ce.bytes.assign(reinterpret_cast<const char*>(ev.packet->data), ev.packet->dataLength);
                        ce.channel = ev.channelID;
                        enet_packet_destroy(ev.packet);
                    } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
                        ce.kind = ConnectionEvent::Kind::Disconnected;
                        ce.cause = ev.data;
                        // Also reached when a connect attempt times out, so Disconnected can
                        // arrive without a Connected before it.
                        peer = nullptr;
                    } else {
                        continue;
                    }
                    inbox.push_back(std::move(ce));
                }
                if (peer) rtt = static_cast<int>(peer->roundTripTime);
            }
            // Called on the worker thread once per batch, after the lock is released, so wake may
            // itself call Drain without deadlocking.
            if (got && wake) wake();
            // The host outlives this thread, so its socket may be waited on without the lock.
            enet_uint32 wait = ENET_SOCKET_WAIT_RECEIVE;
            enet_socket_wait(host->socket, &wait, 2);
        }
    }
};

RoomConnection::RoomConnection(std::function<void()> wake, std::size_t maxMessageBytes)
    : impl_(std::make_shared<Impl>()) {
    wire::InitEnetOnce();
    impl_->wake = std::move(wake);
    impl_->maxMessageBytes = maxMessageBytes;
}

RoomConnection::~RoomConnection() {
    impl_->stop = true;
    if (impl_->worker.joinable()) impl_->worker.join();
    std::lock_guard lock(impl_->m);
    if (impl_->peer && impl_->peer->state == ENET_PEER_STATE_CONNECTED)
        enet_peer_disconnect(impl_->peer, static_cast<enet_uint32>(wire::Cause::ClientLeft));
    if (impl_->host) {
        enet_host_flush(impl_->host);
        enet_host_destroy(impl_->host);
        impl_->host = nullptr;
    }
}

// True means only that the attempt has begun; the outcome arrives as an event. The address is
// resolved before locking, so a slow name lookup doesn't stall the worker.
bool RoomConnection::Connect(const std::string& host, std::uint16_t port, int timeoutMs) {
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, host.c_str()) != 0 && enet_address_set_host(&address, host.c_str()) != 0)
        return false;
    address.port = port;
    std::lock_guard lock(impl_->m);
    if (!impl_->host) {
        impl_->host = enet_host_create(nullptr, 1, wire::kChannelCount, 0, 0);
        if (!impl_->host) return false;
        impl_->host->maximumPacketSize = impl_->maxMessageBytes;
        impl_->host->maximumWaitingData = impl_->maxMessageBytes * 4;
        impl_->worker = std::thread([impl = impl_.get()] { impl->Loop(); });
    }
    impl_->peer = enet_host_connect(impl_->host, &address, wire::kChannelCount, 0);
    if (!impl_->peer) return false;
    const auto ms = static_cast<enet_uint32>(timeoutMs);
    // With minimum and maximum equal, a reliable packet left unacknowledged that long drops the
    // link: 5000 gives five seconds, during the handshake and afterwards.
    enet_peer_timeout(impl_->peer, ENET_PEER_TIMEOUT_LIMIT, ms, ms);
    enet_host_flush(impl_->host);
    return true;
}

void RoomConnection::Send(const std::string& bytes, std::uint8_t channel) {
    std::lock_guard lock(impl_->m);
    if (!impl_->peer || impl_->peer->state != ENET_PEER_STATE_CONNECTED) return;
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(),
                                       channel == wire::kPoseChannel ? 0 : ENET_PACKET_FLAG_RELIABLE);
    // ENet takes ownership of the packet only when the send succeeds.
    if (enet_peer_send(impl_->peer, channel, p) != 0) enet_packet_destroy(p);
    enet_host_flush(impl_->host);
}

void RoomConnection::Disconnect(std::uint32_t cause) {
    std::lock_guard lock(impl_->m);
    if (!impl_->peer) return;
    // A connected peer first delivers its queued packets, and the pointer stays until the
    // Disconnected event. In any other state the peer is reset at once and no event follows.
    if (impl_->peer->state == ENET_PEER_STATE_CONNECTED)
        enet_peer_disconnect_later(impl_->peer, cause);
    else {
        enet_peer_reset(impl_->peer);
        impl_->peer = nullptr;
    }
    if (impl_->host) enet_host_flush(impl_->host);
}

void RoomConnection::Abandon() {
    impl_->stop = true;
    if (impl_->worker.joinable()) impl_->worker.join();
    std::lock_guard lock(impl_->m);
    if (impl_->host) enet_host_destroy(impl_->host);  // sends nothing: the peer just falls silent
    impl_->host = nullptr;
    impl_->peer = nullptr;
}

std::vector<ConnectionEvent> RoomConnection::Drain() {
    std::lock_guard lock(impl_->m);
    std::vector<ConnectionEvent> out;
    // Swapping keeps the lock brief and the events in arrival order.
    out.swap(impl_->inbox);
    return out;
}

int RoomConnection::RoundTripMs() const { return impl_->rtt.load(); }

}  // namespace rooms
