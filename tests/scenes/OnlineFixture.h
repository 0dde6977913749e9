#pragma once
// Online races against a real citybus-rooms that trusts the citybus-cloud of the flow fixture:
// the game plays one player through the input script, other players are RoomClients driven by
// the test with accounts of the same cloud.
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "game/multiplayer/RoomSession.h"
#include "packages/rooms/NetView.h"
#include "tests/scenes/SignInFixture.h"
#include "tests/support/RoomsProcess.h"
#include "tests/support/RoomsRecorder.h"

namespace citybus::test {

class OnlineFlowTest : public GameFlowTest {
protected:
    static void SetUpTestSuite() {
        GameFlowTest::SetUpTestSuite();
        RoomsProcess::Options o;
        o.settings = {{"jwksUrl", cloud().BaseUrl() + "/v1/jwks"},
                      {"tokenIssuer", "citybus-cloud/citybus-local"},
                      {"tokenAudience", "citybus-local"}};
        o.environment = {"CITYBUS_IDENTITY_CREDENTIAL=" + cloud().AdminCredential()};
        rooms_ = std::make_unique<RoomsProcess>(o);
    }
    static void TearDownTestSuite() {
        rooms_.reset();
        GameFlowTest::TearDownTestSuite();
    }

    void SetUp() override {
        GameFlowTest::SetUp();
        game::GameSettings::Set("roomsPort", std::to_string(rooms_->Port()));
        game::GameSettings::Set("roomsRegion", "");
    }

    static RoomsProcess& rooms() { return *rooms_; }

    // Another player: a signed-up account of the cloud, connected to `region` and in its lobby.
    struct Other {
        std::unique_ptr<rooms::RoomClient> client;
        std::unique_ptr<RoomsRecorder> seen;
        engine::GameObject* views = nullptr;
        rooms::NetView* chat = nullptr;
        std::vector<std::string> chatLines;  // "name: text"
        std::string nickname;
    };
    std::unique_ptr<Other> OtherPlayer(const std::string& nickname, const std::string& region = "eu") {
        auto o = std::make_unique<Other>();
        CloudPlayer p = session->SignUp();
        o->nickname = nickname;
        o->client = std::make_unique<rooms::RoomClient>();
        o->seen = std::make_unique<RoomsRecorder>(*o->client);
        o->client->SetIdToken(p.idToken);
        o->client->SetNickname(nickname);
        o->client->SetAppVersion("1.0.0");
        o->client->enableCloseConnection = true;
        rooms::ServerSettings s = rooms().Settings(region);
        s.timeoutMs = 10000;
        o->client->ConnectUsingSettings(s);
        EXPECT_TRUE(PumpUntil([&] { return o->client->IsConnectedAndReady(); }, 20)) << nickname;
        o->client->JoinLobby();
        EXPECT_TRUE(PumpUntil([&] { return o->client->InLobby(); }, 20)) << nickname;
        return o;
    }
    // Chat lines this player receives, on the scene view the game's chat uses.
    void ListenToChat(Other& o) {
        o.views = engine::GameObject::Create("Other-" + o.nickname);
        engine::Object::DontDestroyOnLoad(o.views);
        o.chat = o.views->AddComponent<rooms::NetView>();
        o.chat->viewId = 2;
        Other* self = &o;
        o.chat->On("SendTextMessage", [self](const rooms::CallInfo& info, const rooms::Args& a) {
            if (a.size() >= 3 && std::holds_alternative<std::string>(a[2]))
                self->chatLines.push_back(info.senderName + ": " + std::get<std::string>(a[2]));
        });
        o.client->RegisterSceneView(o.chat);
    }

    // A player of the cloud whose records the menu loads, with the Brynhollow terminal and its
    // Quellport route owned.
    KnownPlayer SeedOnlinePlayer(int tickets = 3, bool seasonPass = false) {
        KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 1000);
        SeedPath("users/" + known.uid + "/multiplayerTicket", tickets);
        SeedPath("users/" + known.uid + "/terminals", {{"-T1", {{"id", "bry"}, {"pushID", "-T1"}}}});
        SeedPath("users/" + known.uid + "/routes/bry", {{"-R1", {{"id", "qel"}, {"pushID", "-R1"}}}});
        (void)seasonPass;
        return known;
    }

    // Boots the game for `known` and plays it to the room browser of the first region offered.
    // With `ticketLine`, the entry must show it before going online.
    bool ToRoomBrowser(const KnownPlayer& known, const std::string& ticketLine = {}) {
        ResetPlayerState();
        engine::MainLoop::Reset();
        scenes::RegisterScenes();
        engine::PlayerPrefs::SetInt("pp", 1);
        Boot();
        return Play("until-scene Menu\nuntil-text \"" + known.name +
                    "\"\ntap MenuCanvas/PlayerStrip/Multiplayer\n" +
                    (ticketLine.empty() ? std::string() : "until-text \"" + ticketLine + "\"\n") +
                    "tap MenuCanvas/MultiplayerEntry/GoOnline\n"
                    "until-tappable MenuCanvas/MultiplayerPanel/ServerSelect/Join 20\n"
                    "tap MenuCanvas/MultiplayerPanel/ServerSelect/Join\n"
                    "until-tappable MenuCanvas/MultiplayerPanel/RoomBrowser/Create 20\n");
    }

    static rooms::RoomOptions RoomOf(int maxPlayers, rooms::Props props = {}) {
        rooms::RoomOptions o;
        o.maxPlayers = maxPlayers;
        rooms::Props base = {{"Premium", "false"},     {"IsExclusive", "false"}, {"SpecialMode", "false"},
                             {"StartTerminal", "bry"}, {"EndTerminal", "qel"},   {"SelectedTerminal", "1"},
                             {"SelectedRoute", "1"},   {"Weather", "0"},         {"Status", "In Lobby"},
                             {"IsPrivate", "false"}};
        for (auto& [k, v] : props) base[k] = v;
        o.customProperties = base;
        for (auto& [k, v] : base)
            if (k != "Password") o.propertiesListedInLobby.push_back(k);
        return o;
    }


private:
    static inline std::unique_ptr<RoomsProcess> rooms_;
};

}  // namespace citybus::test
