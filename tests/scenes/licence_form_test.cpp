// The licence card's form as a new player fills it in: its rules and its errors.
#include "game/player/Global.h"
#include "tests/scenes/FaultyFlowFixture.h"
#include "tests/scenes/TutorialDrive.h"

using namespace citybus::test;
using game::Global;
using nlohmann::json;

namespace {

int Pid() { return static_cast<int>(::getpid()); }

TEST_F(FaultyFlowTest, TheLicenceFormRefusesWhatItMayNotStoreAndSaysWhy) {
    KnownPlayer holder = SeedKnownPlayer(*this, *session, FreshEmail(), 10);  // holds a name already
    engine::SecureStore::Set("refreshToken", "");
    Boot();
    ASSERT_TRUE(Play("until-text \"Sign in\"\nprovider google done hal" + std::to_string(Pid()) +
                     "\ntap LoginCanvas/SignInPanel/Google\nuntil-scene Tutorial\n" + TutorialDriveScript() +
                     "until-text \"Create my licence\"\n"))
        << transcript;
    const std::string uid = Global::zarvoUser->UID;

    // Blanks are taken out of the name as it is typed, on the card and its signature too.
    ASSERT_TRUE(Play("type TutorialCanvas/Form/Name \"Hal Berg\"\nuntil-text HalBerg\n")) << transcript;
    EXPECT_EQ(transcript.find("\"Hal Berg\"]"), std::string::npos);

    struct Case {
        const char* name;
        std::string script;
        std::string error;
    };
    const std::string taken = holder.name;
    const Case cases[] = {
        {"no nationality", "type TutorialCanvas/Form/Name Hal\n", "Information missing! Check all fields"},
        {"an underscore", "type TutorialCanvas/Form/Name hal_berg\nselect TutorialCanvas/Form/Nationality Costavel\n",
         "Special characters in username is not allowed"},
        {"a hyphen", "type TutorialCanvas/Form/Name hal-berg\n", "Special characters in username is not allowed"},
        {"no name", "type TutorialCanvas/Form/Name \" \"\n", "Information missing! Check all fields"},
        {"a taken name", "type TutorialCanvas/Form/Name " + taken + "\n",
         "Username already exists, please choose another username"},
        {"a taken name again", "", "Username already exists, please choose another username"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Play(c.script + "tap TutorialCanvas/Form/Submit\nuntil-text \"" + c.error + "\"\n")) << transcript;
        // The line goes after 2 s; nothing was stored.
        ASSERT_TRUE(Play("wait 2.5\n")) << transcript;
        ASSERT_TRUE(Play("print\n"));
        EXPECT_LT(transcript.rfind(c.error), transcript.rfind("> print")) << "the error line stays";
        EXPECT_TRUE(Stored("users/" + uid).is_null());
        EXPECT_EQ(Stored("usernames/" + taken), holder.uid);
    }

    // Letters and digits of any script pass.
    const std::string name = "\xCE\xA9mega" + std::to_string(Pid() % 1000);
    ASSERT_TRUE(Play("type TutorialCanvas/Form/Name " + name + "\ntap TutorialCanvas/Form/Submit\nuntil-text ISSUED\n"))
        << transcript;
    EXPECT_EQ(Stored("users/" + uid + "/info")["Username"], name);
    EXPECT_EQ(Stored("usernames/" + name), uid);
}

}  // namespace
