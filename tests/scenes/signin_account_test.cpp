// Whose account the game works for: the verified sign-in's, one at a time, until log-out.
#include "game/player/DataManager.h"
#include "game/player/Global.h"
#include "tests/scenes/FaultyFlowFixture.h"

using namespace citybus::test;
using game::Global;
using nlohmann::json;

namespace {

int Pid() { return static_cast<int>(::getpid()); }

TEST_F(FaultyFlowTest, TheAccountRecordCannotNameAnotherPlayersUid) {
    KnownPlayer other = SeedKnownPlayer(*this, *session, FreshEmail(), 99);
    // A new player's account record that names the other player's uid.
    CloudPlayer me = session->SignUp(FreshEmail());
    auto reply = SendHttp("PUT", AccountUrlOf("user/" + me.uid),
                          json{{"Name", "Mallory"}, {"Email", me.email}, {"UID", other.uid}, {"ZarvoCoin", 0},
                               {"Games", {"Citybus"}}}.dump());
    ASSERT_EQ(reply.status, 200) << reply.body;
    engine::SecureStore::Set("refreshToken", me.refreshToken);
    Boot();
    ASSERT_TRUE(Play("until-scene Tutorial\n")) << transcript;
    EXPECT_EQ(Global::zarvoUser->UID, me.uid);
    EXPECT_EQ(Global::zarvoUser->Name, "Mallory");
    EXPECT_FALSE(Global::user && Global::user->Username == other.name);
}

TEST_F(FaultyFlowTest, TheMenuLogOutForgetsThePlayerAndTheDevice) {
    KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 10);
    Boot();
    ASSERT_TRUE(Play("until-scene Menu\nuntil-text \"" + known.name + "\"\ntap MenuCanvas/PrivacyNotice/Accept\n"))
        << transcript;
    ASSERT_TRUE(PumpUntil([] { return game::DataManager::self->HasDataUser(); }));
    ASSERT_TRUE(Play("tap MenuCanvas/PlayerStrip/LogOut\nuntil-scene Login\nuntil-text \"A new version is installed\"\n"))
        << transcript;
    EXPECT_EQ(engine::SecureStore::Get("refreshToken"), "");
    EXPECT_EQ(engine::SecureStore::Get("idToken"), "");
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("pp")) << "every preference goes";
    EXPECT_FALSE(Global::user);
    EXPECT_FLOAT_EQ(Global::coins, 0);
    EXPECT_FALSE(game::DataManager::self->HasDataUser());
    EXPECT_FALSE(std::filesystem::exists(game::DataManager::FilePath(game::DataManager::kCoinFile)));
    Settle();
    EXPECT_FALSE(OverlayUp());
}

TEST_F(FaultyFlowTest, AnotherAccountOnThisDeviceStartsFromACleanState) {
    KnownPlayer first = SeedKnownPlayer(*this, *session, FreshEmail(), 777);
    Boot();
    ASSERT_TRUE(Play("until-scene Menu\nuntil-text \"" + first.name + "\"\n")) << transcript;
    ASSERT_TRUE(PumpUntil([] { return game::DataManager::self->HasDataUser() && game::DataManager::self->HasDataStat(); }));

    // The first player's sign-in has ended on this device; a new player signs in with Google.
    engine::SecureStore::Set("refreshToken", "");
    Restart();
    ASSERT_TRUE(Play("until-text \"Sign in\"\nprovider google done gus" + std::to_string(Pid()) +
                     "\ntap LoginCanvas/SignInPanel/Google\nuntil-scene Tutorial\n")) << transcript;
    EXPECT_NE(Global::zarvoUser->UID, first.uid);
    EXPECT_FALSE(Global::user && Global::user->Username == first.name) << "the first player's profile came along";
    EXPECT_NE(Global::coins, 777.f);
    EXPECT_FALSE(game::DataManager::self->HasDataStat());
    EXPECT_FALSE(game::DataManager::self->HasDataCoin());
}

}  // namespace
