#include "server/rooms/EnetServer.h"

#include "server/rooms/protocol/Enet.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/rooms/Logging.h"

namespace rooms {

namespace {

// A steady clock, so changes to the system time neither delay nor bunch the ticks.
std::int64_t SteadyMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Packets on the pose channel may be lost, while those on other channels are resent until they
// arrive. ENet copies the bytes, so the string need not outlive the call.
ENetPacket* MakePacket(const std::string& bytes, std::uint8_t channel) {
    const enet_uint32 flags = channel == wire::kPoseChannel ? 0 : ENET_PACKET_FLAG_RELIABLE;
    return enet_packet_create(bytes.data(), bytes.size(), flags);
}

// A batch that read this many datagrams says the server is busy: the next one waits for the
// batch time, so that what arrives meanwhile is handled, and answered, together. Below it every
// datagram is answered at once.
constexpr enet_uint32 kBusyBatchDatagrams = 32;
// The most datagrams one enet_host_service reads before it returns.
constexpr enet_uint32 kServiceReadLimit = 256;

// One message or tick that throws is logged and dropped; it never takes every room with it.
template <class F>
void Guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log("failure in {}: {}", what, e.what());
    }
}

}  // namespace

struct EnetServer::Impl {
    EnetSettings settings;
    ENetHost* host = nullptr;
    std::unordered_map<PeerId, ENetPeer*> peers;
    PeerId nextId = 1;
    std::vector<std::int64_t> handshakeSince;  // by slot: when its unfinished handshake was first seen, 0: none
    std::int64_t lastSweep = 0;

    // Half-open requests cost an attacker 50 bytes each; they hold a slot for a short while only.
    void SweepHandshakes(std::int64_t now) {
        if (now - lastSweep < 100) return;
        lastSweep = now;
        handshakeSince.resize(host->peerCount, 0);
        for (std::size_t i = 0; i < host->peerCount; ++i) {
            ENetPeer* p = &host->peers[i];
            const bool unfinished = p->state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT ||
                                    p->state == ENET_PEER_STATE_CONNECTION_PENDING ||
                                    p->state == ENET_PEER_STATE_CONNECTION_SUCCEEDED;
            if (!unfinished) {
                handshakeSince[i] = 0;
            } else if (handshakeSince[i] == 0) {
                handshakeSince[i] = now;
            } else if (now - handshakeSince[i] > settings.handshakeTimeoutMs && p->data == nullptr) {
                enet_peer_reset(p);
                handshakeSince[i] = 0;
            }
        }
    }

    ENetPeer* Find(PeerId id) const {
        auto it = peers.find(id);
        return it == peers.end() ? nullptr : it->second;
    }

    // Outgoing bytes per peer: what was counted at the last measurement, plus what was sent since.
    // Counting walks the peer's command lists, so it is done only when the sum could pass the bound,
    // and then not again before another sixteenth of the bound has been sent: a slow room never
    // pays for walking everyone's queues, and a peer just under the bound is not walked per send.
    struct Queue {
        std::size_t measured = 0;
        std::size_t since = 0;
        bool over = false;
    };
    std::unordered_map<PeerId, Queue> queues;
    std::vector<PeerId> overflowed;

    static std::size_t Measure(ENetPeer* p) {
        std::size_t bytes = 0;
        for (ENetList* list : {&p->outgoingCommands, &p->sentReliableCommands})
            for (ENetListIterator it = enet_list_begin(list); it != enet_list_end(list); it = enet_list_next(it))
                bytes += reinterpret_cast<ENetOutgoingCommand*>(it)->fragmentLength;
        return bytes;
    }
    void Queued(PeerId id, ENetPeer* p, std::size_t bytes) {
        Queue& q = queues[id];
        q.since += bytes;
        const std::size_t max = settings.maxQueuedBytes;
        const std::size_t room = q.measured < max ? max - q.measured : 0;
        if (q.over || q.since < std::max(room, max / 16)) return;
        q.measured = Measure(p);
        q.since = 0;
        if (q.measured > max) {
            q.over = true;
            overflowed.push_back(id);
        }
    }
    // Dropped at once, queue and all; the service hears of it as of a peer gone silent.
    void DropOverflowed(RoomService& service) {
        while (!overflowed.empty()) {
            const PeerId id = overflowed.back();
            overflowed.pop_back();
            ENetPeer* p = Find(id);
            if (!p) continue;
            Log("peer {}: {} bytes wait for it; disconnected", id, queues[id].measured);
            p->data = nullptr;
            peers.erase(id);
            queues.erase(id);
            enet_peer_disconnect(p, static_cast<enet_uint32>(wire::Cause::ProtocolError));
            service.OnDisconnect(id, true);
        }
    }
};

EnetServer::EnetServer(const EnetSettings& settings) : impl_(std::make_unique<Impl>()) {
    wire::InitEnetOnce();
    impl_->settings = settings;
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, settings.host.c_str()) != 0 &&
        enet_address_set_host(&address, settings.host.c_str()) != 0)
        throw std::runtime_error("cannot resolve " + settings.host);
    address.port = settings.port;
    impl_->host = enet_host_create(&address, settings.maxPeers, wire::kChannelCount, 0, 0);
    if (!impl_->host) throw std::runtime_error("cannot bind UDP " + settings.host + ":" + std::to_string(settings.port));
    impl_->host->maximumPacketSize = settings.maxMessageBytes;
    impl_->host->duplicatePeers = settings.maxPeersPerAddress;
    enet_socket_set_option(impl_->host->socket, ENET_SOCKOPT_RCVBUF, settings.socketBufferBytes);
    enet_socket_set_option(impl_->host->socket, ENET_SOCKOPT_SNDBUF, settings.socketBufferBytes);
    // Several megabytes may be in flight to one peer (skins of a whole room).
    impl_->host->maximumWaitingData = settings.maxMessageBytes * 4;
    ENetAddress bound{};
    if (enet_socket_get_address(impl_->host->socket, &bound) != 0) throw std::runtime_error("cannot read the bound port");
    port_ = bound.port;
}

EnetServer::~EnetServer() {
    if (impl_->host) enet_host_destroy(impl_->host);
}

void EnetServer::Run(RoomService& service, const std::atomic<bool>& stop) {
    ENetHost* host = impl_->host;
    std::int64_t lastTick = 0;
    const auto handle = [&](ENetEvent& ev) {
        switch (ev.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                const PeerId id = impl_->nextId++;
                ev.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
                impl_->peers.emplace(id, ev.peer);
                service.OnConnect(id);
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                const auto id = static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(ev.peer->data));
                if (id != 0)
                    service.OnReceive(id, reinterpret_cast<const char*>(ev.packet->data), ev.packet->dataLength,
                                      ev.channelID);
                enet_packet_destroy(ev.packet);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                const auto id = static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(ev.peer->data));
                if (id == 0) break;
                ev.peer->data = nullptr;
                impl_->peers.erase(id);
                impl_->queues.erase(id);
                // A peer that says goodbye sends its reason; a silent one times out with none.
                service.OnDisconnect(id, ev.data == 0);
                break;
            }
            case ENET_EVENT_TYPE_NONE: break;
        }
    };
    const auto batch = std::chrono::microseconds(std::max(0, impl_->settings.batchMicros));
    while (!stop.load(std::memory_order_relaxed)) {
        // What arrived since the last batch is read and handled before the next read, so what the
        // batch queues for one peer leaves in one datagram: each service sends what was queued,
        // reads what waits (kServiceReadLimit datagrams at most) and acknowledges it. A read that
        // stopped short of its limit found the socket empty; what comes after it waits for the
        // next batch, as every service walks all of the host's slots.
        const auto start = std::chrono::steady_clock::now();
        const enet_uint32 readBefore = host->totalReceivedPackets;
        for (;;) {
            const enet_uint32 before = host->totalReceivedPackets;
            ENetEvent ev;
            int r = enet_host_service(host, &ev, 0);
            if (r < 0) {
                Log("ENet service failed");
                break;
            }
            for (; r > 0; r = enet_host_check_events(host, &ev)) {
                Guarded("a message", [&] { handle(ev); });
                Guarded("a dropped peer", [&] { impl_->DropOverflowed(service); });
            }
            if (host->totalReceivedPackets - before < kServiceReadLimit) break;
            if (std::chrono::steady_clock::now() - start >= batch) break;  // a flood never holds back the periodic work
        }
        const std::int64_t now = SteadyMillis();
        impl_->SweepHandshakes(now);
        if (now - lastTick >= impl_->settings.tickMs) {
            lastTick = now;
            Guarded("periodic work", [&] { service.Tick(); });
        }
        Guarded("a dropped peer", [&] { impl_->DropOverflowed(service); });
        enet_host_flush(host);
        if (host->totalReceivedPackets - readBefore >= kBusyBatchDatagrams) {
            // A busy server reads once a batch instead of waking for every datagram.
            std::this_thread::sleep_until(start + batch);
        } else {
            // A quiet one waits for the socket, and answers at once.
            const auto left = impl_->settings.tickMs - (SteadyMillis() - lastTick);
            enet_uint32 wait = ENET_SOCKET_WAIT_RECEIVE;
            enet_socket_wait(host->socket, &wait, static_cast<enet_uint32>(std::clamp<std::int64_t>(left, 0, impl_->settings.tickMs)));
        }
    }
    service.Shutdown();
    // Let the goodbyes go out before the socket closes.
    const std::int64_t until = SteadyMillis() + 500;
    while (!impl_->peers.empty() && SteadyMillis() < until) {
        ENetEvent ev;
        if (enet_host_service(host, &ev, 10) > 0) {
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
            if (ev.type == ENET_EVENT_TYPE_DISCONNECT && ev.peer->data)
                impl_->peers.erase(static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(ev.peer->data)));
        }
    }
}

void EnetServer::Send(PeerId peer, const std::string& bytes, std::uint8_t channel) {
    ENetPeer* p = impl_->Find(peer);
    if (!p) return;
    ENetPacket* packet = MakePacket(bytes, channel);
    if (enet_peer_send(p, channel, packet) != 0) {
        enet_packet_destroy(packet);
        return;
    }
    impl_->Queued(peer, p, bytes.size());
}

void EnetServer::SendMany(const std::vector<PeerId>& peers, const std::string& bytes, std::uint8_t channel) {
    ENetPacket* packet = MakePacket(bytes, channel);
    for (PeerId id : peers)
        if (ENetPeer* p = impl_->Find(id); p && enet_peer_send(p, channel, packet) == 0) impl_->Queued(id, p, bytes.size());
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
}

void EnetServer::Close(PeerId peer, wire::Cause cause) {
    ENetPeer* p = impl_->Find(peer);
    if (!p) return;
    // Lets the packets already queued go out first. The peer stays in the map until its disconnect
    // event arrives in Run().
    enet_peer_disconnect_later(p, static_cast<enet_uint32>(cause));
}

std::size_t EnetServer::QueuedBytes(PeerId peer) const {
    ENetPeer* p = impl_->Find(peer);
    return p ? Impl::Measure(p) : 0;
}

void EnetServer::Abort(PeerId peer, wire::Cause cause) {
    ENetPeer* p = impl_->Find(peer);
    if (!p) return;
    enet_peer_disconnect(p, static_cast<enet_uint32>(cause));
}

void EnetServer::SetTimeout(PeerId peer, int milliseconds) {
    ENetPeer* p = impl_->Find(peer);
    if (!p) return;
    const auto ms = static_cast<enet_uint32>(milliseconds);
    // With the minimum and maximum both set to ms, an unanswered reliable packet ends the
    // connection after about that time. ENet reads 0 as its own defaults.
    enet_peer_timeout(p, ENET_PEER_TIMEOUT_LIMIT, ms, ms);
}

}  // namespace rooms
