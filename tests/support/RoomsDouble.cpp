#include "tests/support/RoomsDouble.h"

#include <chrono>
#include <stdexcept>

#include "server/rooms/EnetServer.h"
#include "tests/support/Pump.h"

namespace citybus::test {

namespace {
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

rooms::ServiceLimits RoomsDouble::ShortLimits() {
    rooms::ServiceLimits l;
    l.peerTimeoutMs = 1500;
    l.helloTimeoutMs = 3000;
    l.lobbyIntervalMs = 20;
    return l;
}

RoomsDouble::RoomsDouble(rooms::ServiceLimits limits) {
    rooms::JwksSettings js;
    js.source = tokens_.JwksFile().string();
    js.issuer = RoomsTokens::kIssuer;
    js.audience = RoomsTokens::kAudience;
    verifier_ = rooms::MakeJwksVerifier(js);
    directory_ = rooms::MakeInProcessDirectory();
    net_ = std::make_unique<rooms::EnetServer>(rooms::EnetSettings{});
    port_ = net_->Port();
    service_ = std::make_unique<rooms::RoomService>(
        rooms::ServiceIdentity{"double", "127.0.0.1", static_cast<std::uint16_t>(port_), {}}, limits, *net_,
        *verifier_, *directory_, NowMs);
    thread_ = std::thread([this] { net_->Run(*service_, stop_); });
}

RoomsDouble::~RoomsDouble() {
    stop_ = true;
    thread_.join();
}

rooms::ServerSettings RoomsServer::Settings(const std::string& region) const {
    rooms::ServerSettings s;
    s.port = static_cast<std::uint16_t>(Port());
    s.fixedRegion = region;
    s.timeoutMs = 3000;
    return s;
}

std::unique_ptr<rooms::RoomClient> RoomsServer::Bot(const std::string& uid, const std::string& nickname,
                                                    const std::string& region, const std::string& version) {
    auto c = std::make_unique<rooms::RoomClient>();
    c->SetIdToken(Tokens().Token(uid));
    c->SetNickname(nickname);
    c->SetAppVersion(version);
    c->ConnectUsingSettings(Settings(region));
    if (!PumpUntil([&] { return c->IsConnectedAndReady(); }, 10))
        throw std::runtime_error("the room server did not accept " + uid);
    return c;
}

}  // namespace citybus::test
