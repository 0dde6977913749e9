#pragma once
// The room service's wire format: every ENet packet is one MessagePack array [type, body], the
// body being the array of the message's fields in the order they are declared here. Client and
// server both build on this header, so the two cannot drift apart.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#ifndef MSGPACK_NO_BOOST
#define MSGPACK_NO_BOOST
#endif
#include <msgpack.hpp>

namespace rooms::wire {

// ENet channels: everything that must keep its order travels on one reliable channel, poses on
// an unreliable sequenced one (a late pose is worth nothing).
inline constexpr std::uint8_t kReliableChannel = 0;
inline constexpr std::uint8_t kPoseChannel = 1;
inline constexpr std::size_t kChannelCount = 2;

// View ids below this are placed in scenes and shared by every client; each player is granted
// its own block above it for what it spawns.
inline constexpr std::int32_t kSceneViewLimit = 1000;
inline constexpr std::int32_t kViewsPerPlayer = 1000;

enum class Type : std::uint8_t {
    // client to server
    Hello = 1,
    JoinLobby = 2,
    CreateRoom = 3,
    JoinRoom = 4,
    LeaveRoom = 5,
    SetRoomProps = 6,
    SetPlayerProps = 7,
    CloseRoom = 8,
    Call = 9,
    Spawn = 10,
    Despawn = 11,
    Pose = 12,
    LoadScene = 13,
    Kick = 14,
    Background = 15,
    // server to client
    Welcome = 101,
    Failed = 102,
    LobbyJoined = 103,
    RoomList = 104,
    LobbyStats = 105,
    Joined = 106,
    Redirect = 107,
    PlayerEntered = 108,
    PlayerLeft = 109,
    MasterChanged = 110,
    RoomProps = 111,
    PlayerProps = 112,
    CallDelivered = 113,
    Spawned = 114,
    Despawned = 115,
    PoseDelivered = 116,
    SceneLoad = 117,
    RoomClosed = 118,
    LeftRoom = 119,
};

// Why an operation was refused (Failed.code) or why the server ended a connection (the ENet
// disconnect data).
enum class Error : std::uint32_t {
    None = 0,
    BadRequest = 1,      // malformed, truncated or unknown message
    TokenInvalid = 2,    // forged, foreign or malformed ID token
    TokenExpired = 3,
    VersionMissing = 4,  // no application version in the hello
    RegionUnknown = 5,
    NotConnected = 6,    // an operation before the hello was accepted
    NotInRoom = 7,
    AlreadyInRoom = 8,
    RoomExists = 9,
    RoomMissing = 10,
    RoomFull = 11,
    RoomClosed = 12,
    WrongPassword = 13,
    NotMaster = 14,
    NotOwner = 15,
    UnknownView = 16,
    BadName = 17,
    BadMaxPlayers = 18,
    TooLarge = 19,       // too many properties or a value too long
    TooFast = 20,        // the sender's message budget is spent
    ServerFull = 21,
    ServiceUnavailable = 22,
};

enum class Cause : std::uint32_t {
    None = 0,
    ClientLeft = 1,
    ServerShutdown = 2,
    Kicked = 3,
    Timeout = 4,
    Refused = 5,     // the hello was refused; a Failed message with the reason came first
    Redirected = 6,  // the room lives on another process; a Redirect came first
    ProtocolError = 7,
};

const char* ErrorName(Error e);
const char* CauseName(Cause c);

enum class Target : std::uint8_t { All = 0, Others = 1 };

// A remote call argument: the kinds the game's calls use.
using Bytes = std::vector<char>;
using Value = std::variant<std::int64_t, double, bool, std::string, Bytes>;
using Props = std::map<std::string, std::string>;

struct Vec3 {
    float x = 0, y = 0, z = 0;
    MSGPACK_DEFINE_ARRAY(x, y, z)
};
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    MSGPACK_DEFINE_ARRAY(x, y, z, w)
};

// ---- client to server ----

struct Hello {
    static constexpr Type kType = Type::Hello;
    std::string idToken;
    std::string appVersion;
    std::string region;
    std::string nickname;
    MSGPACK_DEFINE_ARRAY(idToken, appVersion, region, nickname)
};
struct JoinLobby {
    static constexpr Type kType = Type::JoinLobby;
    bool join = true;  // false leaves the lobby
    MSGPACK_DEFINE_ARRAY(join)
};
struct CreateRoom {
    static constexpr Type kType = Type::CreateRoom;
    std::string name;
    std::int32_t maxPlayers = 0;
    bool isOpen = true;
    bool isVisible = true;
    Props props;
    std::vector<std::string> lobbyKeys;  // the room properties shown in the lobby list
    Props playerProps;                   // the creator's own, applied before it appears
    MSGPACK_DEFINE_ARRAY(name, maxPlayers, isOpen, isVisible, props, lobbyKeys, playerProps)
};
struct JoinRoom {
    static constexpr Type kType = Type::JoinRoom;
    std::string name;
    Props playerProps;
    MSGPACK_DEFINE_ARRAY(name, playerProps)
};
struct LeaveRoom {
    static constexpr Type kType = Type::LeaveRoom;
    bool unused = false;
    MSGPACK_DEFINE_ARRAY(unused)
};
struct SetRoomProps {
    static constexpr Type kType = Type::SetRoomProps;
    Props props;
    MSGPACK_DEFINE_ARRAY(props)
};
struct SetPlayerProps {
    static constexpr Type kType = Type::SetPlayerProps;
    Props props;
    MSGPACK_DEFINE_ARRAY(props)
};
struct CloseRoom {
    static constexpr Type kType = Type::CloseRoom;
    bool unused = false;
    MSGPACK_DEFINE_ARRAY(unused)
};
struct Call {
    static constexpr Type kType = Type::Call;
    std::int32_t viewId = 0;
    std::string method;
    std::uint8_t target = 0;  // Target
    std::vector<Value> args;
    MSGPACK_DEFINE_ARRAY(viewId, method, target, args)
};
struct Spawn {
    static constexpr Type kType = Type::Spawn;
    std::int32_t viewId = 0;
    std::string templateName;
    Vec3 position;
    Quat rotation;
    MSGPACK_DEFINE_ARRAY(viewId, templateName, position, rotation)
};
struct Despawn {
    static constexpr Type kType = Type::Despawn;
    std::int32_t viewId = 0;
    MSGPACK_DEFINE_ARRAY(viewId)
};
struct Pose {
    static constexpr Type kType = Type::Pose;
    std::int32_t viewId = 0;
    Vec3 position;
    Quat rotation;
    Vec3 velocity;
    MSGPACK_DEFINE_ARRAY(viewId, position, rotation, velocity)
};
struct LoadScene {
    static constexpr Type kType = Type::LoadScene;
    std::string sceneName;
    MSGPACK_DEFINE_ARRAY(sceneName)
};
struct Kick {
    static constexpr Type kType = Type::Kick;
    std::int32_t actor = 0;
    MSGPACK_DEFINE_ARRAY(actor)
};
struct Background {
    static constexpr Type kType = Type::Background;
    bool inBackground = false;
    MSGPACK_DEFINE_ARRAY(inBackground)
};

// ---- server to client ----

struct Welcome {
    static constexpr Type kType = Type::Welcome;
    std::string region;
    std::string appVersion;
    std::string uid;
    std::string nickname;
    MSGPACK_DEFINE_ARRAY(region, appVersion, uid, nickname)
};
struct Failed {
    static constexpr Type kType = Type::Failed;
    std::uint8_t op = 0;  // the Type of the refused request
    std::uint32_t code = 0;  // Error
    std::string message;
    MSGPACK_DEFINE_ARRAY(op, code, message)
};
struct LobbyJoined {
    static constexpr Type kType = Type::LobbyJoined;
    bool joined = true;
    MSGPACK_DEFINE_ARRAY(joined)
};
struct RoomListing {
    std::string name;
    std::int32_t players = 0;
    std::int32_t maxPlayers = 0;
    bool isOpen = true;
    bool removed = false;
    Props props;  // the lobby-visible ones, never "Password"
    MSGPACK_DEFINE_ARRAY(name, players, maxPlayers, isOpen, removed, props)
};
struct RoomList {
    static constexpr Type kType = Type::RoomList;
    std::vector<RoomListing> rooms;  // changes since the last list this client got
    MSGPACK_DEFINE_ARRAY(rooms)
};
struct LobbyStats {
    static constexpr Type kType = Type::LobbyStats;
    std::int32_t playersOnline = 0;  // everyone connected to this region and version
    std::int32_t playersInRooms = 0;
    std::int32_t rooms = 0;
    MSGPACK_DEFINE_ARRAY(playersOnline, playersInRooms, rooms)
};
struct PlayerInfo {
    std::int32_t actor = 0;
    std::string nickname;
    std::string uid;
    Props props;
    MSGPACK_DEFINE_ARRAY(actor, nickname, uid, props)
};
struct SpawnInfo {
    std::int32_t viewId = 0;
    std::string templateName;
    std::int32_t owner = 0;
    Vec3 position;
    Quat rotation;
    MSGPACK_DEFINE_ARRAY(viewId, templateName, owner, position, rotation)
};
struct Joined {
    static constexpr Type kType = Type::Joined;
    std::string name;
    std::int32_t maxPlayers = 0;
    bool isOpen = true;
    bool isVisible = true;
    bool created = false;
    Props props;  // without "Password"
    std::vector<std::string> lobbyKeys;
    std::vector<PlayerInfo> players;  // in actor order, the joiner included
    std::int32_t master = 0;
    std::int32_t you = 0;
    std::int32_t viewBase = 0;  // the joiner spawns with ids viewBase .. viewBase + kViewsPerPlayer - 1
    std::vector<SpawnInfo> objects;
    std::string sceneName;  // the room-wide scene, when the master has loaded one
    std::uint64_t seq = 0;  // the room's last sequence number
    MSGPACK_DEFINE_ARRAY(name, maxPlayers, isOpen, isVisible, created, props, lobbyKeys, players, master, you,
                         viewBase, objects, sceneName, seq)
};
struct Redirect {
    static constexpr Type kType = Type::Redirect;
    std::string host;
    std::uint16_t port = 0;
    std::string roomName;
    MSGPACK_DEFINE_ARRAY(host, port, roomName)
};
struct PlayerEntered {
    static constexpr Type kType = Type::PlayerEntered;
    std::uint64_t seq = 0;
    PlayerInfo player;
    MSGPACK_DEFINE_ARRAY(seq, player)
};
struct PlayerLeft {
    static constexpr Type kType = Type::PlayerLeft;
    std::uint64_t seq = 0;
    std::int32_t actor = 0;
    std::uint32_t cause = 0;  // Cause
    MSGPACK_DEFINE_ARRAY(seq, actor, cause)
};
struct MasterChanged {
    static constexpr Type kType = Type::MasterChanged;
    std::uint64_t seq = 0;
    std::int32_t actor = 0;
    MSGPACK_DEFINE_ARRAY(seq, actor)
};
struct RoomProps {
    static constexpr Type kType = Type::RoomProps;
    std::uint64_t seq = 0;
    std::int32_t sender = 0;
    Props props;
    MSGPACK_DEFINE_ARRAY(seq, sender, props)
};
struct PlayerProps {
    static constexpr Type kType = Type::PlayerProps;
    std::uint64_t seq = 0;
    std::int32_t sender = 0;  // 0: the server itself
    std::int32_t actor = 0;
    Props props;
    MSGPACK_DEFINE_ARRAY(seq, sender, actor, props)
};
struct CallDelivered {
    static constexpr Type kType = Type::CallDelivered;
    std::uint64_t seq = 0;
    std::int32_t sender = 0;
    std::string senderName;
    std::int32_t viewId = 0;
    std::string method;
    std::vector<Value> args;
    MSGPACK_DEFINE_ARRAY(seq, sender, senderName, viewId, method, args)
};
struct Spawned {
    static constexpr Type kType = Type::Spawned;
    std::uint64_t seq = 0;
    SpawnInfo object;
    MSGPACK_DEFINE_ARRAY(seq, object)
};
struct Despawned {
    static constexpr Type kType = Type::Despawned;
    std::uint64_t seq = 0;
    std::int32_t viewId = 0;
    MSGPACK_DEFINE_ARRAY(seq, viewId)
};
struct PoseDelivered {
    static constexpr Type kType = Type::PoseDelivered;
    std::int32_t viewId = 0;
    std::int32_t owner = 0;
    Vec3 position;
    Quat rotation;
    Vec3 velocity;
    MSGPACK_DEFINE_ARRAY(viewId, owner, position, rotation, velocity)
};
struct SceneLoad {
    static constexpr Type kType = Type::SceneLoad;
    std::uint64_t seq = 0;
    std::string sceneName;
    MSGPACK_DEFINE_ARRAY(seq, sceneName)
};
struct RoomClosed {
    static constexpr Type kType = Type::RoomClosed;
    std::uint64_t seq = 0;
    MSGPACK_DEFINE_ARRAY(seq)
};
struct LeftRoom {
    static constexpr Type kType = Type::LeftRoom;
    bool unused = false;
    MSGPACK_DEFINE_ARRAY(unused)
};

// Encoded packets: the bytes of [type, body].
template <class M>
std::string Encode(const M& m) {
    msgpack::sbuffer buf;
    msgpack::packer<msgpack::sbuffer> pk(buf);
    pk.pack_array(2);
    pk.pack(static_cast<std::uint8_t>(M::kType));
    pk.pack(m);
    return std::string(buf.data(), buf.size());
}

// One received packet, parsed but not yet converted; refuses anything that is not a well-formed
// [type, body] inside the given limits.
class Packet {
public:
    static std::optional<Packet> Parse(const char* data, std::size_t size);
    Type type() const { return type_; }
    const msgpack::object& body() const { return body_; }
    // The body as message M; nullopt when its fields do not fit M.
    template <class M>
    std::optional<M> As() const {
        try {
            M m;
            body_.convert(m);
            return m;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

private:
    msgpack::object_handle handle_;
    msgpack::object body_;
    Type type_{};
};

}  // namespace rooms::wire

// Value travels as the MessagePack kind it is: integer, float, boolean, string or binary.
namespace msgpack {
MSGPACK_API_VERSION_NAMESPACE(MSGPACK_DEFAULT_API_NS) {
namespace adaptor {

template <>
struct convert<rooms::wire::Value> {
    const msgpack::object& operator()(const msgpack::object& o, rooms::wire::Value& v) const {
        switch (o.type) {
            case msgpack::type::POSITIVE_INTEGER:
                if (o.via.u64 > static_cast<std::uint64_t>(INT64_MAX)) throw msgpack::type_error();
                v = static_cast<std::int64_t>(o.via.u64);
                break;
            case msgpack::type::NEGATIVE_INTEGER: v = o.via.i64; break;
            case msgpack::type::FLOAT32:
            case msgpack::type::FLOAT64: v = o.via.f64; break;
            case msgpack::type::BOOLEAN: v = o.via.boolean; break;
            case msgpack::type::STR: v = std::string(o.via.str.ptr, o.via.str.size); break;
            case msgpack::type::BIN: v = rooms::wire::Bytes(o.via.bin.ptr, o.via.bin.ptr + o.via.bin.size); break;
            default: throw msgpack::type_error();
        }
        return o;
    }
};

template <>
struct pack<rooms::wire::Value> {
    template <typename Stream>
    packer<Stream>& operator()(msgpack::packer<Stream>& o, const rooms::wire::Value& v) const {
        std::visit([&](const auto& x) { o.pack(x); }, v);
        return o;
    }
};

}  // namespace adaptor
}
}  // namespace msgpack
