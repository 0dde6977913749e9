// Sign-in as a player meets it when a provider says no, a new version clears the device, or the
// account database answers slowly.
#include "game/player/Global.h"
#include "tests/scenes/FaultyFlowFixture.h"

using namespace citybus::test;
using game::Global;
using nlohmann::json;

namespace {

int Pid() { return static_cast<int>(::getpid()); }

TEST_F(FaultyFlowTest, AnAppleSignInThatEndsWithoutACredentialGivesTheSignInPanelsBack) {
    engine::Application::platform = engine::RuntimePlatform::IPhonePlayer;
    Boot();
    ASSERT_TRUE(Play("until-text \"Sign in with Apple\"\n")) << transcript;
    for (const char* ending : {"cancel", "fail"}) {
        SCOPED_TRACE(ending);
        ASSERT_TRUE(Play(std::string("provider apple ") + ending + "\ntap LoginCanvas/SignInPanel/Apple\n"
                         "until-text \"Something went wrong\"\nuntil-tappable LoginCanvas/SignInPanel/Apple 5\n"))
            << transcript;
        EXPECT_FALSE(OverlayUp()) << "the loading overlay is left over the sign-in panels";
        EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Login");
    }
    // And the panels work: the next try signs in.
    ASSERT_TRUE(Play("provider apple done dana" + std::to_string(Pid()) + "\ntap LoginCanvas/SignInPanel/Apple\n"
                     "until-text \"Your name\"\n")) << transcript;
}

TEST_F(FaultyFlowTest, TheNewVersionClearForgetsTheOldSignInSoTheNextStartOffersTheSignInPanels) {
    KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 10);
    ASSERT_NE(engine::SecureStore::Get("refreshToken"), "");
    engine::SceneManager::LoadScene(0);
    ASSERT_TRUE(Play("until-text \"A new version is installed\"\ntap LoginCanvas/ClearPanel/Continue\n")) << transcript;
    EXPECT_TRUE(engine::Application::QuitRequested());
    EXPECT_EQ(engine::SecureStore::Get("refreshToken"), "");
    EXPECT_EQ(engine::SecureStore::Get("idToken"), "");

    engine::Application::ClearQuit();
    Restart();
    ASSERT_TRUE(Play("until-tappable LoginCanvas/SignInPanel/EmailPass/SignIn\n")) << transcript;
    Settle(1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Login") << "the old sign-in went on by itself";
    EXPECT_FALSE(OverlayUp());
    EXPECT_EQ(proxy->Count("GET", "/user/" + known.uid), 0) << "no account was read";
}

TEST_F(FaultyFlowTest, AGameListMergeOnASlowNetworkStillRunsItsNextStep) {
    engine::Application::platform = engine::RuntimePlatform::IPhonePlayer;
    // The account database takes 2.5 s to answer the merge: slow, not lost.
    proxy->Add({.method = "PATCH", .path = "/user/", .delay = std::chrono::milliseconds(2500)});
    const std::string erin = "erin" + std::to_string(Pid());
    Boot();
    ASSERT_TRUE(Play("until-text \"Sign in with Apple\"\nprovider apple done " + erin +
                     "\ntap LoginCanvas/SignInPanel/Apple\nuntil-text \"Your name\"\n"
                     "type LoginCanvas/NameInputPanel/Name \"Erin Slow\"\ntap LoginCanvas/NameInputPanel/Confirm\n"
                     "until-scene Tutorial\n")) << transcript;
    const std::string uid = Global::zarvoUser->UID;
    ASSERT_TRUE(PumpUntil([&] { return proxy->Answered("PATCH", "/user/" + uid) == 1; }, 15));
    EXPECT_TRUE(PumpUntil([] { return engine::Debug::ContainsExact("Game Data Updated"); }, 3))
        << "the merge's next step never ran";
    EXPECT_FALSE(engine::Debug::Contains("account merge failed"));
    EXPECT_EQ(StoredAccount("user/" + uid)["Games"], json({"Citybus"}));
}

}  // namespace
