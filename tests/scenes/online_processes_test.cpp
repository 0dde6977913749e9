// Online races between separate game processes, each a player on a device of its own playing an
// input script: the room made and listed, joined, readied and started, the looks exchanged in
// turn, the race scene loaded by every game, driven to the finish by the autopilot, and the
// places every result panel shows; chat in the lobby and in the race.
#include <algorithm>
#include <numeric>

#include "tests/scenes/OnlineProcessesFixture.h"

using namespace citybus::test;

namespace {

class RaceProcessesTest : public OnlineProcessesTest {
protected:
    // From the room browser to the race's end, for a room of `racers` whose first creates it.
    // Every player greets the room in the lobby and reads every other greeting before it gets
    // ready, so the master can start only once all lines went round. A lobby's chat takes lines
    // from the frame after its panel first shows, so the last to join greets first. In the race the players in
    // `raceTalkers` say a line once every bus is there; every other player reads it. Player i
    // plays on rooms process i % roomsProcesses.
    static std::vector<Player> RaceScripts(const std::vector<Racer>& racers, const std::string& room,
                                           const std::vector<size_t>& raceTalkers, size_t roomsProcesses = 1) {
        const int n = static_cast<int>(racers.size());
        const std::string full = std::to_string(n) + "/" + std::to_string(n);
        std::vector<Player> players;
        for (size_t i = 0; i < racers.size(); ++i) {
            Player p{racers[i], {}, i % roomsProcesses};
            std::string& s = p.script;
            s += EnterInTurn(i, n, room);
            // The last to come in greets first, once its lobby is up; the others answer it.
            const size_t last = racers.size() - 1;
            s += UntilText(full);
            if (i != last) s += UntilText("hello from " + racers[last].name);
            s += SayInLobby("hello from " + racers[i].name);
            for (size_t j = 0; j < last; ++j)
                if (j != i) s += UntilText("hello from " + racers[j].name);
            s += Tap(std::string(kPanel) + "Lobby/Buttons/Start");  // ready, or the master's start
            s += ToTheStart();
            const bool talks = std::find(raceTalkers.begin(), raceTalkers.end(), i) != raceTalkers.end();
            if (talks) s += "wait 1\n" + SayInRace("go " + racers[i].name);
            for (size_t t : raceTalkers)
                if (t != i) s += UntilText("go " + racers[t].name, 120);
            s += RaceAndLeave();
            players.push_back(std::move(p));
        }
        return players;
    }
    // The first player makes the room of n; the others join one after another, so that the
    // actor numbers follow the players' order.
    static std::string EnterInTurn(size_t i, int n, const std::string& room) {
        if (i == 0) return CreateRoom(room, n);
        std::string s;
        if (i > 1) s += UntilText(std::to_string(i) + "/" + std::to_string(n));
        return s + JoinRoom(room);
    }
    // The race scene loaded, and its start button within reach: the waiting screen has gone, so
    // every bus is there.
    static std::string ToTheStart() {
        return "until-scene " + Quote(kRaceScene) + " 300\nuntil-tappable GameUI/StartButton 300\n";
    }
    static std::string RaceAndLeave() {
        return "race 600\n" + Tap("RaceCanvas/RaceFinished/Claim") + "until-scene Login 180\n";
    }

    // Every game played to its end, and the result panels showed each place from 1 to the
    // number of games once.
    void ExpectEveryPlaceOnce(const std::vector<GameProcess*>& games) {
        const std::vector<int> status = WaitAll(games, std::chrono::seconds(900));
        std::vector<int> places;
        for (size_t i = 0; i < games.size(); ++i) {
            EXPECT_EQ(status[i], 0) << games[i]->Name() << ":\n" << games[i]->Transcript();
            places.push_back(PlaceOf(*games[i]));
        }
        std::vector<int> sorted = places, wanted(games.size());
        std::sort(sorted.begin(), sorted.end());
        std::iota(wanted.begin(), wanted.end(), 1);
        EXPECT_EQ(sorted, wanted) << "the places shown, player by player: " << ::testing::PrintToString(places);
    }
    void ExpectOffline(const Racer& racer) {
        EXPECT_TRUE(PumpUntil([&] { return Stored("mp/" + racer.uid).is_null(); }, 10)) << racer.name << " still shows online";
    }
    int Tickets(const Racer& racer) { return Stored("users/" + racer.uid + "/multiplayerTicket").get<int>(); }
};

// The players on one citybus-rooms, or on two that share their lobby through Redis (player i on
// process i % 2).
class RoomsSetupTest : public RaceProcessesTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        RaceProcessesTest::SetUp();
        if (GetParam() > 1 && !RedisProcess::Available()) GTEST_SKIP() << "redis-server is not installed";
        StartRooms(GetParam());
    }
    size_t Processes() const { return static_cast<size_t>(GetParam()); }
};

TEST_P(RoomsSetupTest, TwoGamesRaceInOneRoomAndTheirResultPanelsShowPlacesOneAndTwo) {
    std::vector<Racer> racers = {SeedRacer(), SeedRacer()};
    auto games = StartPlayers(RaceScripts(racers, "QuayRun", {0, 1}, Processes()));
    ExpectEveryPlaceOnce(All(games));
    for (auto& racer : racers) {
        ExpectOffline(racer);
        // A non-holder's room holds two, and the entry spent one of the three tickets.
        EXPECT_EQ(Tickets(racer), 2) << racer.name;
    }
}

TEST_P(RoomsSetupTest, TheMastersLeavingHandsOverTheKickedSeeTheirPanelAndAPasswordAdmitsItsOwnTextOnly) {
    std::vector<Racer> r = {SeedRacer(true), SeedRacer(true), SeedRacer()};
    const std::string lobby = std::string(kPanel) + "Lobby/";
    const std::string backOnline = Tap("MenuCanvas/PlayerStrip/Multiplayer") + Tap("MenuCanvas/MultiplayerEntry/GoOnline") +
                                   Tap(std::string(kPanel) + "ServerSelect/Join");
    std::vector<Player> players(3);
    for (size_t i = 0; i < 3; ++i) players[i] = {r[i], EnterInTurn(i, 3, "Harbour"), i % Processes()};
    // The master leaves once the room is full and everyone is ready (its start is usable then).
    players[0].script += UntilText("3/3") + "until-tappable " + lobby + "Buttons/Start 180\n" + Tap(lobby + "Buttons/Leave") + "until-tappable MenuCanvas/PlayerStrip/Multiplayer 180\n";
    // The second player, master once the first has gone (only a master sees the kick buttons),
    // removes the third (actor 3), leaves, and makes a room with a password.
    players[1].script += Tap(lobby + "Buttons/Start") + Tap(lobby + "PlayerList/Player3/Kick") + UntilText("1/3") +
                         Tap(lobby + "Buttons/Leave") + backOnline + CreateRoom("Locked", 2, "Tram42") +
                         UntilText("2/2") + SayInLobby("Welcome aboard") + UntilText("1/2") + Tap(lobby + "Buttons/Leave") +
                         "until-tappable MenuCanvas/PlayerStrip/Multiplayer 180\n";
    // The third is removed, comes back, is refused with the password in another case and let in
    // with the password as it was set.
    const std::string row = std::string(kPanel) + "RoomBrowser/Rooms/Locked/Join";
    const std::string field = std::string(kPanel) + "PasswordPanel/Field", join = std::string(kPanel) + "PasswordPanel/Join";
    players[2].script += Tap(lobby + "Buttons/Start") + UntilText("You were removed from the room.") +
                         Tap("MenuCanvas/KickedPanel/Ok") + backOnline + Tap(row) + Type(field, "tram42") + Tap(join) +
                         UntilText("Wrong password.") + Tap(std::string(kPanel) + "WrongPassword/Ok") + Tap(row) +
                         Type(field, "Tram42") + Tap(join) + "until-tappable " + lobby + "Buttons/Leave 180\n" +
                         // Not gone before the master has seen it come: a join and a leave in one of a busy
                         // master's frames would never show it "2/2".
                         UntilText("2/2") + UntilText("Welcome aboard") + Tap(lobby + "Buttons/Leave") +
                         "until-tappable MenuCanvas/PlayerStrip/Multiplayer 180\n";
    auto games = StartPlayers(players);
    const std::vector<int> status = WaitAll(All(games), std::chrono::seconds(600));
    for (size_t i = 0; i < games.size(); ++i) EXPECT_EQ(status[i], 0) << games[i]->Name() << ":\n" << games[i]->Transcript();
    // Holders spend no tickets; the third spent one on each room it was let into, none on the refusal.
    EXPECT_EQ(Tickets(r[0]), 3);
    EXPECT_EQ(Tickets(r[1]), 3);
    EXPECT_EQ(Tickets(r[2]), 1);
    for (auto& racer : r) ExpectOffline(racer);
}

TEST_P(RoomsSetupTest, AGameKilledMidRaceLeavesTheOthersRacingAndItsPresenceGoes) {
    std::vector<Racer> r = {SeedRacer(true), SeedRacer(), SeedRacer()};
    std::vector<Player> players(3);
    for (size_t i = 0; i < 3; ++i) {
        players[i] = {r[i], EnterInTurn(i, 3, "Breakdown"), i % Processes()};
        players[i].script += UntilText("3/3") + Tap(std::string(kPanel) + "Lobby/Buttons/Start") + ToTheStart();
    }
    // The third player's device dies while it drives; the others see it go and race on.
    players[2].script += "race 600\n";
    for (size_t i = 0; i < 2; ++i) players[i].script += UntilText(" has left the game!", 300) + RaceAndLeave();
    auto games = StartPlayers(players);
    GameProcess& lost = *games[2];
    ASSERT_TRUE(PumpUntil([&] { return lost.Printed("> race") || !lost.Running(); }, 600)) << lost.Transcript();
    ASSERT_TRUE(lost.Running()) << lost.Transcript();
    lost.Kill();
    EXPECT_TRUE(PumpUntil([&] { return Stored("mp/" + r[2].uid).is_null(); }, 5))
        << "the lost game's presence outlived it";
    ExpectEveryPlaceOnce({games[0].get(), games[1].get()});
}

INSTANTIATE_TEST_SUITE_P(RoomsProcesses, RoomsSetupTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? std::string("OneRoomsProcess") : std::string("TwoSharingRedis");
                         });

// Ten games on one machine: each drives its own bus and draws the other nine. Under the
// sanitizers ten instrumented games outrun a test's time; those runs have the races of two and three.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
TEST_F(RaceProcessesTest, DISABLED_TenGamesRaceInARoomOfASeasonPassHolder) {
#else
TEST_F(RaceProcessesTest, TenGamesRaceInARoomOfASeasonPassHolder) {
#endif
    StartRooms(1);
    std::vector<Racer> racers = {SeedRacer(true)};
    for (int i = 1; i < 10; ++i) racers.push_back(SeedRacer());
    auto games = StartPlayers(RaceScripts(racers, "TenRun", {0, 9}));
    ExpectEveryPlaceOnce(All(games));
}

}  // namespace
