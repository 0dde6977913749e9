#include "packages/rooms/RoomClient.h"

#include <chrono>

#include <algorithm>
#include <atomic>
#include <deque>
#include <variant>

#include "engine/core/Debug.h"
#include "engine/core/MainLoop.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "packages/rooms/RoomConnection.h"
#include "server/rooms/protocol/Messages.h"

namespace rooms {

using namespace wire;

struct RoomClient::Impl : std::enable_shared_from_this<Impl> {
    RoomClient* owner = nullptr;
    std::unique_ptr<RoomConnection> conn;
    std::atomic<bool> wakePosted{false};

    ServerSettings server;
    std::string token, nickname, version, region, connectedRegion;
    ClientState state = ClientState::Disconnected;
    Error lastError = Error::None;
    bool leaving = false;      // we asked for the disconnect
    bool reconnecting = false; // a region switch or redirect: the next link follows at once
    struct Target {
        std::string host;
        std::uint16_t port = 0;
    };
    std::optional<Target> redirect;
    std::optional<std::string> pendingJoin;  // joined once the next link is accepted

    bool inLobby = false;
    std::map<std::string, RoomInfo> cachedRooms;
    LobbyStats stats;

    std::optional<Room> room;
    Player local;
    std::int32_t viewBase = 0;
    std::int32_t nextView = 1;
    std::map<std::int32_t, NetView*> views;
    std::map<std::string, engine::Prefab> templates;
    std::vector<RoomCallbacks*> targets;

    using Item = std::variant<ConnectionEvent, std::function<void()>>;
    std::deque<Item> pending;
    bool held = false;  // a room-wide scene load is under way
    bool pumping = false;

    // ---- plumbing ----

    void Wake() {
        if (wakePosted.exchange(true)) return;
        std::weak_ptr<Impl> weak = weak_from_this();
        engine::MainLoop::Post([weak] {
            if (auto self = weak.lock()) {
                self->wakePosted = false;
                self->Pump();
            }
        });
    }

    void NewConnection() {
        std::weak_ptr<Impl> weak = weak_from_this();
        conn = std::make_unique<RoomConnection>([weak] {
            if (auto self = weak.lock()) self->Wake();
        });
    }

    template <class F>
    void Each(F&& f) {
        auto copy = targets;
        for (auto* t : copy)
            if (std::find(targets.begin(), targets.end(), t) != targets.end()) f(*t);
    }

    template <class M>
    bool Send(const M& m, std::uint8_t channel = kReliableChannel) {
        if (!conn || state == ClientState::Disconnected || state == ClientState::Connecting) return false;
        conn->Send(Encode(m), channel);
        return true;
    }

    void Pump() {
        if (pumping) return;
        pumping = true;
        if (conn)
            for (auto& e : conn->Drain()) pending.emplace_back(std::move(e));
        while (!pending.empty() && !held) {
            Item item = std::move(pending.front());
            pending.pop_front();
            if (auto* fn = std::get_if<std::function<void()>>(&item))
                (*fn)();
            else
                Handle(std::get<ConnectionEvent>(item));
        }
        pumping = false;
    }

    bool Open(const std::string& host, std::uint16_t port) {
        NewConnection();
        state = ClientState::Connecting;
        leaving = false;
        if (!conn->Connect(host, port, server.timeoutMs)) {
            state = ClientState::Disconnected;
            return false;
        }
        return true;
    }

    // ---- events ----

    void Handle(const ConnectionEvent& e) {
        switch (e.kind) {
            case ConnectionEvent::Kind::Connected:
                state = ClientState::Authenticating;
                Send(Hello{token, version, region, nickname});
                return;
            case ConnectionEvent::Kind::Disconnected: return Lost(static_cast<Cause>(e.cause));
            case ConnectionEvent::Kind::Received: break;
        }
        auto pk = Packet::Parse(e.bytes.data(), e.bytes.size());
        if (!pk) {
            engine::Debug::LogWarning("rooms: unreadable message from the server");
            return;
        }
        switch (pk->type()) {
            case Type::Welcome: return On(*pk->As<Welcome>());
            case Type::Failed: return On(*pk->As<Failed>());
            case Type::LobbyJoined: return On(*pk->As<LobbyJoined>());
            case Type::RoomList: return On(*pk->As<RoomList>());
            case Type::LobbyStats: return On(*pk->As<LobbyStats>());
            case Type::Joined: return On(*pk->As<Joined>());
            case Type::Redirect: return On(*pk->As<Redirect>());
            case Type::PlayerEntered: return On(*pk->As<PlayerEntered>());
            case Type::PlayerLeft: return On(*pk->As<PlayerLeft>());
            case Type::MasterChanged: return On(*pk->As<MasterChanged>());
            case Type::RoomProps: return On(*pk->As<RoomProps>());
            case Type::PlayerProps: return On(*pk->As<PlayerProps>());
            case Type::CallDelivered: return On(*pk->As<CallDelivered>());
            case Type::Spawned: return On(*pk->As<Spawned>());
            case Type::Despawned: return On(*pk->As<Despawned>());
            case Type::PoseDelivered: return On(*pk->As<PoseDelivered>());
            case Type::SceneLoad: return On(*pk->As<SceneLoad>());
            case Type::RoomClosed: return On(*pk->As<RoomClosed>());
            case Type::LeftRoom: return On(*pk->As<LeftRoom>());
            default: engine::Debug::LogWarning("rooms: unexpected message from the server");
        }
    }

    void Lost(Cause cause) {
        if (redirect && !leaving) {
            const Target t = *redirect;
            redirect.reset();
            if (Open(t.host, t.port)) return;
        }
        const bool switching = reconnecting && !pendingJoin;
        if (cause == Cause::None) cause = leaving ? Cause::ClientLeft : Cause::Timeout;
        const bool wasInRoom = room.has_value();
        const bool wasInLobby = inLobby;
        state = ClientState::Disconnected;
        pendingJoin.reset();
        reconnecting = false;
        inLobby = false;
        cachedRooms.clear();
        if (wasInRoom) {
            ClearRoom();
            Each([](RoomCallbacks& t) { t.OnLeftRoom(); });
        } else if (wasInLobby) {
            Each([](RoomCallbacks& t) { t.OnLeftLobby(); });
        }
        Each([&](RoomCallbacks& t) { t.OnDisconnected(cause); });
        // A region switch: the next link follows unless a callback has already opened one.
        if (switching && state == ClientState::Disconnected) Open(server.host, server.port);
    }

    void On(const Welcome& w) {
        state = ClientState::Ready;
        connectedRegion = w.region;
        lastError = Error::None;
        if (pendingJoin) {
            state = ClientState::Joining;
            Send(wire::JoinRoom{*pendingJoin, local.customProperties});
            pendingJoin.reset();
            return;
        }
        Each([](RoomCallbacks& t) { t.OnConnectedToServer(); });
    }

    void On(const Failed& f) {
        const auto code = static_cast<Error>(f.code);
        const auto op = static_cast<Type>(f.op);
        if (op == Type::Hello) {
            lastError = code;  // the server closes the link next
            return;
        }
        if (op == Type::CreateRoom || op == Type::JoinRoom) {
            if (state == ClientState::Joining) state = inLobby ? ClientState::InLobby : ClientState::Ready;
            if (op == Type::CreateRoom)
                Each([&](RoomCallbacks& t) { t.OnCreateRoomFailed(code, f.message); });
            else
                Each([&](RoomCallbacks& t) { t.OnJoinRoomFailed(code, f.message); });
            return;
        }
        if (op == Type::JoinLobby && state == ClientState::JoiningLobby) state = ClientState::Ready;
        Each([&](RoomCallbacks& t) { t.OnOperationFailed(op, code, f.message); });
    }

    void On(const LobbyJoined&) {
        inLobby = true;
        if (state == ClientState::JoiningLobby || state == ClientState::Ready) state = ClientState::InLobby;
        Each([](RoomCallbacks& t) { t.OnJoinedLobby(); });
    }

    void On(const RoomList& l) {
        for (const auto& r : l.rooms) {
            if (r.removed)
                cachedRooms.erase(r.name);
            else
                cachedRooms[r.name] = r;
        }
        Each([&](RoomCallbacks& t) { t.OnRoomListUpdate(l.rooms); });
    }

    void On(const LobbyStats& s) {
        stats = s;
        Each([](RoomCallbacks& t) { t.OnLobbyStatisticsUpdate(); });
    }

    void On(const Joined& j) {
        inLobby = false;
        cachedRooms.clear();
        Room r;
        r.name = j.name;
        r.maxPlayers = j.maxPlayers;
        r.isOpen = j.isOpen;
        r.isVisible = j.isVisible;
        r.customProperties = j.props;
        r.masterActor = j.master;
        for (const auto& p : j.players) {
            Player pl{p.actor, p.nickname, p.uid, p.props, p.actor == j.you};
            if (pl.isLocal) local = pl;
            r.players.emplace(p.actor, std::move(pl));
        }
        room = std::move(r);
        viewBase = j.viewBase;
        nextView = 1;
        state = ClientState::InRoom;
        if (j.created) Each([](RoomCallbacks& t) { t.OnCreatedRoom(); });
        Each([](RoomCallbacks& t) { t.OnJoinedRoom(); });
        // A latecomer follows the room's scene first, then meets the objects already there.
        std::vector<Item> after;
        for (const auto& o : j.objects) after.emplace_back(std::function<void()>([this, o] { Create(o); }));
        pending.insert(pending.begin(), after.begin(), after.end());
        if (!j.sceneName.empty() && owner->automaticallySyncScene &&
            engine::SceneManager::GetActiveScene().name() != j.sceneName)
            BeginSceneLoad(j.sceneName);
    }

    void On(const Redirect& r) {
        redirect = Target{r.host, r.port};
        pendingJoin = r.roomName;
    }

    Player* FindPlayer(std::int32_t actor) {
        if (!room) return nullptr;
        auto it = room->players.find(actor);
        return it == room->players.end() ? nullptr : &it->second;
    }

    void On(const PlayerEntered& e) {
        if (!room) return;
        Player p{e.player.actor, e.player.nickname, e.player.uid, e.player.props, false};
        room->players[p.actorNumber] = p;
        Each([&](RoomCallbacks& t) { t.OnPlayerEnteredRoom(p); });
    }

    void On(const PlayerLeft& e) {
        if (!room) return;
        auto it = room->players.find(e.actor);
        if (it == room->players.end()) return;
        Player gone = it->second;
        room->players.erase(it);
        Each([&](RoomCallbacks& t) { t.OnPlayerLeftRoom(gone); });
    }

    void On(const MasterChanged& e) {
        if (!room) return;
        room->masterActor = e.actor;
        if (const Player* p = FindPlayer(e.actor)) {
            const Player copy = *p;
            Each([&](RoomCallbacks& t) { t.OnMasterClientSwitched(copy); });
        }
    }

    void On(const RoomProps& e) {
        if (!room) return;
        for (const auto& [k, v] : e.props) room->customProperties[k] = v;
        Each([&](RoomCallbacks& t) { t.OnRoomPropertiesUpdate(e.props); });
    }

    void On(const PlayerProps& e) {
        Player* p = FindPlayer(e.actor);
        if (!p) return;
        for (const auto& [k, v] : e.props) p->customProperties[k] = v;
        if (p->isLocal) local.customProperties = p->customProperties;
        const Player copy = *p;
        Each([&](RoomCallbacks& t) { t.OnPlayerPropertiesUpdate(copy, e.props); });
    }

    void On(const CallDelivered& c) {
        auto it = views.find(c.viewId);
        if (it == views.end()) return;  // not (or no longer) on this client
        it->second->Deliver(CallInfo{c.sender, c.senderName, c.seq, false}, c.method, c.args);
    }

    void Create(const SpawnInfo& o) {
        auto t = templates.find(o.templateName);
        if (t == templates.end()) {
            engine::Debug::LogWarning("rooms: no template named " + o.templateName);
            return;
        }
        engine::GameObject* go = engine::Instantiate(t->second, {o.position.x, o.position.y, o.position.z},
                                                     {o.rotation.x, o.rotation.y, o.rotation.z, o.rotation.w});
        NetView* v = go->GetComponent<NetView>();
        if (!v) v = go->AddComponent<NetView>();
        v->viewId = o.viewId;
        v->ownerActor = o.owner;
        v->client_ = owner;
        views[o.viewId] = v;
        for (auto* h : go->GetComponentsInChildren<NetSpawnHandler>(true)) h->OnNetworkSpawn(*v);
    }

    void On(const Spawned& s) { Create(s.object); }

    void On(const Despawned& d) {
        auto it = views.find(d.viewId);
        if (it == views.end()) return;
        NetView* v = it->second;
        views.erase(it);
        v->client_ = nullptr;
        engine::Object::Destroy(v->gameObject());
    }

    void On(const PoseDelivered& p) {
        auto it = views.find(p.viewId);
        if (it == views.end()) return;
        NetView* v = it->second;
        v->hasRemotePose = true;
        v->remotePosition = {p.position.x, p.position.y, p.position.z};
        v->remoteRotation = {p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w};
        v->remoteVelocity = {p.velocity.x, p.velocity.y, p.velocity.z};
    }

    void On(const SceneLoad& s) {
        if (owner->automaticallySyncScene) BeginSceneLoad(s.sceneName);
    }

    void On(const RoomClosed&) {
        if (!room) return;
        room->isOpen = false;
        Each([](RoomCallbacks& t) { t.OnRoomClosed(); });
    }

    void On(const LeftRoom&) {
        ClearRoom();
        state = ClientState::Ready;
        Each([](RoomCallbacks& t) { t.OnLeftRoom(); });
    }

    void ClearRoom() {
        room.reset();
        local.actorNumber = 0;
        // The room's objects leave with it; scene views stay for the next room.
        for (auto it = views.begin(); it != views.end();) {
            if (it->first >= kSceneViewLimit) {
                it->second->client_ = nullptr;
                engine::Object::Destroy(it->second->gameObject());
                it = views.erase(it);
            } else {
                ++it;
            }
        }
    }

    void BeginSceneLoad(const std::string& name) {
        held = true;
        auto op = engine::SceneManager::LoadSceneAsync(name);
        std::weak_ptr<Impl> weak = weak_from_this();
        const auto release = [weak, name](engine::AsyncOperation& done) {
            if (done.failed) engine::Debug::LogWarning("rooms: the room's scene " + name + " did not load");
            if (auto self = weak.lock()) {
                self->held = false;
                self->Wake();
            }
        };
        if (!op || op->isDone) {
            held = false;
            return;
        }
        op->completed.push_back(release);
    }
};

// ---- RoomClient ----

RoomClient::RoomClient() : impl_(std::make_shared<Impl>()) { impl_->owner = this; }

RoomClient::~RoomClient() {
    for (auto& [id, v] : impl_->views) v->client_ = nullptr;
    impl_->views.clear();
    impl_->targets.clear();
    impl_->conn.reset();  // says goodbye
}

void RoomClient::SetIdToken(std::string idToken) { impl_->token = std::move(idToken); }
void RoomClient::SetNickname(std::string nickname) {
    impl_->nickname = std::move(nickname);
    impl_->local.nickName = impl_->nickname;
}
const std::string& RoomClient::NickName() const { return impl_->nickname; }
void RoomClient::SetAppVersion(std::string version) { impl_->version = std::move(version); }
const std::string& RoomClient::AppVersion() const { return impl_->version; }

bool RoomClient::ConnectUsingSettings(const ServerSettings& settings) {
    if (impl_->state != ClientState::Disconnected) return false;
    impl_->server = settings;
    impl_->region = settings.fixedRegion.empty() ? settings.defaultRegion : settings.fixedRegion;
    impl_->local.isLocal = true;
    return impl_->Open(settings.host, settings.port);
}

bool RoomClient::ConnectToRegion(const std::string& regionCode) {
    impl_->region = regionCode;
    if (impl_->state == ClientState::Disconnected) return impl_->Open(impl_->server.host, impl_->server.port);
    // Still linked (a switch right after a disconnect request): the new link follows the old one.
    impl_->reconnecting = true;
    impl_->leaving = false;
    return true;
}

void RoomClient::Disconnect() {
    if (!impl_->conn || impl_->state == ClientState::Disconnected) return;
    impl_->leaving = true;
    impl_->redirect.reset();
    impl_->conn->Disconnect(static_cast<std::uint32_t>(Cause::ClientLeft));
}

bool RoomClient::IsConnected() const { return impl_->state != ClientState::Disconnected; }
bool RoomClient::IsConnectedAndReady() const {
    const auto s = impl_->state;
    return s != ClientState::Disconnected && s != ClientState::Connecting && s != ClientState::Authenticating;
}
ClientState RoomClient::State() const { return impl_->state; }
const std::string& RoomClient::CloudRegion() const { return impl_->connectedRegion; }
int RoomClient::CountOfPlayers() const { return impl_->stats.playersOnline; }
int RoomClient::CountOfPlayersInRooms() const { return impl_->stats.playersInRooms; }
int RoomClient::CountOfRooms() const { return impl_->stats.rooms; }
int RoomClient::GetPing() const { return impl_->conn ? impl_->conn->RoundTripMs() : 0; }
Error RoomClient::LastError() const { return impl_->lastError; }

void RoomClient::SetInBackground(bool inBackground) { impl_->Send(Background{inBackground}); }

bool RoomClient::JoinLobby() {
    if (impl_->state != ClientState::Ready && impl_->state != ClientState::InLobby) return false;
    if (impl_->state == ClientState::Ready) impl_->state = ClientState::JoiningLobby;
    return impl_->Send(wire::JoinLobby{true});
}
bool RoomClient::LeaveLobby() {
    if (!impl_->inLobby) return false;
    impl_->inLobby = false;
    impl_->cachedRooms.clear();
    impl_->state = ClientState::Ready;
    impl_->Send(wire::JoinLobby{false});
    impl_->Each([](RoomCallbacks& t) { t.OnLeftLobby(); });
    return true;
}
bool RoomClient::InLobby() const { return impl_->inLobby; }
const std::map<std::string, RoomInfo>& RoomClient::CachedRooms() const { return impl_->cachedRooms; }

bool RoomClient::CreateRoom(const std::string& name, const RoomOptions& o) {
    if (impl_->state != ClientState::Ready && impl_->state != ClientState::InLobby) return false;
    impl_->state = ClientState::Joining;
    wire::CreateRoom c{name, o.maxPlayers, o.isOpen, o.isVisible, o.customProperties, o.propertiesListedInLobby,
                       impl_->local.customProperties};
    return impl_->Send(c);
}
bool RoomClient::JoinRoom(const std::string& name) {
    if (impl_->state != ClientState::Ready && impl_->state != ClientState::InLobby) return false;
    impl_->state = ClientState::Joining;
    return impl_->Send(wire::JoinRoom{name, impl_->local.customProperties});
}
bool RoomClient::LeaveRoom() {
    if (!impl_->room) return false;
    impl_->state = ClientState::Leaving;
    return impl_->Send(wire::LeaveRoom{});
}
bool RoomClient::InRoom() const { return impl_->room.has_value(); }
const Room* RoomClient::CurrentRoom() const { return impl_->room ? &*impl_->room : nullptr; }
const Player& RoomClient::LocalPlayer() const { return impl_->local; }
bool RoomClient::IsMasterClient() const {
    return impl_->room && impl_->room->masterActor == impl_->local.actorNumber;
}
const Player* RoomClient::MasterClient() const {
    return impl_->room ? impl_->room->GetPlayer(impl_->room->masterActor) : nullptr;
}

bool RoomClient::SetLocalPlayerProperties(const Props& props) {
    for (const auto& [k, v] : props) impl_->local.customProperties[k] = v;
    if (!impl_->room) return true;  // travels with the next join
    if (Player* p = impl_->FindPlayer(impl_->local.actorNumber))
        for (const auto& [k, v] : props) p->customProperties[k] = v;
    return impl_->Send(wire::SetPlayerProps{props});
}
bool RoomClient::SetRoomProperties(const Props& props) {
    if (!impl_->room) return false;
    return impl_->Send(wire::SetRoomProps{props});
}
bool RoomClient::CloseRoom() {
    if (!impl_->room) return false;
    return impl_->Send(wire::CloseRoom{});
}
bool RoomClient::CloseConnection(std::int32_t actor) {
    if (!impl_->room || !enableCloseConnection || !IsMasterClient()) return false;
    return impl_->Send(Kick{actor});
}

bool RoomClient::Call(std::int32_t viewId, const std::string& method, Target target, Args args) {
    if (!impl_->room) return false;
    // Sent before the sender's own handler runs: a call that handler makes goes out after this one,
    // so the others get them in the order they were made.
    NetView* own = target == Target::All ? FindView(viewId) : nullptr;
    const Args local = own ? args : Args();
    const bool sent = impl_->Send(wire::Call{viewId, method, static_cast<std::uint8_t>(target), std::move(args)});
    if (own)
        own->Deliver(CallInfo{impl_->local.actorNumber, impl_->nickname, 0, true}, method, local);
    return sent;
}

void RoomClient::RegisterTemplate(const std::string& name, engine::Prefab prefab) {
    impl_->templates[name] = std::move(prefab);
}

NetView* RoomClient::Instantiate(const std::string& templateName, engine::Vector3 position, engine::Quaternion rotation) {
    if (!impl_->room || !impl_->templates.count(templateName) || impl_->nextView >= kViewsPerPlayer) return nullptr;
    SpawnInfo info{impl_->viewBase + impl_->nextView++, templateName, impl_->local.actorNumber,
                   {position.x, position.y, position.z}, {rotation.x, rotation.y, rotation.z, rotation.w}};
    impl_->Create(info);
    impl_->Send(Spawn{info.viewId, templateName, info.position, info.rotation});
    return FindView(info.viewId);
}

void RoomClient::Destroy(NetView* view) {
    if (!view) return;
    auto it = impl_->views.find(view->viewId);
    if (it == impl_->views.end() || it->second != view) return;
    if (view->IsMine()) impl_->Send(Despawn{view->viewId});
    impl_->views.erase(it);
    view->client_ = nullptr;
    engine::Object::Destroy(view->gameObject());
}

void RoomClient::RegisterSceneView(NetView* view) {
    if (!view || view->viewId <= 0 || view->viewId >= kSceneViewLimit) return;
    view->client_ = this;
    impl_->views[view->viewId] = view;
}

NetView* RoomClient::FindView(std::int32_t viewId) const {
    auto it = impl_->views.find(viewId);
    return it == impl_->views.end() ? nullptr : it->second;
}

void RoomClient::SendPose(const NetView& view) {
    if (!impl_->room || !view.IsMine()) return;
    auto* t = view.transform();
    const auto p = t->position();
    const auto r = t->rotation();
    Pose pose{view.viewId, {p.x, p.y, p.z}, {r.x, r.y, r.z, r.w}, {}};
    if (view.hasRemotePose) pose.velocity = {view.remoteVelocity.x, view.remoteVelocity.y, view.remoteVelocity.z};
    impl_->Send(pose, kPoseChannel);
}

bool RoomClient::LoadLevel(const std::string& sceneName) {
    if (!impl_->room || !IsMasterClient()) return false;
    impl_->Send(wire::LoadScene{sceneName});
    impl_->BeginSceneLoad(sceneName);
    return true;
}
bool RoomClient::IsLoadingLevel() const { return impl_->held; }

void RoomClient::AddCallbackTarget(RoomCallbacks* target) {
    if (std::find(impl_->targets.begin(), impl_->targets.end(), target) == impl_->targets.end())
        impl_->targets.push_back(target);
}
void RoomClient::RemoveCallbackTarget(RoomCallbacks* target) { std::erase(impl_->targets, target); }

void RoomClient::AbandonConnection() {
    if (impl_->conn) impl_->conn->Abandon();
    impl_->conn.reset();
    impl_->room.reset();
    impl_->state = ClientState::Disconnected;
}

void RoomClient::ForgetView(NetView* view) {
    auto it = impl_->views.find(view->viewId);
    if (it != impl_->views.end() && it->second == view) impl_->views.erase(it);
}

// ---- NetView ----

bool NetView::IsMine() const {
    if (!client_ || !client_->InRoom()) return false;
    if (ownerActor == 0) return client_->IsMasterClient();  // scene views answer to the master
    return ownerActor == client_->LocalPlayer().actorNumber;
}

bool NetView::Call(const std::string& method, Target target, Args args) {
    return client_ && client_->Call(viewId, method, target, std::move(args));
}

void NetView::Deliver(const CallInfo& info, const std::string& method, const Args& args) {
    auto it = handlers_.find(method);
    if (it == handlers_.end()) {
        engine::Debug::LogWarning("rooms: view " + std::to_string(viewId) + " has no handler for " + method);
        return;
    }
    const Handler h = it->second;  // the handler may replace itself
    h(info, args);
}

void NetView::Update() {
    if (!streamPose || !client_ || viewId < kSceneViewLimit) return;
    if (IsMine()) {
        // The link runs on the wall clock, whatever pace the frames keep.
        const auto now = std::chrono::steady_clock::now();
        if (sendRate > 0 && now - lastSend_ >= std::chrono::duration<double>(1.0 / sendRate)) {
            lastSend_ = now;
            client_->SendPose(*this);
        }
    } else if (hasRemotePose && followPose) {
        transform()->SetPositionAndRotation(remotePosition, remoteRotation);
    }
}

void NetView::OnDestroy() {
    if (client_) client_->ForgetView(this);
    client_ = nullptr;
}

}  // namespace rooms
