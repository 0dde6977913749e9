#include "server/rooms/protocol/Messages.h"

namespace rooms::wire {

namespace {

bool KnownType(unsigned t) {
    return (t >= static_cast<unsigned>(Type::Hello) && t <= static_cast<unsigned>(Type::Background)) ||
           (t >= static_cast<unsigned>(Type::Welcome) && t <= static_cast<unsigned>(Type::LeftRoom));
}

}  // namespace

std::optional<Packet> Packet::Parse(const char* data, std::size_t size) {
    // Bounds on what one packet may declare, so a few bytes cannot ask for gigabytes.
    const msgpack::unpack_limit limits(/*array*/ 4096, /*map*/ 1024, /*str*/ 64 * 1024 * 1024,
                                       /*bin*/ 64 * 1024 * 1024, /*ext*/ 0, /*depth*/ 8);
    Packet p;
    try {
        std::size_t offset = 0;
        bool referenced = false;
        p.handle_ = msgpack::unpack(data, size, offset, referenced, nullptr, nullptr, limits);
        if (offset != size) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const msgpack::object& root = p.handle_.get();
    if (root.type != msgpack::type::ARRAY || root.via.array.size != 2) return std::nullopt;
    const msgpack::object& t = root.via.array.ptr[0];
    if (t.type != msgpack::type::POSITIVE_INTEGER || t.via.u64 > 255 || !KnownType(static_cast<unsigned>(t.via.u64)))
        return std::nullopt;
    if (root.via.array.ptr[1].type != msgpack::type::ARRAY) return std::nullopt;
    p.type_ = static_cast<Type>(t.via.u64);
    p.body_ = root.via.array.ptr[1];
    return p;
}

const char* ErrorName(Error e) {
    switch (e) {
        case Error::None: return "none";
        case Error::BadRequest: return "bad request";
        case Error::TokenInvalid: return "invalid ID token";
        case Error::TokenExpired: return "expired ID token";
        case Error::VersionMissing: return "no application version";
        case Error::RegionUnknown: return "unknown region";
        case Error::NotConnected: return "not connected";
        case Error::NotInRoom: return "not in a room";
        case Error::AlreadyInRoom: return "already in a room";
        case Error::RoomExists: return "a room of that name exists";
        case Error::RoomMissing: return "no such room";
        case Error::RoomFull: return "room full";
        case Error::RoomClosed: return "room closed";
        case Error::WrongPassword: return "wrong password";
        case Error::NotMaster: return "only the master client may do that";
        case Error::NotOwner: return "not the owner";
        case Error::UnknownView: return "no such view";
        case Error::BadName: return "bad name";
        case Error::BadMaxPlayers: return "maximum players out of range";
        case Error::TooLarge: return "too large";
        case Error::TooFast: return "too many messages";
        case Error::ServerFull: return "server full";
        case Error::ServiceUnavailable: return "service unavailable";
    }
    return "unknown";
}

const char* CauseName(Cause c) {
    switch (c) {
        case Cause::None: return "none";
        case Cause::ClientLeft: return "client left";
        case Cause::ServerShutdown: return "server shut down";
        case Cause::Kicked: return "kicked";
        case Cause::Timeout: return "timed out";
        case Cause::Refused: return "refused";
        case Cause::Redirected: return "redirected";
        case Cause::ProtocolError: return "protocol error";
    }
    return "unknown";
}

}  // namespace rooms::wire
