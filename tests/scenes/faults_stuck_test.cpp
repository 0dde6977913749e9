// Nothing stuck: input that no request can carry, and a version record that cannot be read, each
// end in a message on screen and a way on, never behind the loading overlay.
#include "game/headless/InputScript.h"
#include "game/player/Global.h"
#include "game/shared/LoadingScreen.h"
#include "tests/scenes/FaultFixture.h"

using namespace citybus::test;
using game::Global;
using nlohmann::json;

namespace {

std::string Screen() { return game::InputScript::Screen(); }

bool OverlayUp() {
    auto* loading = game::LoadingScreen::instance.get();
    return loading && loading->canvasGroup && loading->canvasGroup->gameObject()->activeInHierarchy();
}

TEST_F(FaultFlowTest, TextThatIsNotUtf8IsRefusedBeforeAnyRequest) {
    const std::string bad = "\xff\xfe\xc3";  // no keyboard types these, a paste can
    const std::string email = FreshEmail();
    struct Case {
        const char* form;
        std::string script;
    };
    const Case cases[] = {
        {"sign-in password", "type LoginCanvas/SignInPanel/EmailPass/Email " + email +
                                 "\ntype LoginCanvas/SignInPanel/EmailPass/Password \"pass" + bad +
                                 "\"\ntap LoginCanvas/SignInPanel/EmailPass/SignIn\n"},
        {"sign-up password", "tap LoginCanvas/SignInPanel/EmailPass/CreateAccount\n"
                             "type LoginCanvas/SignUpPanel/Email " + email +
                                 "\ntype LoginCanvas/SignUpPanel/Name \"Robin Driver\"\n"
                                 "type LoginCanvas/SignUpPanel/Password \"secret" + bad +
                                 "\"\ntap LoginCanvas/SignUpPanel/SignUp\n"},
        {"sign-up name", "type LoginCanvas/SignUpPanel/Name \"Robin" + bad +
                             "\"\ntype LoginCanvas/SignUpPanel/Password secret-pass-1\n"
                             "tap LoginCanvas/SignUpPanel/SignUp\n"},
    };
    Boot();
    ASSERT_TRUE(Play("until-text \"Sign in\"\n")) << transcript;
    for (const Case& c : cases) {
        ASSERT_TRUE(Play(c.script + "until-text \"Please fill all inputs\" 5\n")) << c.form << transcript;
        EXPECT_NE(Screen().find("Inputs Required"), std::string::npos) << c.form;
        engine::MainLoop::Step(30);
        EXPECT_FALSE(OverlayUp()) << c.form;
        EXPECT_EQ(proxy->Count("POST", "/v1/accounts"), 0) << c.form << " reached the identity service";
        ASSERT_TRUE(Play("wait 4\n")) << transcript;  // the toast closes by itself
    }
    EXPECT_EQ(Outbox(email).size(), 0u) << "no account was made";

    // The same form with text that is text signs up.
    ASSERT_TRUE(Play("type LoginCanvas/SignUpPanel/Name \"Robin Driver\"\ntap LoginCanvas/SignUpPanel/SignUp\n"
                     "until-text \"Open the link we mailed you\"\n")) << transcript;
    EXPECT_EQ(OutboxOnceSent(email).size(), 1u);
}

TEST_F(FaultFlowTest, AVersionRecordThatCannotBeReadSaysSoAndOffersARetry) {
    KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 10);
    const json before = PlayerRecords(known.uid);
    struct Fault {
        const char* what;
        std::function<void(FaultProxy&)> apply;
    };
    const Fault faults[] = {
        {"server error", [](FaultProxy& p) { p.Answer("GET", "/gameVersion.json", 500, R"({"error":"internal"})"); }},
        {"not JSON", [](FaultProxy& p) { p.Answer("GET", "/gameVersion.json", 200, "<html>oops</html>"); }},
        {"no record", [](FaultProxy& p) { p.Answer("GET", "/gameVersion.json", 200, "null"); }},
        {"an array", [](FaultProxy& p) { p.Answer("GET", "/gameVersion.json", 200, "[1]"); }},
        {"no answer", [](FaultProxy& p) { p.Drop("GET", "/gameVersion.json", FaultProxy::NotForwarded); }},
    };
    bool first = true;
    for (const Fault& f : faults) {
        proxy->Clear();
        f.apply(*proxy);
        const int applied = proxy->Applied();
        if (first) {
            Boot();
            ASSERT_TRUE(Play("until-scene Menu\n")) << transcript;
            first = false;
        } else {
            ASSERT_TRUE(Play("tap MenuCanvas/VersionReadError/Retry\n")) << f.what << transcript;
        }
        ASSERT_TRUE(UntilApplied(applied + 1)) << f.what;
        EXPECT_TRUE(Play("until-text \"Network Error\" 5\n")) << f.what << Screen();
        engine::MainLoop::Step(60);
        EXPECT_FALSE(OverlayUp()) << f.what;
        EXPECT_FALSE(Global::user) << f.what << ": nothing is loaded past the gate";
    }
    EXPECT_EQ(PlayerRecords(known.uid), before);

    // The fault lifted, the retry passes the gate and the menu loads.
    proxy->Clear();
    ASSERT_TRUE(Play("tap MenuCanvas/VersionReadError/Retry\nuntil-text \"" + known.name + "\"\n")) << transcript;
    EXPECT_EQ(Screen().find("Network Error"), std::string::npos) << Screen();
}

}  // namespace
