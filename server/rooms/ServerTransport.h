#pragma once
// What the room logic needs of the network: addressed sends and closes, nothing about sockets.
#include <cstdint>
#include <string>
#include <vector>

#include "server/rooms/protocol/Messages.h"

namespace rooms {

using PeerId = std::uint32_t;

class ServerTransport {
public:
    virtual ~ServerTransport() = default;
    // Reliable and ordered on kReliableChannel; unreliable and sequenced on kPoseChannel.
    virtual void Send(PeerId peer, const std::string& bytes, std::uint8_t channel) = 0;
    // One packet shared by every recipient.
    virtual void SendMany(const std::vector<PeerId>& peers, const std::string& bytes, std::uint8_t channel) = 0;
    // Ends the connection once what was queued for it has gone out.
    virtual void Close(PeerId peer, wire::Cause cause) = 0;
    // Ends it at once, dropping what was queued: for a peer that abuses the service, whose further
    // messages should cost nothing.
    virtual void Abort(PeerId peer, wire::Cause cause) = 0;
    // How long the peer may stay silent before it counts as gone.
    virtual void SetTimeout(PeerId peer, int milliseconds) = 0;
    // What waits to be sent to the peer or to be acknowledged by it, in bytes (as of the last look).
    virtual std::size_t QueuedBytes(PeerId peer) const = 0;
};

}  // namespace rooms
