// The profile's name as a player changes or first chooses it, when a write fails or is slow.
#include "game/menu/SpiningManager.h"
#include "game/player/BackendController.h"
#include "game/player/DataManager.h"
#include "game/player/Global.h"
#include "tests/scenes/FaultyFlowFixture.h"
#include "tests/scenes/TutorialDrive.h"

using namespace citybus::test;
using game::Global;
using nlohmann::json;

namespace {

int Pid() { return static_cast<int>(::getpid()); }

std::string ChangeName(const std::string& current, const std::string& wanted, int taps = 1) {
    std::string script = "until-scene Menu\nuntil-text \"" + current + "\"\ntap MenuCanvas/PrivacyNotice/Accept\n"
                         "tap MenuCanvas/Modes/ChangeName\ntype MenuCanvas/UsernamePanel/Name " + wanted +
                         "\nuntil-text Available\n";
    for (int i = 0; i < taps; ++i) script += "tap MenuCanvas/UsernamePanel/Change\n";
    return script;
}

TEST_F(FaultyFlowTest, AChangedUsernameIsChargedOnceAndShownAtTheNextStart) {
    KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 120000);
    const std::string wanted = "New" + known.name.substr(3);
    Boot();
    // A double tap on the change button changes the name once.
    ASSERT_TRUE(Play(ChangeName(known.name, wanted, 2))) << transcript;
    ASSERT_TRUE(PumpUntil([&] { return Stored("users/" + known.uid + "/coins") == 70000; })) << transcript;
    ASSERT_TRUE(PumpUntil([&] { return Stored("usernames/" + known.name).is_null(); }));
    Settle();
    EXPECT_FLOAT_EQ(Global::coins, 70000);
    EXPECT_EQ(Stored("users/" + known.uid + "/coins"), 70000);
    EXPECT_EQ(game::DataManager::self->GetUserData().Username, wanted) << "the cached profile names the old name";

    Restart();
    ASSERT_TRUE(Play("until-scene Menu\nuntil-text \"" + wanted + "\"\n")) << transcript;
}

TEST_F(FaultyFlowTest, AnOldNameThatCouldNotBeLetGoIsLetGoAtTheNextMenuStart) {
    KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 50000);
    const std::string wanted = "New" + known.name.substr(3);
    proxy->Add({.method = "DELETE", .path = "/usernames/", .status = 503, .times = 1});
    Boot();
    ASSERT_TRUE(Play(ChangeName(known.name, wanted))) << transcript;
    // The change stands: the records name the new name, and it is paid for.
    ASSERT_TRUE(PumpUntil([&] { return Stored("users/" + known.uid + "/coins") == 0; })) << transcript;
    EXPECT_EQ(Stored("usernames/" + wanted), known.uid);
    EXPECT_EQ(Stored("uids/" + known.uid), wanted);
    EXPECT_EQ(Global::user->Username, wanted);
    ASSERT_TRUE(PumpUntil([&] { return proxy->Answered("DELETE", "/usernames/" + known.name) == 1; }));
    Settle();
    EXPECT_EQ(Stored("usernames/" + known.name), known.uid) << "the failed release did not reach the database";

    engine::SceneManager::LoadScene("Menu");  // a trip's end brings the menu back
    ASSERT_TRUE(Play("until-scene Menu\nuntil-text \"" + wanted + "\"\n")) << transcript;
    EXPECT_TRUE(PumpUntil([&] { return Stored("usernames/" + known.name).is_null(); }))
        << "the player holds both names";
}

TEST_F(FaultyFlowTest, TheBalanceIsCheckedAgainWhenTheNameChangeTakesItsCoins) {
    KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 50000);
    const std::string wanted = "New" + known.name.substr(3);
    // The claim of the new name is slow; meanwhile another screen spends the coins.
    proxy->Add({.method = "PUT", .path = "/usernames/" + wanted, .delay = std::chrono::milliseconds(1500)});
    Boot();
    ASSERT_TRUE(Play(ChangeName(known.name, wanted))) << transcript;
    ASSERT_TRUE(PumpUntil([&] { return proxy->Count("PUT", "/usernames/" + wanted) == 1; }));
    game::BackendController::instance->StoreCoins(known.uid, 10);
    ASSERT_TRUE(PumpUntil([&] { return Stored("usernames/" + known.name).is_null(); })) << transcript;
    Settle();
    EXPECT_FLOAT_EQ(Global::coins, 10) << "the balance went below nothing";
    EXPECT_EQ(Stored("users/" + known.uid + "/coins"), 10);
}

struct InterruptCase {
    const char* name;
    const char* method;
    const char* record;  // the request held up, under the player's records ("{new}", "{old}", "{uid}")
    FaultProxy::Passing passing;
};

void PrintTo(const InterruptCase& c, std::ostream* os) { *os << c.name; }

class NameChangeInterruptTest : public FaultyFlowTest, public ::testing::WithParamInterface<InterruptCase> {};

std::string Fill(std::string text, const std::string& key, const std::string& value) {
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key)) text.replace(at, key.size(), value);
    return text;
}

// The game is closed while a change is on its way: the next start finishes it, and the player
// is left with one name, paid for once.
TEST_P(NameChangeInterruptTest, AChangeCutShortByClosingTheGameIsFinishedAtTheNextStart) {
    const InterruptCase& c = GetParam();
    KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 120000);
    const std::string coins = "users/" + known.uid + "/coins";
    // The day's spin is given already: the only writes to the player's record are the coins'.
    engine::PlayerPrefs::SetString(std::string(game::SpiningManager::kLastDateKey) + known.uid, "9000000000000000000");
    const std::string wanted = "New" + known.name.substr(3);
    const std::string path =
        Fill(Fill(Fill(c.record, "{new}", wanted), "{old}", known.name), "{uid}", known.uid);
    proxy->Drop(c.method, path, c.passing, 1);
    Boot();
    ASSERT_TRUE(Play(ChangeName(known.name, wanted))) << transcript;
    ASSERT_TRUE(PumpUntil([&] { return proxy->Answered(c.method, path) == 1; })) << transcript;
    Settle();

    Restart();  // closed and opened again
    ASSERT_TRUE(Play("until-scene Menu\n")) << transcript;
    EXPECT_TRUE(PumpUntil([&] { return Stored("usernames/" + known.name).is_null(); }))
        << "the player holds both names";
    ASSERT_TRUE(PumpUntil([&] { return Stored("users/" + known.uid + "/info/Username") == wanted; }))
        << "the profile is on the old name";
    Settle();
    EXPECT_EQ(Stored("usernames/" + wanted), known.uid);
    EXPECT_EQ(Stored("uids/" + known.uid), wanted);
    EXPECT_EQ(Stored("users/" + known.uid + "/info/DisplayName"), wanted);
    EXPECT_TRUE(PumpUntil([&] { return Stored(coins) == 70000; })) << "charged " << Stored(coins) << " for the change";

    Restart();
    ASSERT_TRUE(Play("until-scene Menu\nuntil-text \"" + wanted + "\"\n")) << transcript;
    Settle();
    EXPECT_TRUE(Stored("usernames/" + known.name).is_null()) << "a later start claimed the old name again";
    EXPECT_EQ(Stored(coins), 70000) << "the change was paid for twice";
}

INSTANTIATE_TEST_SUITE_P(
    Points, NameChangeInterruptTest,
    ::testing::Values(
        InterruptCase{"AfterTheClaim", "PUT", "/usernames/{new}", FaultProxy::Forwarded},
        InterruptCase{"AfterTheUidRecord", "PUT", "/uids/{uid}", FaultProxy::Forwarded},
        InterruptCase{"AfterTheProfileWrite", "PUT", "/users/{uid}/info/Username", FaultProxy::Forwarded},
        InterruptCase{"BeforeTheRelease", "DELETE", "/usernames/{old}", FaultProxy::NotForwarded},
        InterruptCase{"BeforeThePriceIsStored", "PATCH", "/users/{uid}.json", FaultProxy::NotForwarded},
        InterruptCase{"AfterThePriceIsStored", "PATCH", "/users/{uid}.json", FaultProxy::Forwarded}),
    [](const auto& info) { return std::string(info.param.name); });

struct RetryCase {
    const char* name;
    bool sameName;  // the second try keeps the first name
};

void PrintTo(const RetryCase& c, std::ostream* os) { *os << c.name; }

class LicenceRetryTest : public FaultyFlowTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(LicenceRetryTest, ALicenceWhoseProfileWriteFailedIsIssuedOnTheNextSubmit) {
    const std::string first = "Fay" + std::to_string(Pid()) + (GetParam().sameName ? "s" : "o");
    const std::string second = GetParam().sameName ? first : first + "b";
    // The name claim lands; the profile written after it does not.
    proxy->Add({.method = "PUT", .path = "/info.json", .status = 503, .times = 1});
    Boot();
    ASSERT_TRUE(Play("until-text \"Sign in\"\nprovider google done fay" + std::string(GetParam().name) +
                     std::to_string(Pid()) + "\ntap LoginCanvas/SignInPanel/Google\nuntil-scene Tutorial\n" + TutorialDriveScript() +
                     "type TutorialCanvas/Form/Name " + first + "\nselect TutorialCanvas/Form/Nationality Costavel\n"
                     "tap TutorialCanvas/Form/Submit\nuntil-text \"The licence could not be stored, please try again\"\n"))
        << transcript;
    const std::string uid = Global::zarvoUser->UID;
    Settle(1);
    EXPECT_FALSE(OverlayUp()) << "\"Creating License...\" stays up";
    ASSERT_TRUE(Play("until-tappable TutorialCanvas/Form/Submit 5\n")) << transcript;
    EXPECT_TRUE(Stored("users/" + uid + "/info").is_object()) << "the claim left its name fields";

    ASSERT_TRUE(Play("type TutorialCanvas/Form/Name " + second + "\ntap TutorialCanvas/Form/Submit\nuntil-text ISSUED\n"))
        << transcript;
    json info = Stored("users/" + uid + "/info");
    EXPECT_EQ(info["Username"], second);
    EXPECT_EQ(info["Gender"], "Costavel");
    EXPECT_FALSE(info.value("LicenseID", "").empty());
    EXPECT_EQ(Stored("usernames/" + second), uid);
    EXPECT_EQ(Stored("uids/" + uid), second);
    if (!GetParam().sameName) {
        EXPECT_TRUE(PumpUntil([&] { return Stored("usernames/" + first).is_null(); }))
            << "the first try's name is still held";
    }
}

INSTANTIATE_TEST_SUITE_P(Names, LicenceRetryTest,
                         ::testing::Values(RetryCase{"SameName", true}, RetryCase{"AnotherName", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
