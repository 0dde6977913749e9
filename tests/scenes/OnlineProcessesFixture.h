#pragma once
// Online races between real game processes: each player is a headless citybus with a data folder
// of its own, signed in by e-mail with an input script, on a real citybus-cloud and one or two
// citybus-rooms started by the test. The race runs on a short copy of the Talvecross ->
// Vomerbridge road (tests/data/routes, made by make_race_route.py) in a data folder composed
// from the shipped one, so that a whole race is driven in about a game minute.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/player/catalog/CatalogLoader.h"
#include "tests/scenes/SignInFixture.h"
#include "tests/support/GameProcess.h"
#include "tests/support/RoomsProcess.h"

namespace citybus::test {

class OnlineProcessesTest : public GameFlowTest {
public:
    static constexpr const char* kPanel = "MenuCanvas/MultiplayerPanel/";
    static constexpr const char* kRaceScene = "TalvecrossToVomerbridge MP";
    static constexpr const char* kPassword = "secret-pass-1";

    struct Racer {
        std::string uid, name, email;
        bool holder = false;
    };

protected:
    static void SetUpTestSuite() {
        GameFlowTest::SetUpTestSuite();
        ComposeRaceData();
    }
    static void TearDownTestSuite() {
        rooms_.clear();
        redis_.reset();
        std::error_code ec;
        std::filesystem::remove_all(raceData_, ec);
        GameFlowTest::TearDownTestSuite();
    }

    // One citybus-rooms trusting the cloud's ID tokens, or `count` of them sharing a Redis lobby.
    static void StartRooms(int count = 1) {
        if (rooms_.size() == static_cast<size_t>(count)) return;
        rooms_.clear();
        redis_.reset();
        if (count > 1) redis_ = std::make_unique<RedisProcess>();
        for (int i = 0; i < count; ++i) {
            RoomsProcess::Options o;
            // The service drops the presence of a game whose connection is gone; a short grace,
            // as the liveness of the test's rooms is short.
            o.settings = {{"jwksUrl", cloud().BaseUrl() + "/v1/jwks"},
                          {"tokenIssuer", "citybus-cloud/citybus-local"},
                          {"tokenAudience", "citybus-local"},
                          {"presenceDatabaseUrl", cloud().BaseUrl() + "?ns=citybus"},
                          {"presenceGraceMs", 1000}};
            o.environment = {"CITYBUS_PRESENCE_CREDENTIAL=" + cloud().AdminCredential(),
                             "CITYBUS_IDENTITY_CREDENTIAL=" + cloud().AdminCredential()};
            if (redis_) {
                o.redisPort = redis_->Port();
                o.processId = std::string(1, static_cast<char>('a' + i));
            }
            rooms_.push_back(std::make_unique<RoomsProcess>(o));
        }
    }
    static RoomsProcess& rooms(size_t i = 0) { return *rooms_.at(i); }

    // A player who has played before on another device: a verified account, records in both
    // databases, three tickets, the Talvecross terminal and its Vomerbridge route owned.
    Racer SeedRacer(bool seasonPassHolder = false) {
        static int n = 0;
        Racer r;
        r.email = "racer" + std::to_string(++n) + "." + std::to_string(::getpid()) + "@example.com";
        r.name = "Racer" + std::to_string(n) + "p" + std::to_string(::getpid() % 1000);
        r.holder = seasonPassHolder;
        CloudPlayer p = session->SignUp(r.email, kPassword);
        r.uid = p.uid;
        VerifyAddress(p);
        auto reply = SendHttp("PUT", AccountUrlOf("user/" + p.uid),
                              nlohmann::json{{"Name", r.name}, {"Email", r.email}, {"UID", p.uid}, {"ZarvoCoin", 0},
                                             {"Games", {"Citybus"}}}.dump());
        EXPECT_EQ(reply.status, 200) << reply.body;
        nlohmann::json user = {
            {"info", {{"Username", r.name}, {"GeoData", {{"city", "Toronto"}}}}},
            {"statistics", {{"level", 3}, {"totalXP", 300}, {"travelledDistance", 1.5}}},
            {"coins", 1000},
            {"multiplayerTicket", 3},
            {"buses", {{"normal", {{"-Na", {{"busId", "bus1"}, {"selectedSkin", "bus1_s1"}, {"pushID", "-Na"}}}}}}},
            {"terminals", {{"-T1", {{"id", "tal"}, {"pushID", "-T1"}}}}},
            {"routes", {{"tal", {{"-R1", {{"id", "vom"}, {"pushID", "-R1"}}}}}}}};
        if (seasonPassHolder) user["seasons"] = {{"season1", 1}};
        SeedPath("users/" + p.uid, user);
        SeedPath("usernames/" + r.name, p.uid);
        SeedPath("uids/" + p.uid, r.name);
        return r;
    }

    // The settings scripts/play gives the game, pointed at this test's servers.
    std::vector<std::string> GameEnvironment(const RoomsProcess& roomsProcess) const {
        const std::string base = cloud().BaseUrl();
        return {"CITYBUS_GAME_DATABASE_URL=" + base + "?ns=citybus",
                "CITYBUS_ANALYTICS_ENDPOINT_URL=" + base + "/mp/collect",
                "CITYBUS_IDENTITY_API_KEY=" + cloud().ApiKey(),
                "CITYBUS_IDENTITY_TOOLKIT_URL=" + base,
                "CITYBUS_SECURE_TOKEN_URL=" + base,
                "CITYBUS_AUTH_DATABASE_URL=" + base + "?ns=accounts",
                "CITYBUS_WEB_LOOKUP_URL=" + base,
                "CITYBUS_ROOMS_HOST=127.0.0.1",
                "CITYBUS_ROOMS_PORT=" + std::to_string(roomsProcess.Port()),
                "CITYBUS_CATALOG_DIR=" + raceData_.string()};
    }

    struct Player {
        Racer racer;
        std::string script;  // after the sign-in to the room browser
        size_t roomsIndex = 0;
    };
    // Starts every player's device in parallel: the first start of the version on it (the clear
    // panel), then the sign-in to the room browser followed by the player's own script.
    std::vector<std::unique_ptr<GameProcess>> StartPlayers(const std::vector<Player>& players) {
        std::vector<std::unique_ptr<GameProcess>> firstStarts, games;
        std::vector<GameProcess*> waiting;
        for (const Player& p : players) {
            GameProcess::Options o;
            o.name = p.racer.name + "-first";
            o.script = FirstStartScript();
            o.environment = GameEnvironment(rooms(p.roomsIndex));
            firstStarts.push_back(std::make_unique<GameProcess>(o));
            waiting.push_back(firstStarts.back().get());
        }
        const std::vector<int> status = WaitAll(waiting, std::chrono::seconds(240));
        for (size_t i = 0; i < players.size(); ++i) {
            EXPECT_EQ(status[i], 0) << firstStarts[i]->Transcript();
            GameProcess::Options o;
            o.name = players[i].racer.name;
            o.script = ToRoomBrowser(players[i].racer) + players[i].script;
            o.environment = GameEnvironment(rooms(players[i].roomsIndex));
            o.dataDir = firstStarts[i]->DataDir();
            games.push_back(std::make_unique<GameProcess>(o));
        }
        // The first starts' folders hold the devices' data: kept until the games are done.
        firstStarts_.insert(firstStarts_.end(), std::make_move_iterator(firstStarts.begin()),
                            std::make_move_iterator(firstStarts.end()));
        return games;
    }

    static std::vector<GameProcess*> All(const std::vector<std::unique_ptr<GameProcess>>& games) {
        std::vector<GameProcess*> out;
        for (auto& g : games) out.push_back(g.get());
        return out;
    }

    // --- script pieces, as a player's hands would play them ---

    // A tap once the control is within reach; the limit is generous because ten games share
    // the machine.
    static std::string Tap(const std::string& path) {
        return "until-tappable " + Quote(path) + " 180\ntap " + Quote(path) + "\n";
    }
    static std::string Quote(const std::string& s) { return "\"" + s + "\""; }
    static std::string UntilText(const std::string& text, int seconds = 180) {
        return "until-text " + Quote(text) + " " + std::to_string(seconds) + "\n";
    }
    static std::string Type(const std::string& path, const std::string& text) {
        return "until-tappable " + Quote(path) + " 180\ntype " + Quote(path) + " " + Quote(text) + "\n";
    }

    static std::string FirstStartScript() {
        return "until-text \"A new version is installed\" 120\n" + Tap("LoginCanvas/ClearPanel/Continue");
    }
    static std::string ToRoomBrowser(const Racer& r) {
        return UntilText("Sign in") + Type("LoginCanvas/SignInPanel/EmailPass/Email", r.email) +
               Type("LoginCanvas/SignInPanel/EmailPass/Password", kPassword) +
               Tap("LoginCanvas/SignInPanel/EmailPass/SignIn") + "until-scene Menu 180\n" +
               Tap("MenuCanvas/PrivacyNotice/Accept") + UntilText(r.name) + Tap("MenuCanvas/PlayerStrip/Multiplayer") +
               UntilText(r.holder ? "You have ∞" : "You have x3") + Tap("MenuCanvas/MultiplayerEntry/GoOnline") +
               Tap(std::string(kPanel) + "ServerSelect/Join") + "until-tappable " + kPanel + "RoomBrowser/Create 180\n";
    }
    // The creation screen filled in for the short race; a holder's room holds `players`.
    static std::string CreateRoom(const std::string& room, int players, const std::string& password = {}) {
        const std::string c = std::string(kPanel) + "RoomCreation/";
        std::string s = Tap(std::string(kPanel) + "RoomBrowser/Create");
        // Down from 2 wraps round to 10.
        if (players == 10) s += Tap(c + "Count/Less");
        for (int n = 2; n < players && players < 10; ++n) s += Tap(c + "Count/More");
        s += Tap(c + "Terminals/tal") + Tap(c + "Routes/vom") + Type(c + "RoomName", room);
        if (!password.empty()) s += Type(c + "Password/Field", password);
        return s + Tap(c + "Create") + "until-tappable " + kPanel + "Lobby/Buttons/Leave 180\n";
    }
    static std::string JoinRoom(const std::string& room) {
        return Tap(std::string(kPanel) + "RoomBrowser/Rooms/" + room + "/Join") + "until-tappable " + kPanel +
               "Lobby/Buttons/Leave 180\n";
    }
    static std::string Say(const std::string& where, const std::string& text) {
        return Type(where + "/Chat/Send/Input", text) + Tap(where + "/Chat/Send/SendButton");
    }
    static std::string SayInLobby(const std::string& text) { return Say(std::string(kPanel) + "Lobby", text); }
    static std::string SayInRace(const std::string& text) { return Say("RaceCanvas", text); }

    // The place a finished race's result panel showed, from "Race finished: place N"; 0 if none.
    static int PlaceOf(const GameProcess& game) {
        const auto lines = game.LinesStartingWith("Race finished: place ");
        if (lines.size() != 1) return 0;
        return std::atoi(lines.front().substr(std::string("Race finished: place ").size()).c_str());
    }

private:
    void VerifyAddress(const CloudPlayer& p) {
        const std::string base = cloud().BaseUrl();
        auto sent = SendHttp("POST", base + "/v1/accounts:sendOobCode?key=" + cloud().ApiKey(),
                             nlohmann::json{{"requestType", "VERIFY_EMAIL"}, {"idToken", p.idToken}}.dump());
        ASSERT_EQ(sent.status, 200) << sent.body;
        auto mails = nlohmann::json::parse(
            SendHttp("GET", base + "/admin/outbox?auth=" + cloud().AdminCredential() + "&email=" + p.email).body);
        ASSERT_TRUE(mails.is_array() && !mails.empty()) << mails;
        auto opened = SendHttp("GET", mails.back().at("oobLink").get<std::string>());
        ASSERT_EQ(opened.status, 200) << opened.body;
    }

    // The shipped data folder, every entry linked, with the short race road in place of the
    // shipped Talvecross -> Vomerbridge world.
    static void ComposeRaceData() {
        namespace fs = std::filesystem;
        const fs::path shipped = fs::absolute(game::CatalogLoader::DataDirectory());
        const fs::path shortRoad = fs::path(__FILE__).parent_path().parent_path() / "data" / "routes";
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/citybus-race-data-XXXXXX";
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make the race data folder");
        raceData_ = pattern;
        for (const auto& entry : fs::directory_iterator(shipped))
            if (entry.path().filename() != "routes") fs::create_directory_symlink(entry.path(), raceData_ / entry.path().filename());
        fs::create_directory(raceData_ / "routes");
        for (const auto& entry : fs::directory_iterator(shipped / "routes")) {
            const fs::path own = shortRoad / entry.path().filename();
            fs::create_symlink(fs::exists(own) ? own : entry.path(), raceData_ / "routes" / entry.path().filename());
        }
    }

    std::vector<std::unique_ptr<GameProcess>> firstStarts_;
    static inline std::filesystem::path raceData_;
    static inline std::vector<std::unique_ptr<RoomsProcess>> rooms_;
    static inline std::unique_ptr<RedisProcess> redis_;
};

}  // namespace citybus::test
