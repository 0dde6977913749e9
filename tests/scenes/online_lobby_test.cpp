// The way into an online race: the ticket line, the region, the browser, joining (with a
// password too), the lobby's ready and start button, chat, the master's hand-over and the kick.
#include "game/menu/MenuController.h"
#include "game/multiplayer/MultiplayerController.h"
#include "game/multiplayer/NetworkController.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "game/headless/InputScript.h"
#include "game/multiplayer/ChatManager.h"
#include "tests/scenes/OnlineFixture.h"
#include "tests/support/FaultProxy.h"

#include <algorithm>
#include <chrono>
#include <thread>

using namespace citybus::test;

namespace {

class OnlineLobbyTest : public OnlineFlowTest {
protected:
    const std::string kPanel = "MenuCanvas/MultiplayerPanel/";
    bool Shown(const std::string& path) {
        return game::InputScript::FindActive(path) != nullptr;
    }
    std::string TextAt(const std::string& path) {
        engine::GameObject* go = game::InputScript::FindActive(path);
        auto* t = go ? go->GetComponent<engine::Text>() : nullptr;
        return t ? t->text : std::string("<none>");
    }
    int StoredTickets(const std::string& uid) { return Stored("users/" + uid + "/multiplayerTicket").get<int>(); }
    bool PresenceStored(const std::string& uid) { return !Stored("mp/" + uid).is_null(); }
};

TEST_F(OnlineLobbyTest, TheChosenRegionsLobbyListsItsRoomsAndAJoinSpendsOneTicket) {
    KnownPlayer me = SeedOnlinePlayer(3);
    auto host = OtherPlayer("Hostess");
    auto elsewhere = OtherPlayer("Faraway", "usw");
    ASSERT_TRUE(host->client->CreateRoom("Lane7", RoomOf(4)));
    ASSERT_TRUE(elsewhere->client->CreateRoom("WestOnly", RoomOf(4)));
    ASSERT_TRUE(PumpUntil([&] { return host->client->InRoom() && elsewhere->client->InRoom(); }, 20));

    ASSERT_TRUE(ToRoomBrowser(me, "You have x3")) << transcript;
    EXPECT_EQ(TextAt(kPanel + "RoomBrowser/Head/Region"), "Europe");
    EXPECT_EQ(game::RoomSession::Client().CloudRegion(), "eu");
    ASSERT_TRUE(Play("until-tappable " + kPanel + "RoomBrowser/Rooms/Lane7/Join 20\n")) << transcript;
    EXPECT_EQ(game::InputScript::FindActive(kPanel + "RoomBrowser/Rooms/WestOnly"), nullptr) << "another region's room";
    EXPECT_FALSE(Shown(kPanel + "RoomBrowser/NoRooms"));
    EXPECT_EQ(TextAt(kPanel + "RoomBrowser/Rooms/Lane7/Line/Players"), "1/4");
    EXPECT_EQ(TextAt(kPanel + "RoomBrowser/Rooms/Lane7/Line/Type"), "Public");
    EXPECT_TRUE(PumpUntil([&] { return PresenceStored(me.uid); }, 10)) << "written on reaching the lobby";

    ASSERT_TRUE(Play("tap " + kPanel + "RoomBrowser/Rooms/Lane7/Join\nuntil-tappable " + kPanel +
                     "Lobby/Buttons/Start 20\n")) << transcript;
    EXPECT_EQ(TextAt(kPanel + "Lobby/RoomName"), "Lane7");
    EXPECT_EQ(TextAt(kPanel + "Lobby/Route/From"), "Brynhollow Depot");
    EXPECT_EQ(TextAt(kPanel + "Lobby/Route/To"), "Quellport Harbour");
    EXPECT_EQ(TextAt(kPanel + "Lobby/Route/Players"), "2/4");
    EXPECT_EQ(TextAt(kPanel + "Lobby/Buttons/Start/Label"), "Ready");
    ASSERT_TRUE(PumpUntil([&] { return StoredTickets(me.uid) == 2; }, 10)) << "one ticket per room entered";

    // Ready, then not ready: the caption names the next action and the master sees each state.
    const std::int32_t mine = game::RoomSession::Client().LocalPlayer().actorNumber;
    ASSERT_TRUE(Play("tap " + kPanel + "Lobby/Buttons/Start\n")) << transcript;
    EXPECT_EQ(TextAt(kPanel + "Lobby/Buttons/Start/Label"), "Not Ready");
    ASSERT_TRUE(PumpUntil([&] { return host->seen->Saw("player " + std::to_string(mine) + " IsReady=true"); }, 10));
    ASSERT_TRUE(Play("tap " + kPanel + "Lobby/Buttons/Start\n")) << transcript;
    EXPECT_EQ(TextAt(kPanel + "Lobby/Buttons/Start/Label"), "Ready");
    ASSERT_TRUE(PumpUntil([&] { return host->seen->Saw("player " + std::to_string(mine) + " IsReady=false"); }, 10));
    EXPECT_FALSE(Shown(kPanel + "Lobby/PlayerList/Player" + std::to_string(mine) + "/Kick")) << "only the master kicks";
    EXPECT_EQ(StoredTickets(me.uid), 2);
}

TEST_F(OnlineLobbyTest, LobbyChatIsPlainBoundedTextAndBlankLinesStayUnsent) {
    KnownPlayer me = SeedOnlinePlayer(3);
    auto host = OtherPlayer("Hostess");
    ASSERT_TRUE(host->client->CreateRoom("Chatty", RoomOf(2)));
    ASSERT_TRUE(PumpUntil([&] { return host->client->InRoom(); }, 20));
    ASSERT_TRUE(ToRoomBrowser(me)) << transcript;
    ListenToChat(*host);
    ASSERT_TRUE(Play("until-tappable " + kPanel + "RoomBrowser/Rooms/Chatty/Join 20\ntap " + kPanel +
                     "RoomBrowser/Rooms/Chatty/Join\nuntil-tappable " + kPanel + "Lobby/Chat/Send/SendButton 20\n"
                     "type " + kPanel + "Lobby/Chat/Send/Input \"   \"\ntap " + kPanel + "Lobby/Chat/Send/SendButton\n"
                     "type " + kPanel + "Lobby/Chat/Send/Input \"see you at the depot\"\ntap " + kPanel +
                     "Lobby/Chat/Send/SendButton\n")) << transcript;
    ASSERT_TRUE(PumpUntil([&] { return !host->chatLines.empty(); }, 10));
    EXPECT_EQ(host->chatLines, std::vector<std::string>{me.name + ": see you at the depot"}) << "the blank line was not sent";
    engine::Transform* lines = game::InputScript::FindActive(kPanel + "Lobby/Chat/Lines")->transform();
    ASSERT_EQ(lines->childCount(), 1);
    EXPECT_EQ(TextAt(kPanel + "Lobby/Chat/Lines/" + lines->GetChild(0)->gameObject()->name + "/Message"), "see you at the depot");

    // Another player's line: too long and with a line break, shown bounded on one line.
    const std::string shouting = "<b>" + std::string(300, 'a') + "\nbreak";
    host->client->Call(2, "SendTextMessage", rooms::Target::All,
                       {std::string("Hostess"), std::int64_t{1}, shouting, false});
    ASSERT_TRUE(PumpUntil([&] { return lines->childCount() == 2; }, 10));
    engine::GameObject* theirs = lines->GetChild(1)->gameObject();
    const std::string shown = theirs->transform()->Find("Message")->gameObject()->GetComponent<engine::Text>()->text;
    EXPECT_EQ(shown.size(), static_cast<size_t>(game::ChatManager::kMaxMessageChars));
    EXPECT_EQ(shown.find('\n'), std::string::npos);
    EXPECT_EQ(shown.rfind("<b>", 0), 0u) << "markup is shown as the text it is";
    EXPECT_EQ(theirs->transform()->Find("Name")->gameObject()->GetComponent<engine::Text>()->text, "Hostess");
    // Lobby lines stay while the lobby does, and go with it: the next room's lobby starts with none.
    ASSERT_TRUE(Play("wait 10\n")) << transcript;
    EXPECT_EQ(lines->childCount(), 2);
    auto other = OtherPlayer("Quiet");
    ASSERT_TRUE(other->client->CreateRoom("Quiet", RoomOf(2)));
    ASSERT_TRUE(PumpUntil([&] { return other->client->InRoom(); }, 20));
    ASSERT_TRUE(Play("tap " + kPanel + "Lobby/Buttons/Leave\nuntil-tappable MenuCanvas/PlayerStrip/Multiplayer 20\n"
                     "tap MenuCanvas/PlayerStrip/Multiplayer\ntap MenuCanvas/MultiplayerEntry/GoOnline\n"
                     "until-tappable " + kPanel + "ServerSelect/Join 20\ntap " + kPanel + "ServerSelect/Join\n"
                     "until-tappable " + kPanel + "RoomBrowser/Rooms/Quiet/Join 20\ntap " + kPanel +
                     "RoomBrowser/Rooms/Quiet/Join\nuntil-tappable " + kPanel + "Lobby/Buttons/Leave 20\nwait 1\n"))
        << transcript;
    EXPECT_EQ(game::InputScript::FindActive(kPanel + "Lobby/Chat/Lines")->transform()->childCount(), 0)
        << "the last room's lines are still shown";
}

TEST_F(OnlineLobbyTest, LinesThatComeWithTheJoinShowInTheJoinersLobbyChat) {
    KnownPlayer me = SeedOnlinePlayer(3);
    auto host = OtherPlayer("Hostess");
    ASSERT_TRUE(host->client->CreateRoom("Busy", RoomOf(3)));
    ASSERT_TRUE(PumpUntil([&] { return host->client->InRoom(); }, 20));
    // A third player sees the join and the lines in the order the service sent them.
    auto witness = OtherPlayer("Witness");
    ASSERT_TRUE(witness->client->JoinRoom("Busy"));
    ASSERT_TRUE(PumpUntil([&] { return witness->client->InRoom(); }, 20));
    ASSERT_TRUE(ToRoomBrowser(me)) << transcript;
    ListenToChat(*witness);
    Other* w = witness.get();
    w->chat->On("SendTextMessage", [w](const rooms::CallInfo&, const rooms::Args& a) {
        if (a.size() >= 3 && std::holds_alternative<std::string>(a[2])) w->seen->lines.push_back("line " + std::get<std::string>(a[2]));
    });
    ASSERT_TRUE(Play("until-tappable " + kPanel + "RoomBrowser/Rooms/Busy/Join 20\ntap " + kPanel +
                     "RoomBrowser/Rooms/Busy/Join\n")) << transcript;
    // No frame runs while the host talks: the game takes its join and the lines after it in one go,
    // as a slow frame would.
    constexpr int kLines = 20;
    for (int i = 0; i < kLines; ++i) {
        host->client->Call(2, "SendTextMessage", rooms::Target::Others,
                           {std::string("Hostess"), std::int64_t{1}, "hello " + std::to_string(i), false});
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_TRUE(PumpUntil([&] {
        return std::count_if(w->seen->lines.begin(), w->seen->lines.end(),
                             [](const std::string& l) { return l.rfind("line ", 0) == 0; }) == kLines;
    }, 20));
    ASSERT_TRUE(Play("until-tappable " + kPanel + "Lobby/Chat/Send/SendButton 20\nwait 1\n")) << transcript;
    const std::string entered = "entered " + std::to_string(game::RoomSession::Client().LocalPlayer().actorNumber);
    auto join = std::find(w->seen->lines.begin(), w->seen->lines.end(), entered);
    ASSERT_NE(join, w->seen->lines.end());
    std::vector<std::string> after;
    for (auto it = join; it != w->seen->lines.end(); ++it)
        if (it->rfind("line ", 0) == 0) after.push_back(it->substr(5));
    ASSERT_FALSE(after.empty()) << "every line went out before the join";
    std::vector<std::string> shown;
    engine::Transform* lines = game::InputScript::FindActive(kPanel + "Lobby/Chat/Lines")->transform();
    for (int i = 0; i < lines->childCount(); ++i)
        shown.push_back(lines->GetChild(i)->Find("Message")->gameObject()->GetComponent<engine::Text>()->text);
    EXPECT_EQ(shown, after);
}

TEST_F(OnlineLobbyTest, APasswordRoomAdmitsTheExactPasswordOnlyAndSpendsOneTicket) {
    KnownPlayer me = SeedOnlinePlayer(2);
    auto host = OtherPlayer("Hostess");
    ASSERT_TRUE(host->client->CreateRoom("Locked", RoomOf(2, {{"IsPrivate", "true"}, {"Password", "Sesame"}})));
    ASSERT_TRUE(PumpUntil([&] { return host->client->InRoom(); }, 20));
    ASSERT_TRUE(ToRoomBrowser(me)) << transcript;
    ASSERT_TRUE(Play("until-tappable " + kPanel + "RoomBrowser/Rooms/Locked/Join 20\n")) << transcript;
    EXPECT_EQ(TextAt(kPanel + "RoomBrowser/Rooms/Locked/Line/Type"), "Private");
    ASSERT_TRUE(Play("tap " + kPanel + "RoomBrowser/Rooms/Locked/Join\ntype " + kPanel +
                     "PasswordPanel/Field sesame\ntap " + kPanel + "PasswordPanel/Join\nuntil-tappable " + kPanel +
                     "WrongPassword/Ok 20\ntap " + kPanel + "WrongPassword/Ok\n")) << transcript;
    EXPECT_FALSE(game::RoomSession::Client().InRoom());
    EXPECT_EQ(StoredTickets(me.uid), 2) << "a refused join spends nothing";
    ASSERT_TRUE(Play("tap " + kPanel + "RoomBrowser/Rooms/Locked/Join\ntype " + kPanel +
                     "PasswordPanel/Field Sesame\ntap " + kPanel + "PasswordPanel/Join\nuntil-tappable " + kPanel +
                     "Lobby/Buttons/Start 20\n")) << transcript;
    ASSERT_TRUE(PumpUntil([&] { return StoredTickets(me.uid) == 1; }, 10));
    ASSERT_TRUE(Play("wait 2\n")) << transcript;
    EXPECT_EQ(StoredTickets(me.uid), 1) << "spent once, at the admission";
}

TEST_F(OnlineLobbyTest, TheMastersLeavingHandsOverAndAKickedPlayerSeesTheKickedPanel) {
    KnownPlayer me = SeedOnlinePlayer(5);
    auto host = OtherPlayer("Hostess");
    ASSERT_TRUE(host->client->CreateRoom("Handover", RoomOf(3)));
    ASSERT_TRUE(PumpUntil([&] { return host->client->InRoom(); }, 20));
    ASSERT_TRUE(ToRoomBrowser(me)) << transcript;
    ASSERT_TRUE(Play("until-tappable " + kPanel + "RoomBrowser/Rooms/Handover/Join 20\ntap " + kPanel +
                     "RoomBrowser/Rooms/Handover/Join\nuntil-tappable " + kPanel + "Lobby/Buttons/Start 20\n"))
        << transcript;
    auto third = OtherPlayer("Thirdly");
    ASSERT_TRUE(third->client->JoinRoom("Handover"));
    ASSERT_TRUE(PumpUntil([&] { return third->client->InRoom(); }, 20));
    ASSERT_TRUE(Play("until-text 3/3 10\n")) << transcript;

    host->client->LeaveRoom();
    auto& client = game::RoomSession::Client();
    ASSERT_TRUE(PumpUntil([&] { return client.IsMasterClient(); }, 10));
    ASSERT_TRUE(Play("wait 0.5\n")) << transcript;
    EXPECT_EQ(TextAt(kPanel + "Lobby/Buttons/Start/Label"), "Start");
    const std::string thirdRow = kPanel + "Lobby/PlayerList/Player" + std::to_string(third->client->LocalPlayer().actorNumber);
    EXPECT_TRUE(Shown(thirdRow + "/Kick"));
    auto* start = game::InputScript::FindActive(kPanel + "Lobby/Buttons/Start")->GetComponent<engine::Button>();
    EXPECT_FALSE(start->interactable) << "the other player is not ready";
    third->client->SetLocalPlayerProperties({{"IsReady", "true"}});
    ASSERT_TRUE(PumpUntil([&] { return start->interactable; }, 10)) << "the new master is ready at once";

    // This master kicks the third player; then a new master kicks this player.
    ASSERT_TRUE(Play("tap " + thirdRow + "/Kick\n")) << transcript;
    ASSERT_TRUE(PumpUntil([&] { return !third->client->InRoom(); }, 10));
    EXPECT_EQ(third->seen->cause, rooms::Cause::Kicked);

    auto boss = OtherPlayer("Bossy");
    ASSERT_TRUE(boss->client->CreateRoom("Strict", RoomOf(2)));
    ASSERT_TRUE(PumpUntil([&] { return boss->client->InRoom(); }, 20));
    ASSERT_TRUE(Play("tap " + kPanel + "Lobby/Buttons/Leave\nuntil-tappable MenuCanvas/PlayerStrip/Multiplayer 20\n"))
        << transcript;
    EXPECT_FALSE(Shown("MenuCanvas/KickedPanel")) << "leaving by the button shows no panel";
    ASSERT_TRUE(PumpUntil([&] { return !PresenceStored(me.uid); }, 10)) << "removed on leaving";
    ASSERT_TRUE(Play("tap MenuCanvas/PlayerStrip/Multiplayer\ntap MenuCanvas/MultiplayerEntry/GoOnline\n"
                     "until-tappable " + kPanel + "ServerSelect/Join 20\ntap " + kPanel + "ServerSelect/Join\n"
                     "until-tappable " + kPanel + "RoomBrowser/Rooms/Strict/Join 20\ntap " + kPanel +
                     "RoomBrowser/Rooms/Strict/Join\nuntil-tappable " + kPanel + "Lobby/Buttons/Start 20\n"))
        << transcript;
    boss->client->CloseConnection(client.LocalPlayer().actorNumber);
    ASSERT_TRUE(Play("until-tappable MenuCanvas/KickedPanel/Ok 20\n")) << transcript;
    EXPECT_TRUE(Shown("MenuCanvas/Modes")) << "back at the main panel";
    EXPECT_EQ(game::GlobalData::GAME_MODE_TYPE, game::GameMode::FreeRoaming);
    ASSERT_TRUE(PumpUntil([&] { return !PresenceStored(me.uid); }, 10));
}

TEST_F(OnlineLobbyTest, ASecondDeviceOfTheAccountIsTurnedAwayAndRemovesNothing) {
    KnownPlayer me = SeedOnlinePlayer(3);
    SeedPath("mp/" + me.uid, me.name);  // the account is online on another device
    ResetPlayerState();
    engine::MainLoop::Reset();
    scenes::RegisterScenes();
    engine::PlayerPrefs::SetInt("pp", 1);
    Boot();
    ASSERT_TRUE(Play("until-scene Menu\nuntil-text \"" + me.name +
                     "\"\ntap MenuCanvas/PlayerStrip/Multiplayer\ntap MenuCanvas/MultiplayerEntry/GoOnline\n"
                     "until-tappable MenuCanvas/MultipleInstance/Ok 20\n")) << transcript;
    EXPECT_FALSE(game::RoomSession::Client().IsConnected());
    for (auto* c : engine::FindObjectsOfType<game::NetworkController>()) c->OnApplicationPause(true);
    ASSERT_TRUE(Play("wait 2\n")) << transcript;
    EXPECT_TRUE(PresenceStored(me.uid)) << "the first device's presence stays";
}

// Leaving and going online again at once: this device's own presence, whose removal is still on its
// way, must not turn it away as another device.
TEST_F(OnlineLobbyTest, GoingOnlineAgainAtOnceIsNotTakenForAnotherDevice) {
    FaultProxy proxy(cloud().BaseUrl());
    game::GameSettings::Set("gameDatabaseUrl", proxy.BaseUrl() + "?ns=" + CloudSession::kGameNamespace);
    KnownPlayer me = SeedOnlinePlayer(3);
    auto host = OtherPlayer("Hostess");
    ASSERT_TRUE(host->client->CreateRoom("Lane9", RoomOf(4)));
    ASSERT_TRUE(PumpUntil([&] { return host->client->InRoom(); }, 20));
    ASSERT_TRUE(ToRoomBrowser(me)) << transcript;
    ASSERT_TRUE(Play("until-tappable " + kPanel + "RoomBrowser/Rooms/Lane9/Join 20\ntap " + kPanel +
                     "RoomBrowser/Rooms/Lane9/Join\nuntil-tappable " + kPanel + "Lobby/Buttons/Leave 20\n"))
        << transcript;
    ASSERT_TRUE(PumpUntil([&] { return PresenceStored(me.uid); }, 10));

    // The removal reaches the database only after the next check has been answered.
    proxy.Add({.method = "DELETE", .path = "/mp/", .delay = std::chrono::milliseconds(2500), .times = 1});
    ASSERT_TRUE(Play("tap " + kPanel + "Lobby/Buttons/Leave\nuntil-tappable MenuCanvas/PlayerStrip/Multiplayer 20\n"
                     "tap MenuCanvas/PlayerStrip/Multiplayer\ntap MenuCanvas/MultiplayerEntry/GoOnline\n"
                     "until-tappable " + kPanel + "ServerSelect/Join 20\n"))
        << transcript;
    EXPECT_FALSE(Shown("MenuCanvas/MultipleInstance"));
    ASSERT_TRUE(Play("tap " + kPanel + "ServerSelect/Join\nuntil-tappable " + kPanel + "RoomBrowser/Create 20\n"))
        << transcript;
    ASSERT_TRUE(PumpUntil([&] { return PresenceStored(me.uid); }, 10)) << "online again, and shown so";
}

}  // namespace
