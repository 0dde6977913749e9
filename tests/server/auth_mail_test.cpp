// Verification and password-reset mails: the outbox, the codes, and the flows they complete.
#include <fstream>

#include "tests/server/AuthFixture.h"

namespace citybus::test {
namespace {

using AuthMailTest = AuthFixture;

TEST_F(AuthMailTest, VerificationMailGoesToTheOutboxAndItsCodeVerifiesTheAddress) {
    const json up = SignUp("verify@example.com").Json();
    // The game asks update with only the ID token whether the address is verified.
    EXPECT_EQ(Post("update", {{"idToken", up["idToken"]}}).Json()["emailVerified"], false);

    auto sent = Post("sendOobCode", {{"requestType", "VERIFY_EMAIL"}, {"idToken", up["idToken"]}});
    ASSERT_EQ(sent.status, 200) << sent.body;
    EXPECT_EQ(sent.Json()["email"], "verify@example.com");

    const json box = Outbox();
    ASSERT_EQ(box.size(), 1u);
    const json mail = box[0];
    EXPECT_EQ(mail["email"], "verify@example.com");
    EXPECT_EQ(mail["requestType"], "VERIFY_EMAIL");
    const std::string code = mail["oobCode"];
    EXPECT_GE(code.size(), 32u);
    EXPECT_EQ(mail["oobLink"], "http://127.0.0.1:9000/auth/action?mode=verifyEmail&oobCode=" + code);
    EXPECT_TRUE(mail["time"].is_string());

    auto confirmed = Post("update", {{"oobCode", code}});
    ASSERT_EQ(confirmed.status, 200) << confirmed.body;
    EXPECT_EQ(confirmed.Json()["emailVerified"], true);
    EXPECT_EQ(confirmed.Json()["email"], "verify@example.com");
    EXPECT_EQ(Post("update", {{"idToken", up["idToken"]}}).Json()["emailVerified"], true);
    auto claims = service->VerifyIdToken(SignIn("verify@example.com").Json()["idToken"]);
    ASSERT_TRUE(claims);
    EXPECT_EQ(claims->token["email_verified"], true);

    EXPECT_EQ(Post("update", {{"oobCode", code}}).Error(), "INVALID_OOB_CODE");  // single use
}

TEST_F(AuthMailTest, CodesAreRefusedWhenUnknownExpiredOrOfTheOtherKind) {
    const json up = SignUp("codes@example.com").Json();
    ASSERT_EQ(Post("sendOobCode", {{"requestType", "VERIFY_EMAIL"}, {"idToken", up["idToken"]}}).status, 200);
    ASSERT_EQ(Post("sendOobCode", {{"requestType", "PASSWORD_RESET"}, {"email", "codes@example.com"}}).status, 200);
    const std::string verify = LastCode("codes@example.com", "VERIFY_EMAIL");
    const std::string reset = LastCode("codes@example.com", "PASSWORD_RESET");

    EXPECT_EQ(Post("update", {{"oobCode", "made-up-code"}}).Error(), "INVALID_OOB_CODE");
    EXPECT_EQ(Post("update", {{"oobCode", reset}}).Error(), "INVALID_OOB_CODE");
    EXPECT_EQ(Post("resetPassword", {{"oobCode", verify}, {"newPassword", "whatever1"}}).Error(), "INVALID_OOB_CODE");
    EXPECT_EQ(Post("resetPassword", {{"newPassword", "whatever1"}}).Error(), "MISSING_OOB_CODE");

    Sql("UPDATE oob_codes SET expires_at = 1");
    EXPECT_EQ(Post("update", {{"oobCode", verify}}).Error(), "EXPIRED_OOB_CODE");
    EXPECT_EQ(Post("resetPassword", {{"oobCode", reset}, {"newPassword", "whatever1"}}).Error(), "EXPIRED_OOB_CODE");
    EXPECT_EQ(Post("update", {{"idToken", up["idToken"]}}).Json()["emailVerified"], false);
    EXPECT_EQ(SignIn("codes@example.com").status, 200);
}

TEST_F(AuthMailTest, AVerificationCodeDiesWhenTheAddressChanges) {
    const json up = SignUp("first@example.com").Json();
    ASSERT_EQ(Post("sendOobCode", {{"requestType", "VERIFY_EMAIL"}, {"idToken", up["idToken"]}}).status, 200);
    const std::string code = LastCode("first@example.com", "VERIFY_EMAIL");
    ASSERT_EQ(Post("update", {{"idToken", up["idToken"]}, {"email", "second@example.com"}}).status, 200);
    EXPECT_EQ(Post("update", {{"oobCode", code}}).Error(), "INVALID_OOB_CODE");
}

TEST_F(AuthMailTest, PasswordResetThroughTheOutbox) {
    ASSERT_EQ(SignUp("forgot@example.com", "old-password").status, 200);
    auto sent = Post("sendOobCode", {{"requestType", "PASSWORD_RESET"}, {"email", "forgot@example.com"}});
    ASSERT_EQ(sent.status, 200) << sent.body;
    EXPECT_EQ(sent.Json()["email"], "forgot@example.com");
    const std::string code = LastCode("forgot@example.com", "PASSWORD_RESET");
    ASSERT_FALSE(code.empty());

    // Checking the code spends nothing; a weak password spends nothing either.
    EXPECT_EQ(Post("resetPassword", {{"oobCode", code}}).Json()["email"], "forgot@example.com");
    EXPECT_EQ(Post("resetPassword", {{"oobCode", code}, {"newPassword", "short"}}).Error(),
              "WEAK_PASSWORD : Password should be at least 6 characters");

    auto done = Post("resetPassword", {{"oobCode", code}, {"newPassword", "new-password"}});
    ASSERT_EQ(done.status, 200) << done.body;
    EXPECT_EQ(done.Json()["requestType"], "PASSWORD_RESET");
    EXPECT_EQ(SignIn("forgot@example.com", "old-password").Error(), "INVALID_PASSWORD");
    EXPECT_EQ(SignIn("forgot@example.com", "new-password").status, 200);
    EXPECT_EQ(Post("resetPassword", {{"oobCode", code}, {"newPassword", "third-password"}}).Error(), "INVALID_OOB_CODE");
}

TEST_F(AuthMailTest, OneResetVoidsTheOtherOutstandingResetCodes) {
    ASSERT_EQ(SignUp("twice@example.com").status, 200);
    ASSERT_EQ(Post("sendOobCode", {{"requestType", "PASSWORD_RESET"}, {"email", "twice@example.com"}}).status, 200);
    const std::string first = LastCode("twice@example.com", "PASSWORD_RESET");
    ASSERT_EQ(Post("sendOobCode", {{"requestType", "PASSWORD_RESET"}, {"email", "twice@example.com"}}).status, 200);
    const std::string second = LastCode("twice@example.com", "PASSWORD_RESET");
    ASSERT_NE(first, second);
    ASSERT_EQ(Post("resetPassword", {{"oobCode", second}, {"newPassword", "new-password"}}).status, 200);
    EXPECT_EQ(Post("resetPassword", {{"oobCode", first}, {"newPassword", "evil-password"}}).Error(), "INVALID_OOB_CODE");
}

TEST_F(AuthMailTest, SendOobCodeRefusals) {
    struct Case {
        json body;
        const char* message;
    };
    const Case cases[] = {
        {{{"requestType", "PASSWORD_RESET"}, {"email", "nobody@example.com"}}, "EMAIL_NOT_FOUND"},
        {{{"requestType", "PASSWORD_RESET"}}, "MISSING_EMAIL"},
        {{{"requestType", "PASSWORD_RESET"}, {"email", "nonsense"}}, "INVALID_EMAIL"},
        {{{"requestType", "VERIFY_EMAIL"}, {"idToken", "forged.token.here"}}, "INVALID_ID_TOKEN"},
        {{{"requestType", "VERIFY_EMAIL"}}, "INVALID_ID_TOKEN"},
        {{{"requestType", "SOMETHING_ELSE"}}, "INVALID_REQ_TYPE"},
        {json::object(), "MISSING_REQ_TYPE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.dump());
        EXPECT_EQ(Post("sendOobCode", c.body).Error(), c.message);
    }
    EXPECT_TRUE(Outbox().empty());
}

TEST_F(AuthMailTest, OutboxNeedsTheAdminCredentialAndFiltersByAddress) {
    ASSERT_EQ(SignUp("a@example.com").status, 200);
    ASSERT_EQ(SignUp("b@example.com").status, 200);
    for (const char* email : {"a@example.com", "b@example.com"})
        ASSERT_EQ(Post("sendOobCode", {{"requestType", "PASSWORD_RESET"}, {"email", email}}).status, 200);

    EXPECT_EQ(Get("/admin/outbox").status, 401);
    EXPECT_EQ(Get("/admin/outbox", {{"auth", "wrong"}}).status, 401);
    EXPECT_EQ(Get("/admin/outbox", {{"auth", std::string(kAdmin) + "x"}}).status, 401);
    EXPECT_EQ(Outbox().size(), 2u);
    const json onlyB = Get("/admin/outbox", {{"auth", kAdmin}, {"email", "B@example.com"}}).Json();
    ASSERT_EQ(onlyB.size(), 1u);
    EXPECT_EQ(onlyB[0]["email"], "b@example.com");

    settings.adminCredential = "";
    Open();
    EXPECT_EQ(Get("/admin/outbox", {{"auth", ""}}).status, 401);
}

TEST_F(AuthMailTest, OutboxKeepsMailsAcrossARestartAndAfterATornLine) {
    ASSERT_EQ(SignUp("torn@example.com").status, 200);
    ASSERT_EQ(Post("sendOobCode", {{"requestType", "PASSWORD_RESET"}, {"email", "torn@example.com"}}).status, 200);
    service.reset();
    {
        std::ofstream out(settings.dataDir + "/outbox.jsonl", std::ios::app);
        out << R"({"email":"half)";
    }
    Open();
    ASSERT_EQ(Post("sendOobCode", {{"requestType", "PASSWORD_RESET"}, {"email", "torn@example.com"}}).status, 200);
    EXPECT_EQ(Outbox().size(), 2u);
}

TEST_F(AuthMailTest, TheMailLinksWork) {
    const json up = SignUp("links@example.com").Json();
    ASSERT_EQ(Post("sendOobCode", {{"requestType", "VERIFY_EMAIL"}, {"idToken", up["idToken"]}}).status, 200);
    ASSERT_EQ(Post("sendOobCode", {{"requestType", "PASSWORD_RESET"}, {"email", "links@example.com"}}).status, 200);
    const std::string verify = LastCode("links@example.com", "VERIFY_EMAIL");
    const std::string reset = LastCode("links@example.com", "PASSWORD_RESET");

    EXPECT_EQ(Get("/auth/action", {{"mode", "verifyEmail"}, {"oobCode", verify}}).status, 200);
    EXPECT_EQ(Post("update", {{"idToken", up["idToken"]}}).Json()["emailVerified"], true);
    EXPECT_EQ(Get("/auth/action", {{"mode", "verifyEmail"}, {"oobCode", verify}}).status, 400);

    auto page = Get("/auth/action", {{"mode", "resetPassword"}, {"oobCode", reset}});
    ASSERT_EQ(page.status, 200);
    EXPECT_NE(page.contentType.find("text/html"), std::string::npos);
    EXPECT_NE(page.body.find(reset), std::string::npos);
    EXPECT_EQ(Get("/auth/action", {{"mode", "resetPassword"}, {"oobCode", "<script>"}}).body.find("<script>"),
              std::string::npos);

    cloud::Request form;
    form.method = "POST";
    form.path = "/auth/action";
    form.body = "mode=resetPassword&oobCode=" + reset + "&newPassword=via-the-form";
    ASSERT_EQ(Send(form).status, 200);
    EXPECT_EQ(SignIn("links@example.com", "via-the-form").status, 200);
}

}  // namespace
}  // namespace citybus::test
