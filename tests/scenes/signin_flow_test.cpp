#include <regex>

#include "game/menu/MenuController.h"
#include "game/player/DataManager.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "game/player/signin/UIController.h"
#include "tests/scenes/SignInFixture.h"
#include "tests/scenes/TutorialDrive.h"

using namespace citybus::test;
using game::Global;
using game::GlobalData;
using nlohmann::json;

namespace {

// The address is typed with blanks around it and a capital, as players do: it is sent trimmed and
// in lower case.
std::string SignUpScript(const std::string& email, const std::string& name) {
    std::string typed = email;
    typed[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(typed[0])));
    return "until-text \"Sign in\"\n"
           "tap LoginCanvas/SignInPanel/EmailPass/CreateAccount\n"
           "type LoginCanvas/SignUpPanel/Email \" " + typed + " \"\n"
           "type LoginCanvas/SignUpPanel/Name \"" + name + "\"\n"
           "type LoginCanvas/SignUpPanel/Password secret-pass-1\n"
           "tap LoginCanvas/SignUpPanel/SignUp\n"
           "until-text \"A verification email has been sent to your email\"\n"
           "until-text \"Open the link we mailed you\"\n"
           "tap LoginCanvas/ConfirmPanel/Ok\n";
}

std::string SignInScript(const std::string& email) {
    return "type LoginCanvas/SignInPanel/EmailPass/Email " + email + "\n"
           "type LoginCanvas/SignInPanel/EmailPass/Password secret-pass-1\n"
           "tap LoginCanvas/SignInPanel/EmailPass/SignIn\n";
}

TEST_F(GameFlowTest, TheFirstStartShowsTheClearPanelWhoseButtonClearsTheDeviceAndQuits) {
    engine::Screen::SetResolution(1280, 720, true);
    engine::PlayerPrefs::SetString("bs", "bus3");
    engine::SceneManager::LoadScene(0);
    ASSERT_TRUE(Play("until-text \"A new version is installed\"\n")) << transcript;
    game::DataManager::self->SaveCoin(5);
    ASSERT_TRUE(std::filesystem::exists(game::DataManager::FilePath(game::DataManager::kCoinFile)));
    ASSERT_TRUE(Play("tap LoginCanvas/ClearPanel/Continue\n")) << transcript;
    EXPECT_TRUE(engine::Application::QuitRequested());
    EXPECT_EQ(engine::PlayerPrefs::GetString(engine::Application::version), "android");
    EXPECT_EQ(engine::PlayerPrefs::GetString("CurrentResolution"), "1280x720");
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("bs")) << "every other preference is gone";
    EXPECT_FALSE(std::filesystem::exists(game::DataManager::FilePath(game::DataManager::kCoinFile)));
}

TEST_F(GameFlowTest, ANewPlayerSignsUpVerifiesFillsTheCardAndChoosesARoute) {
    const std::string email = FreshEmail();
    const std::string name = "Rob" + std::to_string(::getpid());
    Boot();
    ASSERT_TRUE(Play(SignUpScript(email, "Robin Driver"))) << transcript;

    // The address was mailed a verification link; the account record names this game.
    json mails = OutboxOnceSent(email);
    ASSERT_EQ(mails.size(), 1u) << mails;
    EXPECT_EQ(mails[0]["requestType"], "VERIFY_EMAIL");

    // Unverified: refused, and the player is signed out again.
    ASSERT_TRUE(Play(SignInScript(email) + "until-text \"Please verify your email to continue\"\n")) << transcript;
    EXPECT_EQ(engine::SecureStore::Get("refreshToken"), "");
    EXPECT_FALSE(Global::zarvoUser);

    ASSERT_TRUE(Play("follow-mail " + email + "\nwait 4\ntap LoginCanvas/SignInPanel/EmailPass/SignIn\n"
                     "until-scene Tutorial\n" + TutorialDriveScript() + "until-text \"Create my licence\"\n")) << transcript;
    ASSERT_TRUE(Global::zarvoUser);
    const std::string uid = Global::zarvoUser->UID;
    EXPECT_EQ(StoredAccount("user/" + uid), json({{"Name", "Robin Driver"}, {"Email", email}, {"UID", uid},
                                                 {"ZarvoCoin", 0}, {"Games", {"Citybus"}}}));
    EXPECT_NE(engine::SecureStore::Get("refreshToken"), "");

    ASSERT_TRUE(Play("type TutorialCanvas/Form/Name " + name + "\nselect TutorialCanvas/Form/Nationality Costavel\n"
                     "tap TutorialCanvas/Form/Submit\nuntil-text ISSUED\n")) << transcript;
    json info = Stored("users/" + uid + "/info");
    EXPECT_EQ(info["Username"], name);
    EXPECT_EQ(info["Gender"], "Costavel");
    EXPECT_EQ(info["GeoData"]["city"], "Karachi");
    EXPECT_TRUE(std::regex_match(info["LicenseID"].get<std::string>(), std::regex(R"(ORVA \d{4} \d{4} \d{2}\d{1,2})")))
        << info["LicenseID"];
    EXPECT_EQ(Stored("usernames/" + name), uid);
    ASSERT_TRUE(PumpUntil([&] { return Stored("users/" + uid + "/statistics").is_object(); }));
    json stats = Stored("users/" + uid + "/statistics");
    EXPECT_EQ(stats["level"], 1);
    EXPECT_EQ(stats["totalXP"], 1);
    EXPECT_EQ(stats["totalBusOwned"], 1);
    json buses = Stored("users/" + uid + "/buses/normal");
    ASSERT_EQ(buses.size(), 1u);
    EXPECT_EQ(buses.begin().value()["busId"], "bus1");
    EXPECT_EQ(Stored("users/" + uid + "/coins"), 20000);
    // The default accessories are written one request each, after the card shows; wait for the last.
    EXPECT_TRUE(PumpUntil([&] { return Stored("users/" + uid + "/props").size() == 7u; }))
        << Stored("users/" + uid + "/props");

    ASSERT_TRUE(Play("tap TutorialCanvas/Finished/GoToMenu\nuntil-scene Menu\nuntil-text \"29 Days\"\n"
                     "tap MenuCanvas/PrivacyNotice/Accept\ntap MenuCanvas/Modes/Career\ntap MenuCanvas/CareerPanel/Terminals/bry\n"
                     "tap MenuCanvas/CareerPanel/Routes/qel\nuntil-text \"XP: 160    COIN: 30K\"\n")) << transcript;
    ASSERT_TRUE(Play("tap MenuCanvas/CareerPanel/Play\nuntil-scene BrynhollowToQuellport 60\n")) << transcript;
    EXPECT_EQ(GlobalData::GAME_MODE_TYPE, game::GameMode::Career);
    EXPECT_EQ(GlobalData::SELECTED_TERMINAL, 1);
    EXPECT_EQ(GlobalData::SELECTED_ROUTE, 1);
    EXPECT_EQ(GlobalData::SELECTED_TERMINAL_ID, "bry");
    EXPECT_EQ(GlobalData::SELECTED_ROUTE_ID, "qel");
    EXPECT_EQ(GlobalData::SELECTED_ROUTE_NAME, "Quellport Harbour");
    EXPECT_EQ(GlobalData::DEFAULT_SUBSCENE, "BrynhollowToQuellport_Part1");
    EXPECT_EQ(GlobalData::CURRENT_SUBSCENE, "BrynhollowToQuellport_Part1");
    EXPECT_GT(GlobalData::DISTANCE_BTW_TERMINAL_ROUTE, 0);
    EXPECT_EQ(Global::user->Username, name);
    EXPECT_FLOAT_EQ(Global::coins, 20000);
}

}  // namespace
