#include <date/tz.h>

#include "engine/core/GUIUtility.h"
#include "engine/media/PostProcessVolume.h"
#include "engine/ui/UITree.h"
#include "game/driving/GameController.h"
#include "game/driving/SettingsQIRO.h"
#include "game/menu/MenuController.h"
#include "game/player/DataManager.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "game/player/signin/APIHelper.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleManager.h"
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
    // The records are read side by side; the coins may land after the strip's other lines.
    EXPECT_TRUE(PumpUntil([] { return Global::coins == 1234.5f; })) << Global::coins;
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

// A player who never had a ticket has no ticket node: the start-up load and the menu's refresh
// both take that as none, hold it and cache it.
TEST_F(GameFlowTest, APlayerWhoNeverHadATicketHoldsNoneFromTheStartUpLoadAndTheRefresh) {
    KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 100);
    Seed("users/" + known.uid + "/multiplayerTicket", nullptr);
    Global::multiplayerTicket = 5;  // a previous player's count, left in memory
    Boot();
    ASSERT_TRUE(Play("until-scene Menu\nuntil-text \"" + known.name + "\"\n")) << transcript;
    EXPECT_TRUE(PumpUntil([] {
        auto* cache = game::DataManager::self.get();
        return Global::multiplayerTicket == 0 && cache && cache->HasDataTicket() && cache->GetMultiplayerTicket() == 0 &&
               cache->multiplayerTicketFetched;
    })) << Global::multiplayerTicket;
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

class FreeRoamFlowTest : public GameFlowTest {
protected:
    // From the free-roam scene's start button: the bus drives off along its road.
    void DriveOff();
};

void FreeRoamFlowTest::DriveOff() {
    // The loading panel goes 2 s after the bus stands; then a finger reaches the start button.
    ASSERT_TRUE(Play("wait 3\ntap GameUI/StartButton\n")) << transcript;
    auto* bus = vehicle::VehicleManager::activePlayerVehicle();
    ASSERT_NE(bus, nullptr);
    float z0 = bus->transform()->position().z;
    ASSERT_TRUE(Play("hold GameUI/DrivingControls/Gas 8\n")) << transcript;
    EXPECT_GT(bus->transform()->position().z - z0, 20.f) << "the bus drove on the free-roam road";
    EXPECT_GT(bus->transform()->position().y, -1.f) << "and stayed on its ground";
}

TEST_F(FreeRoamFlowTest, FreeRoamListsOwnedTerminalsAndTheirOwnedEntries) {
    KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 10);
    Boot();
    ASSERT_TRUE(Play("until-scene Menu\nuntil-text \"" + known.name + "\"\n")) << transcript;
    // Every non-exclusive terminal is owned, and with "tal" two of its free-roam routes.
    EXPECT_EQ(Global::ownedTerminals.size(), 7u);
    Global::AddTerminal(game::TerminalRouteObject{"qel", "qel"});
    ASSERT_TRUE(Play("tap MenuCanvas/PrivacyNotice/Accept\ntap MenuCanvas/Modes/FreeRoam\nuntil-text \"Talvecross North\"\n"
                     "tap \"MenuCanvas/FreeRoamPanel/Terminals/tal-TalvecrossFreeRoam_North\"\n"
                     "tap MenuCanvas/FreeRoamPanel/Play\n"
                     "until-scene TalvecrossFreeRoam 60\nuntil-scene TalvecrossFreeRoam_North 60\n")) << transcript;
    EXPECT_EQ(game::GlobalData::GAME_MODE_TYPE, game::GameMode::FreeRoaming);
    EXPECT_EQ(game::GlobalData::SELECTED_TERMINAL_ID, "tal");
    EXPECT_EQ(game::GlobalData::DEFAULT_SUBSCENE, "TalvecrossFreeRoam_North");
    DriveOff();
}

TEST_F(FreeRoamFlowTest, ALoneFreeRoamEntryIsTheChoiceWhateverTheLastTripWas) {
    KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 10);
    Boot();
    ASSERT_TRUE(Play("until-scene Menu\nuntil-text \"" + known.name + "\"\n")) << transcript;
    // The last trip's scene is still in the selection; the list holds one entry, at its head.
    game::GlobalData::SELECTED_MOTHER_SCENE_NAME = "BrynhollowToQuellport";
    game::GlobalData::DEFAULT_SUBSCENE = "BrynhollowToQuellport_Part1";
    Global::ownedTerminals = {"tal", "xup"};
    ASSERT_TRUE(Play("tap MenuCanvas/PrivacyNotice/Accept\ntap MenuCanvas/Modes/FreeRoam\nuntil-text \"Talvecross Ridge\"\n"
                     "tap MenuCanvas/FreeRoamPanel/Play\n"
                     "until-scene TalvecrossFreeRoam 60\nuntil-scene TalvecrossFreeRoam_Ridge 60\n")) << transcript;
    EXPECT_EQ(game::GlobalData::SELECTED_TERMINAL_NAME, "Talvecross Ridge");
    DriveOff();
}

}  // namespace
namespace {

// What a new process starts with, before any stored setting is applied.
void FreshProcessSettings() {
    vehicle::VehicleManager::SetMobileController(vehicle::MobileController::TouchScreen);
    engine::QualitySettings::SetQualityLevel(2);
}

TEST_F(GameFlowTest, SettingsChosenInTheMenuPanelHoldAfterARestartInTheMenuAndTheNextDrive) {
    KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 10);
    Seed("users/" + known.uid + "/seasons", {{"season1", 1}, {"season2", 0}});
    engine::PlayerPrefs::SetString("CurrentResolution", "1920x1080");  // as the first start stores it
    engine::PlayerPrefs::SetInt("VDO", 0);  // the lowest graphics until now
    Boot();
    const std::string panel = "MenuCanvas/SettingsPanel/";
    ASSERT_TRUE(Play("until-scene Menu\nuntil-text \"" + known.name + "\"\n"
                     "tap MenuCanvas/PrivacyNotice/Accept\n"
                     // A holder's first season record is stored at this start: the pass's greeting.
                     "until-tappable MenuCanvas/SeasonPassWelcome/Close\n"
                     "tap MenuCanvas/SeasonPassWelcome/Close\n"
                     "tap MenuCanvas/Modes/Settings\n"
                     "until-text \"" + known.name + "\"\n"  // the profile tab's name
                     "tap " + panel + "Tabs/Controls\n"
                     "tap " + panel + "Tab/ControlsTab/ControlTypes/Tilt\n"
                     "tap " + panel + "Tabs/Graphics\n"
                     "tap " + panel + "Tab/GraphicsTab/Levels/Medium\n"
                     "until-text \"The new graphics level applies from the next drive.\"\n"
                     "tap " + panel + "Tab/GraphicsTab/GraphicsWarn/Ok\n"
                     "tap " + panel + "Tab/GraphicsTab/PostProcessing/PostProcessingHigh\n"
                     "tap " + panel + "Close\n")) << transcript;
    EXPECT_EQ(vehicle::VehicleManager::mobileController, vehicle::MobileController::Gyro) << "applied at once";

    // The profile tab: the player, the badges of the seasons played (the bought one premium),
    // and the player id copied for support.
    ASSERT_TRUE(Play("tap MenuCanvas/Modes/Settings\ntap " + panel + "Tabs/Profile\n"
                     "tap " + panel + "Tab/ProfileTab/CopyUID\n")) << transcript;
    EXPECT_EQ(engine::GUIUtility::systemCopyBuffer, known.uid);
    auto* badges = engine::FindChild(engine::GameObject::Find("MenuCanvas"), "SettingsPanel/Tab/ProfileTab/Badges");
    ASSERT_NE(badges, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return badges->transform()->childCount() == 2; }));
    std::map<std::string, std::string> shown;
    for (engine::Transform* b : badges->transform()->children())
        shown[b->gameObject()->name] = b->gameObject()->GetComponent<engine::Image>()->sprite->name;
    EXPECT_EQ(shown, (std::map<std::string, std::string>{{"season1", "badge_season1_premium"}, {"season2", "badge_season2"}}));
    EXPECT_EQ(engine::FindChildComponent<engine::Text>(badges->transform()->parent()->gameObject(), "Username")->text, known.name);
    ASSERT_TRUE(Play("tap " + panel + "Close\n")) << transcript;

    // The game closed and started again.
    engine::MainLoop::Reset();
    ResetPlayerState();
    FreshProcessSettings();
    engine::PlayerPrefs::Reload();
    engine::SecureStore::Reload();
    scenes::RegisterScenes();
    engine::Debug::Clear();
    engine::SceneManager::LoadScene(0);
    ASSERT_TRUE(Play("until-scene Menu\nuntil-text \"" + known.name + "\"\n")) << transcript;
    EXPECT_EQ(vehicle::VehicleManager::mobileController, vehicle::MobileController::Gyro) << "the menu applies them";
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 1);
    EXPECT_EQ(engine::Screen::width, 1536) << "80 % of the device's own width";
    EXPECT_TRUE(engine::Debug::Contains("Post-processing quality loaded: 2"));
    ASSERT_TRUE(Play("tap MenuCanvas/Modes/Settings\ntap " + panel + "Tabs/Graphics\nwait 0.1\n")) << transcript;
    auto* canvas = engine::GameObject::Find("MenuCanvas");
    auto mark = [&](const std::string& path) {
        auto* go = engine::FindChild(canvas, "SettingsPanel/" + path);
        return go && go->activeSelf();
    };
    EXPECT_TRUE(mark("Tab/GraphicsTab/Levels/Medium/Selected"));
    EXPECT_FALSE(mark("Tab/GraphicsTab/Levels/Low/Selected"));
    EXPECT_TRUE(mark("Tab/GraphicsTab/PostProcessing/PostProcessingHigh/Selected"));
    EXPECT_FALSE(mark("Tab/GraphicsTab/PostProcessing/PostProcessingMedium/Selected"));
    auto* tilt = engine::FindChildComponent<engine::Image>(canvas, "SettingsPanel/Tab/ControlsTab/ControlTypes/Tilt");
    ASSERT_NE(tilt, nullptr);
    ASSERT_NE(tilt->sprite, nullptr);
    EXPECT_EQ(tilt->sprite->name, "control-selected");

    // The next drive starts with them too.
    FreshProcessSettings();
    engine::Debug::Clear();
    ASSERT_TRUE(Play("tap " + panel + "Close\ntap MenuCanvas/Modes/Career\nuntil-tappable MenuCanvas/CareerPanel/Play\ntap MenuCanvas/CareerPanel/Play\n"
                     "until-scene ArdenmoorToBrynhollow 60\n")) << transcript;
    ASSERT_TRUE(PumpUntil([] { return game::GameController::instance && game::GameController::instance->settingsQIRO; }));
    engine::MainLoop::Step(2);
    EXPECT_EQ(vehicle::VehicleManager::mobileController, vehicle::MobileController::Gyro);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 1);
    EXPECT_EQ(game::GameController::instance->settingsQIRO->lastSelectedControType, 1);
    EXPECT_TRUE(engine::Debug::Contains("Post-processing quality loaded: 2"));
    auto* volume = engine::FindObjectOfType<engine::PostProcessVolume>();
    ASSERT_NE(volume, nullptr);
    ASSERT_NE(volume->profile, nullptr);
    EXPECT_EQ(volume->profile->name, "High");
}

}  // namespace
