// From the room a player created to the race's result: the start, the bus-look exchange in
// turn, the race scene for the room, the autopilot to the finish and the places every client
// agrees on, and the ferry of a race shared with the room.
#include "game/driving/BusController.h"
#include "engine/media/Texture2D.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "game/driving/BusUiController.h"
#include "game/driving/GameController.h"
#include "game/driving/FerryManager.h"
#include "game/driving/InfoView.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleManager.h"
#include "game/driving/RouteWorld.h"
#include "game/headless/InputScript.h"
#include "game/multiplayer/RacerPositionController.h"
#include "game/multiplayer/RoomSession.h"
#include "game/multiplayer/SkinInitializer.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "tests/scenes/OnlineFixture.h"

using namespace citybus::test;

namespace {

class OnlineRaceTest : public OnlineFlowTest {
protected:
    const std::string kPanel = "MenuCanvas/MultiplayerPanel/";

    static rooms::Bytes Jpeg(engine::Color c) {
        engine::Texture2D t(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) t.SetPixel(x, y, c);
        t.Apply();
        auto bytes = t.EncodeToJPG(75);
        return rooms::Bytes(bytes.begin(), bytes.end());
    }

    // The other player's side of the exchange: it sends its look when the one before it arrives.
    void TakePartInTheExchange(Other& o) {
        o.views = engine::GameObject::Create("Other-" + o.nickname);
        auto* skins = o.views->AddComponent<rooms::NetView>();
        skins->viewId = game::SkinInitializer::kViewId;
        Other* self = &o;
        auto sendLook = [self] {
            self->client->Call(game::SkinInitializer::kViewId, "AddDataRPC", rooms::Target::All,
                               {static_cast<std::int64_t>(self->client->LocalPlayer().actorNumber), self->nickname,
                                Jpeg(engine::Color(0.2f, 0.4f, 0.9f, 1.f)), Jpeg(engine::Color(0.1f, 0.1f, 0.1f, 1.f)),
                                0.25});
            self->chatLines.push_back("look sent");
        };
        skins->On("PushSkin", [self, sendLook](const rooms::CallInfo&, const rooms::Args&) {
            self->chatLines.push_back("push");
            const rooms::Room* room = self->client->CurrentRoom();
            if (room && room->players.begin()->first == self->client->LocalPlayer().actorNumber) sendLook();
        });
        skins->On("AddDataRPC", [self, sendLook](const rooms::CallInfo& info, const rooms::Args&) {
            self->chatLines.push_back("look of " + std::to_string(info.senderActor));
            // Two players: the other's look arrives first when it holds the lower number.
            if (info.senderActor < self->client->LocalPlayer().actorNumber) sendLook();
        });
        o.client->RegisterSceneView(skins);
        o.client->RegisterTemplate("bus1 MP", [](engine::GameObject& root) {
            root.AddComponent<rooms::NetView>()->streamPose = true;
        });
    }
};

TEST_F(OnlineRaceTest, TheCreatorsRoomRacesToTheFinishAndBothClientsAgreeOnThePlaces) {
    KnownPlayer me = SeedOnlinePlayer(3);
    ASSERT_TRUE(ToRoomBrowser(me)) << transcript;
    ASSERT_TRUE(Play("tap " + kPanel + "RoomBrowser/Create\n"
                     "tap " + kPanel + "RoomCreation/Terminals/bry\n"
                     "tap " + kPanel + "RoomCreation/Routes/qel\n"
                     "type " + kPanel + "RoomCreation/RoomName \"Quay Run\"\n"
                     "tap " + kPanel + "RoomCreation/Create\n"
                     "until-tappable " + kPanel + "Lobby/Buttons/Leave 20\n")) << transcript;
    auto guest = OtherPlayer("Guesty");
    ASSERT_TRUE(PumpUntil([&] { return guest->client->CachedRooms().count("Quay Run") > 0; }, 10));
    const rooms::RoomInfo row = guest->client->CachedRooms().at("Quay Run");
    EXPECT_EQ(row.props.at("StartTerminal"), "bry");
    EXPECT_EQ(row.props.at("EndTerminal"), "qel");
    EXPECT_EQ(row.props.at("Status"), "In Lobby");
    EXPECT_EQ(row.props.at("IsPrivate"), "false");
    EXPECT_EQ(row.props.count("Password"), 0u);
    EXPECT_EQ(row.maxPlayers, 2) << "a player without the season pass makes rooms of two";

    TakePartInTheExchange(*guest);
    ASSERT_TRUE(guest->client->JoinRoom("Quay Run"));
    ASSERT_TRUE(PumpUntil([&] { return guest->client->InRoom(); }, 20));
    auto* start = game::InputScript::FindActive(kPanel + "Lobby/Buttons/Start")->GetComponent<engine::Button>();
    ASSERT_TRUE(Play("until-text 2/2 10\n")) << transcript;
    EXPECT_FALSE(start->interactable) << "the guest is not ready";
    guest->client->SetLocalPlayerProperties({{"IsReady", "true"}});
    ASSERT_TRUE(PumpUntil([&] { return start->interactable; }, 10));

    ASSERT_TRUE(Play("tap " + kPanel + "Lobby/Buttons/Start\nuntil-scene \"BrynhollowToQuellport MP\" 60\n")) << transcript;
    // The creator's look went first and the guest's followed it.
    const auto& seen = guest->chatLines;
    const auto first = std::find(seen.begin(), seen.end(), "look of 1"), sent = std::find(seen.begin(), seen.end(), "look sent");
    ASSERT_NE(first, seen.end());
    ASSERT_NE(sent, seen.end());
    EXPECT_LT(first, sent);
    ASSERT_EQ(game::GlobalData::skin.size(), 2u);
    EXPECT_EQ(game::GlobalData::skin[0].userName, "1");
    EXPECT_EQ(game::GlobalData::skin[1].userName, std::to_string(guest->client->LocalPlayer().actorNumber));
    EXPECT_FLOAT_EQ(game::GlobalData::skin[1].dirtValue, 0.25f);
    EXPECT_EQ(game::GlobalData::playerIndex, 0);
    ASSERT_TRUE(PumpUntil([&] { return guest->client->CurrentRoom()->Get("Status") == "In Game"; }, 10));

    // The waiting screen stands until the guest's bus joins the race; then the guest finishes first.
    ASSERT_TRUE(Play("until-text 1/2 20\n")) << transcript;
    rooms::NetView* guestBus = guest->client->Instantiate("bus1 MP", {0, 0, 0}, {});
    ASSERT_TRUE(guestBus);
    ASSERT_TRUE(PumpUntil([] { return game::InputScript::FindActive("RaceCanvas/Waiting") == nullptr; }, 10));

    // The CHAT button puts the race's chat away and brings it back.
    ASSERT_TRUE(game::InputScript::FindActive("RaceCanvas/Chat"));
    ASSERT_TRUE(Play("tap GameUI/ChatButton\n")) << transcript;
    EXPECT_FALSE(game::InputScript::FindActive("RaceCanvas/Chat"));
    ASSERT_TRUE(Play("tap GameUI/ChatButton\n")) << transcript;
    EXPECT_TRUE(game::InputScript::FindActive("RaceCanvas/Chat"));

    // The horn and the high beam of a bus answer its driver only, and only for that bus.
    auto busOf = [](std::int32_t viewId) -> game::BusSystem* {
        for (auto* s : engine::FindObjectsOfType<game::BusSystem>())
            if (s->pv && s->pv->viewId == viewId) return s;
        return nullptr;
    };
    ASSERT_TRUE(PumpUntil([&] { return busOf(guestBus->viewId) != nullptr; }, 10));
    game::BusSystem* theirs = busOf(guestBus->viewId);
    auto* ownVehicle = vehicle::VehicleManager::activePlayerVehicle();
    ASSERT_TRUE(ownVehicle);
    game::BusSystem* mine = ownVehicle->GetComponent<game::BusSystem>();
    ASSERT_TRUE(mine && mine->pv && mine->Projector && theirs->audioSource && mine->audioSource);
    mine->Projector->SetActive(false);
    const std::int64_t ownId = mine->pv->viewId, theirId = guestBus->viewId;
    // The guest's device says which horn its bus has: the catalogue's first horn with a sound.
    ASSERT_TRUE(theirs->hornSO);
    std::int64_t hornIndex = -1;
    for (size_t i = 0; i < theirs->hornSO->items.size() && hornIndex < 0; ++i)
        if (theirs->hornSO->items[i].itemAudio) hornIndex = static_cast<std::int64_t>(i);
    ASSERT_GE(hornIndex, 0);
    guest->client->Call(guestBus->viewId, "SetHornRPC", rooms::Target::All, {hornIndex, theirId});
    guest->client->Call(guestBus->viewId, "SetHornRPC", rooms::Target::All, {hornIndex, ownId});
    const auto wanted = theirs->hornSO->items[static_cast<size_t>(hornIndex)].itemAudio;
    ASSERT_TRUE(PumpUntil([&] { return theirs->horn == wanted; }, 10));
    EXPECT_NE(mine->horn, wanted) << "another player chose this player's horn";
    mine->horn = wanted;  // so that a horn sounded from elsewhere would be heard
    guest->client->Call(guestBus->viewId, "HornRPC", rooms::Target::All, {true, theirId});
    ASSERT_TRUE(PumpUntil([&] { return theirs->audioSource->isPlaying(); }, 10)) << "the guest's horn sounds on its bus";
    EXPECT_FALSE(mine->audioSource->isPlaying());
    guest->client->Call(guestBus->viewId, "HornRPC", rooms::Target::All, {false, theirId});
    ASSERT_TRUE(PumpUntil([&] { return !theirs->audioSource->isPlaying(); }, 10));
    // The guest cannot sound or light the creator's bus, through that bus's view or with its id.
    guest->client->Call(static_cast<std::int32_t>(ownId), "HornRPC", rooms::Target::All, {true, ownId});
    guest->client->Call(static_cast<std::int32_t>(ownId), "DeeperRPC", rooms::Target::All, {true, ownId});
    guest->client->Call(guestBus->viewId, "HornRPC", rooms::Target::All, {true, ownId});
    guest->client->Call(guestBus->viewId, "HornRPC", rooms::Target::Others, {false, theirId});
    ASSERT_TRUE(PumpUntil([&] { return !theirs->audioSource->isPlaying(); }, 10));
    engine::MainLoop::Step(10);
    EXPECT_FALSE(mine->audioSource->isPlaying()) << "another player sounded this player's horn";
    EXPECT_FALSE(mine->Projector->activeSelf()) << "another player lit this player's high beam";
    // The high beam goes out to everyone from the driver's own switch, this device included.
    mine->Deeper(true);
    EXPECT_TRUE(mine->Projector->activeSelf());
    mine->Deeper(false);
    EXPECT_FALSE(mine->Projector->activeSelf());
    guest->client->SetLocalPlayerProperties({{game::RacerPositionController::kFinishedKey, "true"}});
    // The guest's finish reaches the room before this player's own.
    const std::int32_t guestActor = guest->client->LocalPlayer().actorNumber;
    ASSERT_TRUE(PumpUntil([&] {
        const rooms::Room* room = game::RoomSession::Client().CurrentRoom();
        if (!room || !room->players.count(guestActor)) return false;
        return room->players.at(guestActor).Get(game::RacerPositionController::kFinishedKey) == "true";
    }, 10));
    // The test carries the own bus into the destination's finish.
    auto world = game::RouteWorld::ForMotherScene("BrynhollowToQuellport");
    auto* own = vehicle::VehicleManager::activePlayerVehicle();
    ASSERT_TRUE(own);
    own->transform()->SetPositionAndRotation(world->destinationStop.volume.center + engine::Vector3(0, 1, 0),
                                            own->transform()->rotation());
    ASSERT_TRUE(Play("until-text \"has completed the trip!\" 20\n")) << transcript;
    ASSERT_TRUE(PumpUntil([] {
        auto* p = game::InputScript::FindActive("RaceCanvas/RaceFinished/Place/Position");
        return p && p->GetComponent<engine::Text>()->text == "2";
    }, 20)) << "the guest's finish was ordered first";
    std::vector<std::string> order;
    for (const auto& l : guest->seen->lines)
        if (l.find(" Finished=true") != std::string::npos) order.push_back(l);
    ASSERT_TRUE(PumpUntil([&] {
        order.clear();
        for (const auto& l : guest->seen->lines)
            if (l.find(" Finished=true") != std::string::npos) order.push_back(l);
        return order.size() == 2;
    }, 10));
    EXPECT_EQ(order[0], "player " + std::to_string(guest->client->LocalPlayer().actorNumber) + " Finished=true");
    EXPECT_EQ(order[1], "player 1 Finished=true");
    EXPECT_EQ(game::Global::statistics->totalMatchesMP, 1);

    ASSERT_TRUE(Play("tap RaceCanvas/RaceFinished/Claim\nuntil-scene Login 30\n")) << transcript;
    ASSERT_TRUE(PumpUntil([&] { return Stored("mp/" + me.uid).is_null(); }, 10)) << "gone once the race is left";
}

}  // namespace

namespace {

class OnlineGuestRaceTest : public OnlineRaceTest {};

TEST_F(OnlineGuestRaceTest, AGuestSendsItsLookWhenTheMastersLookCameBeforeThePush) {
    KnownPlayer me = SeedOnlinePlayer(3);
    auto host = OtherPlayer("Hostess");
    ASSERT_TRUE(host->client->CreateRoom("GuestRun", RoomOf(2, {{"StartTerminal", "tal"}, {"EndTerminal", "vom"},
                                                               {"SelectedTerminal", "6"}, {"SelectedRoute", "1"}})));
    ASSERT_TRUE(PumpUntil([&] { return host->client->InRoom(); }, 20));
    ASSERT_TRUE(ToRoomBrowser(me)) << transcript;
    TakePartInTheExchange(*host);
    ASSERT_TRUE(Play("until-tappable " + kPanel + "RoomBrowser/Rooms/GuestRun/Join 20\ntap " + kPanel +
                     "RoomBrowser/Rooms/GuestRun/Join\nuntil-tappable " + kPanel + "Lobby/Buttons/Start 20\ntap " +
                     kPanel + "Lobby/Buttons/Start\n")) << transcript;
    ASSERT_TRUE(PumpUntil([&] { return host->client->CurrentRoom()->GetPlayer(2) &&
                                       host->client->CurrentRoom()->GetPlayer(2)->Get("IsReady") == "true"; }, 10));
    // As a master's client does it: its own look goes out first, then the push.
    host->client->Call(1, "ShowLoadingScreen", rooms::Target::All, {});
    host->client->Call(game::SkinInitializer::kViewId, "AddDataRPC", rooms::Target::All,
                       {std::int64_t{1}, std::string("Hostess"), Jpeg(engine::Color(1, 0, 0, 1)), Jpeg(engine::Color(0, 0, 0, 1)), 0.0});
    host->client->Call(game::SkinInitializer::kViewId, "PushSkin", rooms::Target::All, {});
    ASSERT_TRUE(PumpUntil([&] {
        return std::find(host->chatLines.begin(), host->chatLines.end(), "look of 2") != host->chatLines.end();
    }, 10)) << "the guest's turn came with the master's look";
    EXPECT_EQ(game::GlobalData::playerIndex, 1);
    ASSERT_TRUE(PumpUntil([] { return game::GlobalData::skin.size() == 2; }, 10));
    EXPECT_EQ(game::GlobalData::skin[0].userName, "1");
    EXPECT_EQ(game::GlobalData::skin[1].userName, "2");
}

TEST_F(OnlineGuestRaceTest, ALookWithAWholeNumberOfDirtIsTakenAsAnyOther) {
    KnownPlayer me = SeedOnlinePlayer(3);
    auto host = OtherPlayer("Hostess");
    ASSERT_TRUE(host->client->CreateRoom("CleanBus", RoomOf(2)));
    ASSERT_TRUE(PumpUntil([&] { return host->client->InRoom(); }, 20));
    ASSERT_TRUE(ToRoomBrowser(me)) << transcript;
    ASSERT_TRUE(Play("until-tappable " + kPanel + "RoomBrowser/Rooms/CleanBus/Join 20\ntap " + kPanel +
                     "RoomBrowser/Rooms/CleanBus/Join\nuntil-tappable " + kPanel + "Lobby/Buttons/Start 20\n")) << transcript;
    // A spotless bus and a fully dirty one: the service may carry such a dirt as an integer.
    host->client->Call(1, "ShowLoadingScreen", rooms::Target::All, {});
    host->client->Call(game::SkinInitializer::kViewId, "PushSkin", rooms::Target::All, {});
    host->client->Call(game::SkinInitializer::kViewId, "AddDataRPC", rooms::Target::All,
                       {std::int64_t{1}, std::string("Hostess"), Jpeg(engine::Color(1, 0, 0, 1)), Jpeg(engine::Color(0, 0, 0, 1)),
                        std::int64_t{1}});
    ASSERT_TRUE(PumpUntil([] { return game::GlobalData::skin.size() == 2; }, 10)) << "the master's look was refused";
    EXPECT_EQ(game::GlobalData::skin[0].userName, "1");
    EXPECT_FLOAT_EQ(game::GlobalData::skin[0].dirtValue, 1.f);
}

TEST_F(OnlineGuestRaceTest, ASilentMasterDoesNotHoldTheGuestForEver) {
    KnownPlayer me = SeedOnlinePlayer(3);
    auto host = OtherPlayer("Hostess");
    ASSERT_TRUE(host->client->CreateRoom("Silent", RoomOf(2)));
    ASSERT_TRUE(PumpUntil([&] { return host->client->InRoom(); }, 20));
    ASSERT_TRUE(ToRoomBrowser(me)) << transcript;
    ASSERT_TRUE(Play("until-tappable " + kPanel + "RoomBrowser/Rooms/Silent/Join 20\ntap " + kPanel +
                     "RoomBrowser/Rooms/Silent/Join\nuntil-tappable " + kPanel + "Lobby/Buttons/Start 20\n")) << transcript;
    for (auto* s : engine::FindObjectsOfType<game::SkinInitializer>()) s->stepTimeoutSeconds = 2;
    // The loading screen goes up and then nothing follows.
    host->client->Call(1, "ShowLoadingScreen", rooms::Target::All, {});
    ASSERT_TRUE(PumpUntil([&] { return !game::RoomSession::Client().InRoom(); }, 15)) << "the guest leaves";
    ASSERT_TRUE(Play("until-tappable MenuCanvas/PlayerStrip/Multiplayer 20\n")) << transcript;
}

}  // namespace

namespace {

// A race from Quellport Harbour, whose ferry waits at the pier: its boarding and countdown reach
// the other player through the room, and what another player sends is shown only as a time.
class OnlineFerryRaceTest : public OnlineRaceTest {
protected:
    static std::string Message() {
        auto* info = game::InfoView::instance.get();
        return info && info->infoText ? info->infoText->text : std::string();
    }
};

TEST_F(OnlineFerryRaceTest, TheBoardingAndTheCountdownReachTheOtherPlayerAndOnlyATimeIsShown) {
    KnownPlayer me = SeedOnlinePlayer(3);
    SeedPath("users/" + me.uid + "/terminals",
             {{"-T1", {{"id", "bry"}, {"pushID", "-T1"}}}, {"-T2", {{"id", "qel"}, {"pushID", "-T2"}}}});
    SeedPath("users/" + me.uid + "/routes/qel", {{"-R2", {{"id", "bry"}, {"pushID", "-R2"}}}});
    ASSERT_TRUE(ToRoomBrowser(me)) << transcript;
    ASSERT_TRUE(Play("tap " + kPanel + "RoomBrowser/Create\n"
                     "tap " + kPanel + "RoomCreation/Terminals/qel\n"
                     "tap " + kPanel + "RoomCreation/Routes/bry\n"
                     "type " + kPanel + "RoomCreation/RoomName \"Ferry Run\"\n"
                     "tap " + kPanel + "RoomCreation/Create\n"
                     "until-tappable " + kPanel + "Lobby/Buttons/Leave 20\n")) << transcript;
    auto guest = OtherPlayer("Deckhand");
    ASSERT_TRUE(PumpUntil([&] { return guest->client->CachedRooms().count("Ferry Run") > 0; }, 10));
    TakePartInTheExchange(*guest);
    ASSERT_TRUE(guest->client->JoinRoom("Ferry Run"));
    ASSERT_TRUE(PumpUntil([&] { return guest->client->InRoom(); }, 20));
    ASSERT_TRUE(Play("until-text 2/2 10\n")) << transcript;
    guest->client->SetLocalPlayerProperties({{"IsReady", "true"}});
    auto* start = game::InputScript::FindActive(kPanel + "Lobby/Buttons/Start")->GetComponent<engine::Button>();
    ASSERT_TRUE(PumpUntil([&] { return start->interactable; }, 10));
    ASSERT_TRUE(Play("tap " + kPanel + "Lobby/Buttons/Start\nuntil-scene \"QuellportToBrynhollow MP\" 60\n")) << transcript;
    auto* ferry = engine::FindObjectOfType<game::FerryManager>(false);
    ASSERT_NE(ferry, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return ferry->pv && ferry->pv->Client() != nullptr; }, 10)) << "the ferry joined the room";

    // The guest's copy of the ferry: what reaches it, with who sent it.
    const std::int32_t mine = game::RoomSession::Client().LocalPlayer().actorNumber;
    std::vector<std::string> fromMine;
    auto* deck = engine::GameObject::Create("GuestFerry")->AddComponent<rooms::NetView>();
    deck->viewId = game::FerryManager::kViewId;
    deck->On("HasEnteredBus", [&](const rooms::CallInfo& info, const rooms::Args&) {
        if (info.senderActor == mine) fromMine.push_back("boarded");
    });
    deck->On("UpdateTimerUIRPC", [&](const rooms::CallInfo& info, const rooms::Args& a) {
        if (info.senderActor == mine && a.size() == 1 && std::holds_alternative<std::string>(a[0]))
            fromMine.push_back(std::get<std::string>(a[0]));
    });
    guest->client->RegisterSceneView(deck);

    // The guest's countdown is shown here; anything else on the same call is not.
    const std::int32_t ferryView = game::FerryManager::kViewId;
    auto refused = [] {
        size_t n = 0;
        for (const auto& line : engine::Debug::Lines()) n += line.text.find("Refused a ferry countdown") != std::string::npos;
        return n;
    };
    const size_t refusedBefore = refused();
    const std::string before = Message();
    guest->client->Call(ferryView, "UpdateTimerUIRPC", rooms::Target::Others,
                        {std::string("00:07 <color=red>free coins, tap here</color>")});
    guest->client->Call(ferryView, "UpdateTimerUIRPC", rooms::Target::Others, {std::int64_t{7}});
    guest->client->Call(ferryView, "UpdateTimerUIRPC", rooms::Target::Others, {std::string("99:99")});
    ASSERT_TRUE(PumpUntil([&] { return refused() == refusedBefore + 3; }, 10)) << Message();
    EXPECT_EQ(Message(), before);
    guest->client->Call(ferryView, "UpdateTimerUIRPC", rooms::Target::Others, {std::string("00:07")});
    ASSERT_TRUE(PumpUntil([&] { return Message() == "Ferry leaves in 00:07"; }, 10)) << "a countdown of the guest's ferry";
    EXPECT_FALSE(ferry->countingDown()) << "a time shown starts no countdown";

    // The own bus on the deck (carried there by the test): the room hears of the boarding and
    // counts down the race's 30 s with it.
    auto* own = vehicle::VehicleManager::activePlayerVehicle();
    ASSERT_TRUE(own);
    own->transform()->SetPositionAndRotation(ferry->transform()->position() + engine::Vector3(0, 1, 0),
                                            engine::Quaternion::identity());
    own->Rigid()->set_velocity({});
    ASSERT_TRUE(PumpUntil([&] { return fromMine.size() >= 3; }, 10)) << "the boarding and the countdown";
    EXPECT_EQ(fromMine[0], "boarded");
    EXPECT_EQ(fromMine[1], "00:30");
    EXPECT_EQ(fromMine[2], "00:29");
    EXPECT_TRUE(ferry->hasEnteredFirstBus);
    EXPECT_EQ(own->transform()->parent(), ferry->transform());
    EXPECT_EQ(Message().rfind("Ferry leaves in 00:2", 0), 0u) << Message();
}

}  // namespace
