#pragma once
// One ENet connection to a room server, serviced on its own thread so acknowledgements, pings
// and multi-megabyte transfers keep flowing between frames. Received packets wait in an inbox
// that the owner drains; `wake` is called (on the network thread) whenever something arrives.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rooms {

struct ConnectionEvent {
    enum class Kind { Connected, Received, Disconnected };
    Kind kind = Kind::Received;
    std::string bytes;        // Received
    std::uint8_t channel = 0;
    std::uint32_t cause = 0;  // Disconnected: the server's reason, 0 when it went silent or never answered
};

class RoomConnection {
public:
    RoomConnection(std::function<void()> wake, std::size_t maxMessageBytes = 8u * 1024 * 1024);
    ~RoomConnection();  // ends the connection politely
    RoomConnection(const RoomConnection&) = delete;
    RoomConnection& operator=(const RoomConnection&) = delete;

    // Starts connecting; false when the address cannot be resolved.
    bool Connect(const std::string& host, std::uint16_t port, int timeoutMs);
    void Send(const std::string& bytes, std::uint8_t channel);
    void Disconnect(std::uint32_t cause);
    // Drops the connection without a word, the way a killed app does.
    void Abandon();
    std::vector<ConnectionEvent> Drain();
    int RoundTripMs() const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace rooms
