#include <date/tz.h>

#include "game/menu/MenuController.h"
#include "game/player/DataManager.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "game/player/signin/APIHelper.h"
#include "game/player/signin/Alert.h"
#include "tests/scenes/SignInFixture.h"

using namespace citybus::test;
using game::Global;
using nlohmann::json;

namespace {

int Pid() { return static_cast<int>(::getpid()); }

TEST_F(GameFlowTest, AKnownPlayerIsSignedInByItselfWithRecordsFromTheBackendThenFromTheCache) {
    KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 1234.5f);
    Boot();
    ASSERT_TRUE(Play("until-scene Menu\nuntil-text \"" + known.name + "\"\nuntil-text \"03.46 KM\"\n")) << transcript;
    EXPECT_EQ(Global::zarvoUser->UID, known.uid);
    EXPECT_EQ(Global::zarvoUser->Name, "Val Veteran");
    EXPECT_FLOAT_EQ(Global::coins, 1234.5f);
    ASSERT_TRUE(PumpUntil([] { return Global::multiplayerTicket == 3 && !Global::ownedBuses.empty(); }));
    EXPECT_EQ(Global::ownedBuses[0].busId, "bus2");
    EXPECT_EQ(Global::statistics->level, 7);
    EXPECT_EQ(Global::user->GeoData.city, "Toronto");
    ASSERT_TRUE(PumpUntil([] { return game::DataManager::self->HasDataUser() && game::DataManager::self->HasDataCoin(); }));

    // The next start, with the profile gone from the backend: the cache still knows it.
    Seed("users/" + known.uid + "/info", nullptr);
    engine::MainLoop::Reset();
    ResetPlayerState();
    engine::PlayerPrefs::Reload();
    engine::SecureStore::Reload();
    scenes::RegisterScenes();
    engine::SceneManager::LoadScene(0);
    ASSERT_TRUE(Play("until-scene Menu\nuntil-text \"" + known.name + "\"\nuntil-text \"07\"\n")) << transcript;
    EXPECT_EQ(Global::user->GeoData.city, "Toronto");
}

TEST_F(GameFlowTest, EachIdentityRefusalReachesThePlayerInItsOwnWords) {
    CloudPlayer taken = session->SignUp(FreshEmail());
    game::Config config = game::Config::FromSettings();
    struct Case {
        std::string email, password;
        bool signUp;
        std::string toast;
    };
    const Case cases[] = {
        {taken.email, "wrong-pass-1", false, "Invalid Password"},
        {"not-an-address", "secret-pass-1", true, "Invalid Email"},
        {taken.email, "secret-pass-1", true, "This email already exist, try new email."},
        {"nobody." + std::to_string(Pid()) + "@example.com", "secret-pass-1", false, "EMAIL_NOT_FOUND"},
    };
    for (const Case& c : cases) {
        engine::Debug::Clear();
        bool succeeded = false;
        game::APIHelper(config).HandleEmailPassword(c.email, c.password, c.signUp, [&](const std::string&) { succeeded = true; });
        ASSERT_TRUE(PumpUntil([&] { return engine::Debug::Contains("toast Error: "); })) << c.toast;
        EXPECT_TRUE(engine::Debug::ContainsExact("toast Error: " + c.toast)) << c.toast;
        EXPECT_FALSE(succeeded);
    }
    config.identityToolkitUrl = "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort());
    engine::Debug::Clear();
    game::APIHelper(config).HandleEmailPassword(taken.email, "secret-pass-1", false, {});
    ASSERT_TRUE(PumpUntil([&] { return engine::Debug::Contains("toast Error: "); }));
    EXPECT_TRUE(engine::Debug::ContainsExact("toast Error: Network Error"));

    // Ten wrong passwords lock the password sign-in for a while.
    engine::Debug::Clear();
    for (int i = 0; i < 11; ++i) {
        bool done = false;
        game::APIHelper(game::Config::FromSettings()).HandleEmailPassword(taken.email, "wrong-again", false, {});
        PumpUntil([&] { return engine::Debug::Lines().size() > static_cast<size_t>(2 * i); }, 5);
        (void)done;
    }
    ASSERT_TRUE(PumpUntil([] { return engine::Debug::ContainsExact("toast Error: Temporarily disabled due to many failed login attempts."); }));
    for (const auto& line : engine::Debug::Lines()) EXPECT_EQ(line.text.find("wrong-again"), std::string::npos) << line.text;
}

TEST_F(GameFlowTest, AnAccountDatabaseIdentifierTheDatabaseWouldRefuseSendsNothing) {
    game::APIHelper api(game::Config::FromSettings());
    for (const std::string& id : {std::string(""), std::string("a/b"), std::string("x.y"), std::string("a#b")}) {
        engine::Debug::Clear();
        bool answered = false;
        api.GetData("user", id, "token", [&](const std::string&) { answered = true; });
        EXPECT_TRUE(engine::Debug::Contains("account read refused")) << id;
        engine::MainLoop::Step(5);
        EXPECT_FALSE(answered) << id;
    }
}

TEST_F(GameFlowTest, ProviderSignInsEndAsTheirProviderSays) {
    const std::string alice = "alice" + std::to_string(Pid());
    Boot();
    // Cancelled and failed sign-ins leave the player on the sign-in panels, in reach again once
    // the overlay is gone, with no toast.
    struct Case {
        const char* provider;
        const char* button;
        const char* outcome;
    };
    for (const Case& c : {Case{"google", "Google", "cancel"}, Case{"facebook", "Facebook", "fail"}}) {
        const std::string path = std::string("LoginCanvas/SignInPanel/") + c.button;
        ASSERT_TRUE(Play("until-tappable " + path + "\nprovider " + c.provider + " " + c.outcome + "\ntap " + path +
                         "\nwait 1\nuntil-tappable " + path + " 5\n"))
            << c.provider << transcript;
        EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Login") << c.provider;
        ASSERT_TRUE(game::Alert::instance);
        EXPECT_FALSE(game::Alert::instance->gameObject()->activeSelf()) << c.provider << ": no toast\n" << transcript;
    }
    EXPECT_TRUE(engine::Debug::ContainsExact("Cancelled"));

    // A first Google sign-in makes the account record from the provider's name.
    ASSERT_TRUE(Play("provider google done " + alice + "\ntap LoginCanvas/SignInPanel/Google\nuntil-scene Tutorial\n"))
        << transcript;
    const std::string uid = Global::zarvoUser->UID;
    json record = StoredAccount("user/" + uid);
    EXPECT_EQ(record["Name"], "A" + alice.substr(1));
    EXPECT_EQ(record["Email"], alice + "@google.example");
    EXPECT_EQ(record["ZarvoCoin"], 0);
}

TEST_F(GameFlowTest, AFacebookIdentityWhoseAddressHasAnotherSignInIsWarnedAbout) {
    const std::string bob = "bob" + std::to_string(Pid());
    session->SignUp(bob + "@facebook.example");
    Boot();
    ASSERT_TRUE(Play("until-text \"Sign in\"\nprovider facebook done " + bob + "\ntap LoginCanvas/SignInPanel/Facebook\n"
                     "until-text \"already signs in another way\"\n")) << transcript;
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Login");
    EXPECT_EQ(engine::SecureStore::Get("refreshToken"), "") << "no tokens came with the warning";
}

TEST_F(GameFlowTest, OnTheIPhoneANewAppleAccountAsksForAName) {
    engine::Application::platform = engine::RuntimePlatform::IPhonePlayer;
    const std::string carol = "carol" + std::to_string(Pid());
    Boot();
    ASSERT_TRUE(Play("until-text \"Sign in with Apple\"\nprovider apple cancel\ntap LoginCanvas/SignInPanel/Apple\n"
                     "until-text Canceled\nuntil-text \"Something went wrong\"\n")) << transcript;
    // A new start for the second attempt: after a cancel the overlay stays up over the panels.
    engine::MainLoop::Reset();
    scenes::RegisterScenes();
    Boot();
    ASSERT_TRUE(Play("until-text \"Sign in with Apple\"\n"
                     "provider apple done " + carol + "\ntap LoginCanvas/SignInPanel/Apple\nuntil-text \"Your name\"\n"
                     "tap LoginCanvas/NameInputPanel/Confirm\nuntil-text \"Name is required to continue\"\n"
                     "type LoginCanvas/NameInputPanel/Name \"Carol Quay\"\ntap LoginCanvas/NameInputPanel/Confirm\n"
                     "until-scene Tutorial\n")) << transcript;
    const std::string uid = Global::zarvoUser->UID;
    ASSERT_TRUE(PumpUntil([&] { return StoredAccount("user/" + uid).value("Games", json::array()).size() == 1; }));
    json record = StoredAccount("user/" + uid);
    EXPECT_EQ(record["Name"], "Carol Quay");
    EXPECT_EQ(record["Games"], json({"Citybus"}));
}

TEST_F(GameFlowTest, TheVersionGateStopsAnOldBuildAndMaintenance) {
    struct Case {
        std::string android, build;
        bool maintaining;
        std::string message, shown;
    };
    const std::string own = engine::Application::version;
    const Case cases[] = {
        {"9.9.9", "", false, "", "A new version of the game is out"},
        {"9.9.9", own, false, "", "Val Veteran"},  // this build is still let through: the menu loads
        {own, "", true, "", "Game is under maintenance! Try again later"},
        {own, "", true, "Back at six", "Back at six"},
    };
    for (const Case& c : cases) {
        KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 10);
        SeedVersion(c.android, c.build, c.maintaining, c.message);
        ResetPlayerState();
        engine::MainLoop::Reset();
        scenes::RegisterScenes();
        Boot();
        std::string wanted = c.shown == "Val Veteran" ? known.name : c.shown;
        EXPECT_TRUE(Play("until-scene Menu\nuntil-text \"" + wanted + "\"\n")) << c.shown << transcript;
        if (c.shown != "Val Veteran") {
            EXPECT_FALSE(Global::user) << "nothing is loaded behind the panel";
        }
    }
}

TEST_F(GameFlowTest, TheSeasonEndsWhenTheServersDateIsPastTheExpiry) {
    using namespace std::chrono;
    // The cloud answers the time at the address's place (Karachi for the local echo).
    auto serverDay = date::floor<date::days>(date::make_zoned("Asia/Karachi", system_clock::now()).get_local_time());
    struct Case {
        int expiryFromServerDay;
        const char* shown;
    };
    for (const Case& c : {Case{0, "Expires today"}, Case{-1, "This season is over"}}) {
        KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 10);
        Seed("CloudControl/seasonExpireDate", date::format("%d/%m/%Y", serverDay + date::days{c.expiryFromServerDay}));
        // The device's clock runs days ahead: only the server's date decides.
        calendar::Calendar::SetNow(system_clock::now() + date::days{3});
        ResetPlayerState();
        engine::MainLoop::Reset();
        scenes::RegisterScenes();
        Boot();
        EXPECT_TRUE(Play("until-scene Menu\nuntil-text \"" + std::string(c.shown) + "\"\n")) << c.shown << transcript;
    }
}

TEST_F(GameFlowTest, AUsernameChangeCostsExactlyItsPriceAndClaimsBeforeItReleases) {
    engine::PlayerPrefs::SetInt("pp", 1);  // this device accepted the privacy notice before
    for (float coins : {49999.f, 50000.f}) {
        KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), coins);
        ResetPlayerState();
        engine::MainLoop::Reset();
        scenes::RegisterScenes();
        Boot();
        const std::string wanted = "New" + known.name.substr(3);
        ASSERT_TRUE(Play("until-scene Menu\nuntil-text \"" + known.name + "\"\ntap MenuCanvas/Modes/ChangeName\n"
                         "type MenuCanvas/UsernamePanel/Name " + wanted + "\nuntil-text Available\n"
                         "tap MenuCanvas/UsernamePanel/Change\nwait 2\n")) << transcript;
        if (coins < 50000) {
            EXPECT_TRUE(Stored("usernames/" + wanted).is_null());
            EXPECT_EQ(Stored("usernames/" + known.name), known.uid);
            EXPECT_FLOAT_EQ(Global::coins, coins);
            continue;
        }
        ASSERT_TRUE(PumpUntil([&] { return Stored("users/" + known.uid + "/coins") == 0; })) << transcript;
        EXPECT_EQ(Stored("usernames/" + wanted), known.uid);
        EXPECT_TRUE(Stored("usernames/" + known.name).is_null());
        EXPECT_EQ(Stored("uids/" + known.uid), wanted);
        EXPECT_EQ(Global::user->Username, wanted);
        EXPECT_FLOAT_EQ(Global::coins, 0);
    }
}

TEST_F(GameFlowTest, FreeRoamListsOwnedTerminalsAndTheirOwnedEntries) {
    KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 10);
    engine::SceneManager::RegisterScene("TalvecrossFreeRoam", [](engine::Scene) { engine::GameObject::Create("StandIn"); });
    Boot();
    ASSERT_TRUE(Play("until-scene Menu\nuntil-text \"" + known.name + "\"\n")) << transcript;
    // Every non-exclusive terminal is owned, and with "tal" two of its free-roam routes.
    EXPECT_EQ(Global::ownedTerminals.size(), 7u);
    Global::AddTerminal(game::TerminalRouteObject{"qel", "qel"});
    ASSERT_TRUE(Play("tap MenuCanvas/PrivacyNotice/Accept\ntap MenuCanvas/Modes/FreeRoam\nuntil-text \"Talvecross North\"\n"
                     "tap \"MenuCanvas/FreeRoamPanel/Terminals/tal-TalvecrossFreeRoam_North\"\n"
                     "tap MenuCanvas/FreeRoamPanel/Play\n")) << transcript;
    EXPECT_EQ(game::GlobalData::GAME_MODE_TYPE, game::GameMode::FreeRoaming);
    EXPECT_EQ(game::GlobalData::SELECTED_TERMINAL_ID, "tal");
    EXPECT_EQ(game::GlobalData::DEFAULT_SUBSCENE, "TalvecrossFreeRoam_North");
    // The free-roam worlds are not in this build: a stand-in under the mother scene's name shows
    // that the play button loads that scene and nothing else.
    ASSERT_TRUE(Play("until-scene TalvecrossFreeRoam 30\n")) << transcript;
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "TalvecrossFreeRoam");
    EXPECT_FALSE(engine::Debug::Contains("SceneLoader: could not load"));
}

}  // namespace
