// A dying server: the cloud killed at a chosen request. What it stored stays stored, the player
// is told, and once it is back the flow finishes from where it stood.
#include "game/player/DataManager.h"
#include "game/player/Global.h"
#include "tests/scenes/FaultFixture.h"
#include "tests/scenes/TutorialDrive.h"

using namespace citybus::test;
using game::Global;
using nlohmann::json;

namespace {

TEST_F(FaultFlowTest, AnAccountMadeJustBeforeTheCloudDiedCanStillBeVerified) {
    const std::string email = FreshEmail();
    proxy->DieAt("POST", "/v1/accounts:signUp", [this] { cloud().Kill(); }, FaultProxy::Forwarded);
    Boot();
    ASSERT_TRUE(Play("until-text \"Sign in\"\ntap LoginCanvas/SignInPanel/EmailPass/CreateAccount\n"
                     "type LoginCanvas/SignUpPanel/Email " + email + "\ntype LoginCanvas/SignUpPanel/Name \"Robin Driver\"\n"
                     "type LoginCanvas/SignUpPanel/Password secret-pass-1\ntap LoginCanvas/SignUpPanel/SignUp\n"
                     "until-text \"Network Error\"\n")) << transcript;

    // Back up: the account exists, but no mail was ever sent for it.
    cloud().Restart();
    ASSERT_TRUE(Play("wait 4\ntap LoginCanvas/SignUpPanel/SignUp\nuntil-text \"This email already exist, try new email.\"\n"))
        << transcript;
    EXPECT_EQ(Outbox(email).size(), 0u);

    // Signing in to it sends the mail again, so the address can be verified after all.
    ASSERT_TRUE(Play("wait 4\ntap LoginCanvas/SignUpPanel/Back\n"
                     "type LoginCanvas/SignInPanel/EmailPass/Email " + email +
                     "\ntype LoginCanvas/SignInPanel/EmailPass/Password secret-pass-1\n"
                     "tap LoginCanvas/SignInPanel/EmailPass/SignIn\n"
                     "until-text \"A verification email has been sent to your email\"\n")) << transcript;
    json mails = OutboxOnceSent(email);
    ASSERT_EQ(mails.size(), 1u) << mails;
    EXPECT_EQ(mails[0]["requestType"], "VERIFY_EMAIL");
    EXPECT_EQ(engine::SecureStore::Get("refreshToken"), "") << "still signed out until verified";

    ASSERT_TRUE(Play("follow-mail " + email + "\nwait 4\ntap LoginCanvas/SignInPanel/EmailPass/SignIn\n"
                     "until-scene Tutorial\n")) << transcript;
    ASSERT_TRUE(Global::zarvoUser);
    EXPECT_EQ(StoredAccount("user/" + Global::zarvoUser->UID).value("Email", ""), email);
}

TEST_F(FaultFlowTest, ANameClaimedJustBeforeTheCloudDiedStaysThePlayersOwn) {
    // A new player: an account and its record, signed in on this device, no game records yet.
    const std::string email = FreshEmail();
    CloudPlayer p = session->SignUp(email);
    ASSERT_EQ(SendHttp("PUT", AccountUrl("user/" + p.uid),
                       json{{"Name", "Nia New"}, {"Email", email}, {"UID", p.uid}, {"ZarvoCoin", 0}, {"Games", {"Citybus"}}}
                           .dump())
                  .status,
              200);
    engine::SecureStore::Set("refreshToken", p.refreshToken);
    const std::string name = "Nia" + std::to_string(::getpid());
    const std::string card = "type TutorialCanvas/Form/Name " + name +
                             "\nselect TutorialCanvas/Form/Nationality Costavel\ntap TutorialCanvas/Form/Submit\n";

    // The name is claimed, and the cloud dies before its reply: nothing else of the profile is written.
    proxy->DieAt("PUT", "/usernames/" + name, [this] { cloud().Kill(); }, FaultProxy::Forwarded);
    Boot();
    ASSERT_TRUE(Play("until-scene Tutorial\n" + TutorialDriveScript() + card)) << transcript;
    ASSERT_TRUE(PumpUntil([&] { return proxy->Applied() == 1; }, 20)) << transcript;
    engine::MainLoop::Step(30);
    cloud().Restart();
    EXPECT_EQ(Stored("usernames/" + name), p.uid);
    EXPECT_FALSE(Stored("users/" + p.uid + "/info").contains("Username"));

    // The next start: a profile without a name is no finished card, so the card comes back,
    // and the name this player holds already is taken as theirs.
    Restart();
    ASSERT_TRUE(Play("until-scene Tutorial\n" + TutorialDriveScript() + card + "until-text ISSUED\ntap TutorialCanvas/Finished/GoToMenu\n"
                     "until-scene Menu\nuntil-text \"" + name + "\"\n")) << transcript;
    EXPECT_EQ(Stored("usernames/" + name), p.uid);
    EXPECT_EQ(Stored("uids/" + p.uid), name);
    const json info = Stored("users/" + p.uid + "/info");
    EXPECT_EQ(info.value("Username", ""), name);
    EXPECT_EQ(info.value("DisplayName", ""), name);
}



TEST_F(FaultFlowTest, ATripEndWriteThatIsLostSaysSoAndMenuWritesItAgain) {
    engine::PlayerPrefs::SetString("bs", "bus2");
    KnownPlayer known = SignedInOnce(5000);
    const std::string stats = "users/" + known.uid + "/statistics";
    const json before = Stored(stats);
    const json cachedBefore = json(game::DataManager::self->GetStat());
    DriveToThePopup();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Play("wait 2\n")) << transcript;  // the popup's coin payment settles

    proxy->DieAt("PUT", "/" + stats + ".json", [this] { cloud().Kill(); }, FaultProxy::NotForwarded);
    ASSERT_TRUE(Play("tap GameUI/Popups/MissionWinPopup/MenuButton\nuntil-text \"Network Error\" 30\n")) << transcript;
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "ArdenmoorToBrynhollow") << "the popup stays up";
    EXPECT_EQ(json(game::DataManager::self->GetStat()), cachedBefore) << "the device holds what the database holds";

    cloud().Restart();
    proxy->Clear();
    EXPECT_EQ(Stored(stats), before);
    ASSERT_TRUE(Play("tap GameUI/Popups/MissionWinPopup/MenuButton\nuntil-scene Menu 60\n")) << transcript;
    const json after = Stored(stats);
    EXPECT_EQ(after.at("totalMatchesWin").get<int>(), before.value("totalMatchesWin", 0) + 1) << "one trip, counted once";
    EXPECT_EQ(after.at("totalMatchesPlayed").get<int>(), before.value("totalMatchesPlayed", 0) + 1);
    EXPECT_EQ(game::DataManager::self->GetStat().totalMatchesWin, after.at("totalMatchesWin").get<int>());
}

}  // namespace
