// Who may touch which node through the gateway, and paths that outside text cannot bend.
#include <chrono>
#include <functional>

#include "game/player/Global.h"
#include "tests/game/backend_fixture.h"

using game::BackendController;
using nlohmann::json;

namespace citybus::test {
namespace {

using BackendSecurityTest = BackendTest;

// The gateway keeps speaking for the fixture's player while each call names the other player's
// uid. The refusals come from the database, so each is checked by status, and the stored data is
// then read back past the rules.
TEST_F(BackendSecurityTest, APlayerCannotReadOrWriteAnotherPlayersRecords) {
    CloudPlayer other = session->SignUp();
    Seed("users/" + other.uid, {{"coins", 10}, {"statistics", {{"level", 8}}}});
    Seed("usernames/taken_name", other.uid);

    EXPECT_EQ(Await(gateway->StoreCoins(other.uid, 99999)).Status(), 401);
    EXPECT_EQ(Await(gateway->StoreStatistics(other.uid, game::Statistics{})).Status(), 401);
    EXPECT_EQ(Await(gateway->GetStatistics(other.uid)).Status(), 401);
    EXPECT_EQ(Await(gateway->GetCoins(other.uid)).Status(), 401);
    EXPECT_EQ(Await(gateway->RemovePath("users/" + other.uid)).Status(), 401);
    // A name never moves to someone else, and the owner's reverse index stays theirs.
    EXPECT_EQ(Await(gateway->StoreUsername(uid, "taken_name", "")).Status(), 401);
    EXPECT_EQ(Await(gateway->StoreMPStatus(other.uid, "ghost")).Status(), 401);

    // Full equality shows that no field was added, changed or removed: the coins are still 10 and
    // not 99999.
    EXPECT_EQ(Stored("users/" + other.uid), json({{"coins", 10}, {"statistics", {{"level", 8}}}}));
    EXPECT_EQ(Stored("usernames/taken_name"), other.uid);
    EXPECT_TRUE(Stored("mp").is_null());
}

// The token is swapped in the secure store under a living gateway. A token cached when the gateway
// was created would make the second player's write fail and the first player's last write succeed.
TEST_F(BackendSecurityTest, TheTokenIsTakenWhenEachRequestIsSentAndNeverLogged) {
    CloudPlayer other = session->SignUp();
    EXPECT_TRUE(Await(gateway->StoreCoins(uid, 5)).succeeded);

    // Another sign-in on the same gateway: its next request speaks for the new player.
    engine::SecureStore::Set("idToken", other.idToken);
    EXPECT_TRUE(Await(gateway->StoreCoins(other.uid, 6)).succeeded);
    // The first player's own node is now foreign to the token in use, so 7 is refused and the 5
    // stored earlier remains.
    EXPECT_EQ(Await(gateway->StoreCoins(uid, 7)).Status(), 401);

    EXPECT_EQ(Stored("users/" + uid + "/coins"), 5);
    EXPECT_EQ(Stored("users/" + other.uid + "/coins"), 6);
    // Both tokens are searched for in each captured log line, those of the refused request
    // included.
    for (const auto& line : engine::Debug::Lines()) {
        EXPECT_EQ(line.text.find(player.idToken), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(other.idToken), std::string::npos) << line.text;
    }
}

TEST_F(BackendSecurityTest, MissingAndForgedTokensAreRefused) {
    std::string forgedSignature = player.idToken;
    // A character before the end is changed because the last one of a base64url part can carry
    // unused bits, and changing it might leave the decoded bytes the same. Choosing between A and
    // B guarantees a real change.
    char& c = forgedSignature[forgedSignature.size() - 5];
    c = c == 'A' ? 'B' : 'A';
    // Another player's claims under this player's signature.
    CloudPlayer other = session->SignUp();
    // Splits at the first and last dot: "h.c.s" gives h, c and s.
    auto parts = [](const std::string& t) {
        auto a = t.find('.'), b = t.rfind('.');
        return std::vector<std::string>{t.substr(0, a), t.substr(a + 1, b - a - 1), t.substr(b + 1)};
    };
    auto mine = parts(player.idToken), theirs = parts(other.idToken);
    // The signature was made over the first player's claims, so it cannot match the other
    // player's.
    std::string swappedClaims = mine[0] + "." + theirs[1] + "." + mine[2];

    for (const std::string& token : {std::string(), forgedSignature, swappedClaims, std::string("not-a-token")}) {
        SCOPED_TRACE(token);
        engine::SecureStore::Set("idToken", token);
        EXPECT_EQ(Await(gateway->StoreCoins(uid, 1)).Status(), 401);
        EXPECT_EQ(Await(gateway->StoreCoins(other.uid, 1)).Status(), 401);
        // This node belongs to no player, which shows that shared data needs a valid token as
        // well.
        EXPECT_EQ(Await(gateway->GetSeasonPassExpireDate()).Status(), 401);
    }
    EXPECT_TRUE(Stored("users/" + uid).is_null());
    EXPECT_TRUE(Stored("users/" + other.uid).is_null());
}

struct BadSegmentCase {
    const char* name;
    std::function<bool(BackendController&, const std::string&)> refused;  // true when OnError ran at once
};

// Never pumps the main loop, so it returns true only when the call had already failed and OnError
// runs its handler on registration. An error that arrives with a later reply yields false.
template <class... R>
bool RefusedAtOnce(firebase::DatabaseCallback<R...> callback) {
    bool failed = false;
    callback.OnError([&](const firebase::RequestException&) { failed = true; });
    return failed;
}

TEST_F(BackendSecurityTest, BadPathSegmentsAreRefusedBeforeAnythingIsSent) {
    Seed("usernames/somebody", "uid-of-somebody");
    // A snapshot of the whole database, compared at the end to show that none of the calls between
    // wrote anything.
    const json before = Stored("");

    const std::vector<std::string> badNames = {"",    "a/b",   "../x", "a.b", "a$b", "a#b",
                                               "a[b", "a]b", "a\x01", "a\x7f", "a\nb",
                                               // not UTF-8 (a stray byte, an overlong "/", a surrogate),
                                               // and one byte past the database's key limit
                                               "a\xff", "\xc0\xaf", "\xed\xa0\x80", std::string(769, 'n')};
    for (const auto& name : badNames) {
        // By default dump throws on text that is not UTF-8, which some of these names are, so bad
        // bytes are replaced in the trace.
        SCOPED_TRACE(json(name).dump(-1, ' ', false, json::error_handler_t::replace));
        // Cleared for each name, so the message found below belongs to this name and not to an
        // earlier one.
        engine::Debug::Clear();
        EXPECT_TRUE(RefusedAtOnce(gateway->StoreUsername(uid, name, "")));
        // An empty old name means there is none to release, so a bad one stands in for it. The old
        // name has to be checked before the new one is claimed, since the claim is the first write
        // sent.
        EXPECT_TRUE(RefusedAtOnce(gateway->StoreUsername(uid, "fine_name", name.empty() ? "a/b" : name)));
        EXPECT_TRUE(RefusedAtOnce(gateway->ValidateUsername(name)));
        EXPECT_TRUE(engine::Debug::Contains("Refused database path"));
    }

    game::OwnBus bus{"bus1", "skin1", "push/../../x"};
    game::EventsConfigForDataBase event{"ev", false, 0, 0, false};
    // Each case has one bad argument beside usable ones. Calls that take a whole path accept
    // slashes as separators but still refuse an empty path, an empty segment or a dot.
    const std::vector<BadSegmentCase> cases = {
        {"uid with a slash", [](auto& g, auto&) { return RefusedAtOnce(g.StoreCoins("a/b", 1)); }},
        {"empty uid", [](auto& g, auto&) { return RefusedAtOnce(g.StoreSpin("", 1)); }},
        {"bus push id", [&](auto& g, auto& u) { return RefusedAtOnce(g.StoreBus(u, bus, false)); }},
        {"skin push id", [](auto& g, auto& u) { return RefusedAtOnce(g.StoreSelectedSkin(u, "s", "p.q", true)); }},
        {"prop category", [](auto& g, auto& u) { return RefusedAtOnce(g.StoreProps(u, "paint/..", game::Props{})); }},
        {"terminal push id",
         [](auto& g, auto& u) { return RefusedAtOnce(g.StoreTerminal(u, game::TerminalRouteObject{"t", "a#b"})); }},
        {"route terminal id",
         [](auto& g, auto& u) { return RefusedAtOnce(g.StoreRoute(u, "t/x", game::TerminalRouteObject{"r", "p"})); }},
        {"season id", [](auto& g, auto& u) { return RefusedAtOnce(g.StorePremiumUser(u, "s$1")); }},
        {"event index", [&](auto& g, auto& u) { return RefusedAtOnce(g.StoreEvent(u, event, "1.5")); }},
        {"presence key", [](auto& g, auto&) { return RefusedAtOnce(g.StoreMPStatus("u[1]", "n")); }},
        {"read category", [](auto& g, auto& u) { return RefusedAtOnce(g.GetProps(u, "a/b")); }},
        {"read uid", [](auto& g, auto&) { return RefusedAtOnce(g.GetUsernameFromUserId("x/y")); }},
        {"empty path", [](auto& g, auto&) { return RefusedAtOnce(g.RemovePath("")); }},
        {"empty path segment", [](auto& g, auto& u) { return RefusedAtOnce(g.RemovePath("users//" + u)); }},
        {"dotted path", [](auto& g, auto& u) { return RefusedAtOnce(g.ValidatePath("users/" + u + "/./x")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.refused(*gateway, uid));
    }

    game::UserData profile;
    profile.Username = "bad/name";
    bool batched = false;
    // This call gives no callback object to inspect, so its refusal is seen from the batch
    // function not running and the database staying the same.
    gateway->StoreNewUserInfo(uid, profile, [&] { batched = true; });

    // Gives anything wrongly queued by the calls above time to go out before the comparison.
    engine::MainLoop::Step(30);
    EXPECT_FALSE(batched);
    EXPECT_EQ(Stored(""), before);
}

// Needs no gateway, as the check is static. The limit counts bytes: 768 pass and 769 do not.
// Question marks and percent signs are legal in a key because the address escapes them. The last
// two byte sequences are a character cut short and a code point just above U+10FFFF.
TEST(BackendKeyTest, LegalKeysAreExactlyWhatTheDatabaseAccepts) {
    const std::pair<std::string, bool> cases[] = {
        {"Bus Driver", true},         {"who?a=b&c", true},   {"50%2F50", true},        {"Zürich", true},
        {"\xF0\x9F\x9A\x8C", true},   {std::string(768, 'k'), true},                   {"-NpushId_0123", true},
        {"", false},                  {"a/b", false},        {"a.b", false},           {"a\tb", false},
        {"\xe2\x82", false},          {"\xf4\x90\x80\x80", false}, {std::string(769, 'k'), false},
    };
    for (const auto& [key, legal] : cases)
        EXPECT_EQ(BackendController::IsValidKey(key), legal)
            << json(key).dump(-1, ' ', false, json::error_handler_t::replace);
}

// A token aged past its lifetime by moving the server's clock.
using BackendExpiredTokenTest = PlayerStateTest;

TEST_F(BackendExpiredTokenTest, AnExpiredTokenIsRefused) {
    game::GameSettings::Reload();
    // A separate server, because its token lifetime is 60 seconds and its clock gets moved, which
    // would upset tests sharing one process.
    CloudProcess shortLived(json{{"idTokenSeconds", 60}}, CloudProcess::Clock::Movable);
    CloudSession session(shortLived);
    CloudPlayer player = session.SignUp();
    session.UseGame(player);
    auto* gateway = engine::GameObject::Create("Backend")->AddComponent<BackendController>();
    // Shows the token works at first, so the refusals below can only come from its age.
    ASSERT_TRUE(Await(gateway->StoreCoins(player.uid, 1)).succeeded);

    // One second past the lifetime, without any real waiting.
    shortLived.AdvanceClock(std::chrono::seconds(61));
    EXPECT_EQ(Await(gateway->StoreCoins(player.uid, 2)).Status(), 401);
    EXPECT_EQ(Await(gateway->GetCoins(player.uid)).Status(), 401);
    // The admin read does not use the player's token, so it still works and shows the first value,
    // not 2.
    EXPECT_EQ(ParseJson(session.AdminGet("users/" + player.uid + "/coins").body), 1);
    shortLived.Kill();
    // The base fixture used here is not the one whose TearDown reloads the settings, so the test
    // does it itself.
    game::GameSettings::Reload();
}

}  // namespace
}  // namespace citybus::test
