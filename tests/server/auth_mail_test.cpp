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

// A direct change of address: the reply names the new one, and the old one is told and can take it back.
TEST_F(AuthMailTest, AnAddressChangeTellsTheOldAddressWhichCanUndoIt) {
    const json up = SignUp("before@example.com").Json();
    auto changed = Post("update", {{"idToken", up["idToken"]}, {"email", "After@example.com"}, {"returnSecureToken", true}});
    ASSERT_EQ(changed.status, 200) << changed.body;
    EXPECT_EQ(changed.Json()["email"], "after@example.com");
    EXPECT_EQ(changed.Json()["newEmail"], "after@example.com");

    const json box = Get("/admin/outbox", {{"auth", kAdmin}, {"email", "before@example.com"}}).Json();
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0]["requestType"], "RECOVER_EMAIL");
    EXPECT_EQ(box[0]["newEmail"], "after@example.com");
    const std::string code = box[0]["oobCode"];
    EXPECT_EQ(box[0]["oobLink"], "http://127.0.0.1:9000/auth/action?mode=recoverEmail&oobCode=" + code);
    // Not a reset or a verification code.
    EXPECT_EQ(Post("resetPassword", {{"oobCode", code}, {"newPassword", "stolen-pass"}}).Error(), "INVALID_OOB_CODE");

    auto undone = Post("update", {{"oobCode", code}});
    ASSERT_EQ(undone.status, 200) << undone.body;
    EXPECT_EQ(undone.Json()["email"], "before@example.com");
    EXPECT_EQ(undone.Json()["localId"], up["localId"]);
    EXPECT_EQ(undone.Json()["emailVerified"], true);
    EXPECT_FALSE(service->VerifyIdToken(changed.Json()["idToken"]));
    EXPECT_EQ(Refresh(changed.Json()["refreshToken"]).Error(), "INVALID_REFRESH_TOKEN");
    EXPECT_EQ(SignIn("after@example.com").Error(), "EMAIL_NOT_FOUND");
    EXPECT_EQ(SignIn("before@example.com").Json()["localId"], up["localId"]);
    EXPECT_EQ(Post("update", {{"oobCode", code}}).Error(), "INVALID_OOB_CODE");  // single use
    // Taking the address back is no change the old address has to be told of again.
    EXPECT_EQ(Get("/admin/outbox", {{"auth", kAdmin}, {"email", "after@example.com"}}).Json().size(), 0u);
}

TEST_F(AuthMailTest, TheWayBackDiesWithALaterChangeAndCannotTakeAnAddressInUse) {
    const json up = SignUp("one@example.com").Json();
    const json second = Post("update", {{"idToken", up["idToken"]}, {"email", "two@example.com"}, {"returnSecureToken", true}}).Json();
    const std::string back = LastCode("one@example.com", "RECOVER_EMAIL");
    ASSERT_FALSE(back.empty());
    ASSERT_EQ(Post("update", {{"idToken", second["idToken"]}, {"email", "three@example.com"}}).status, 200);
    EXPECT_EQ(Post("update", {{"oobCode", back}}).Error(), "INVALID_OOB_CODE");

    // Someone else signed up with the old address meanwhile.
    const std::string fromTwo = LastCode("two@example.com", "RECOVER_EMAIL");
    ASSERT_FALSE(fromTwo.empty());
    ASSERT_EQ(SignUp("two@example.com").status, 200);
    EXPECT_EQ(Post("update", {{"oobCode", fromTwo}}).Error(), "EMAIL_EXISTS");
    EXPECT_EQ(SignIn("three@example.com").Json()["localId"], up["localId"]);
}

// A change confirmed from the new address before it happens.
TEST_F(AuthMailTest, AChangeConfirmedFromTheNewAddress) {
    const json up = SignUp("current@example.com").Json();
    auto sent = Post("sendOobCode", {{"requestType", "VERIFY_AND_CHANGE_EMAIL"}, {"idToken", up["idToken"]},
                                     {"newEmail", "Next@example.com"}});
    ASSERT_EQ(sent.status, 200) << sent.body;
    EXPECT_EQ(sent.Json()["email"], "next@example.com");
    const std::string code = LastCode("next@example.com", "VERIFY_AND_CHANGE_EMAIL");
    ASSERT_FALSE(code.empty());
    EXPECT_TRUE(LastCode("current@example.com", "VERIFY_AND_CHANGE_EMAIL").empty());
    // Nothing moves until the code comes back.
    EXPECT_EQ(SignIn("current@example.com").status, 200);
    EXPECT_TRUE(service->VerifyIdToken(up["idToken"]));

    auto applied = Post("update", {{"oobCode", code}});
    ASSERT_EQ(applied.status, 200) << applied.body;
    EXPECT_EQ(applied.Json()["email"], "next@example.com");
    EXPECT_EQ(applied.Json()["newEmail"], "next@example.com");
    EXPECT_EQ(applied.Json()["emailVerified"], true);
    EXPECT_FALSE(service->VerifyIdToken(up["idToken"]));
    EXPECT_EQ(SignIn("current@example.com").Error(), "EMAIL_NOT_FOUND");
    EXPECT_EQ(SignIn("next@example.com").Json()["localId"], up["localId"]);
    EXPECT_FALSE(LastCode("current@example.com", "RECOVER_EMAIL").empty());
    EXPECT_EQ(Post("update", {{"oobCode", code}}).Error(), "INVALID_OOB_CODE");
}

TEST_F(AuthMailTest, AChangeConfirmedByItsLinkAndItsRefusals) {
    ASSERT_EQ(SignUp("taken@example.com").status, 200);
    const json up = SignUp("mine@example.com").Json();
    struct Case {
        json body;
        const char* message;
    };
    const Case cases[] = {
        {{{"idToken", up["idToken"]}}, "MISSING_NEW_EMAIL"},
        {{{"idToken", up["idToken"]}, {"newEmail", "not-an-address"}}, "INVALID_NEW_EMAIL"},
        {{{"idToken", up["idToken"]}, {"newEmail", "Taken@example.com"}}, "EMAIL_EXISTS"},
        {{{"newEmail", "free@example.com"}}, "INVALID_ID_TOKEN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.dump());
        json body = c.body;
        body["requestType"] = "VERIFY_AND_CHANGE_EMAIL";
        EXPECT_EQ(Post("sendOobCode", body).Error(), c.message);
    }
    EXPECT_TRUE(Outbox().empty());

    ASSERT_EQ(Post("sendOobCode", {{"requestType", "VERIFY_AND_CHANGE_EMAIL"}, {"idToken", up["idToken"]},
                                   {"newEmail", "linked@example.com"}})
                  .status,
              200);
    const std::string code = LastCode("linked@example.com", "VERIFY_AND_CHANGE_EMAIL");
    EXPECT_EQ(Post("update", {{"oobCode", code + "x"}}).Error(), "INVALID_OOB_CODE");
    EXPECT_EQ(Get("/auth/action", {{"mode", "verifyAndChangeEmail"}, {"oobCode", code}}).status, 200);
    EXPECT_EQ(SignIn("linked@example.com").Json()["localId"], up["localId"]);
    EXPECT_EQ(Get("/auth/action", {{"mode", "verifyAndChangeEmail"}, {"oobCode", code}}).status, 400);
}

TEST_F(AuthMailTest, EmailSignInCreatesTheAccountOnceAndThenFindsIt) {
    auto sent = Post("sendOobCode", {{"requestType", "EMAIL_SIGNIN"}, {"email", "Link@example.com"}});
    ASSERT_EQ(sent.status, 200) << sent.body;
    EXPECT_EQ(sent.Json()["email"], "link@example.com");
    const std::string code = LastCode("link@example.com", "EMAIL_SIGNIN");
    ASSERT_GE(code.size(), 32u);

    // Another address neither signs in nor spends the code.
    EXPECT_EQ(Post("signInWithEmailLink", {{"email", "other@example.com"}, {"oobCode", code}}).Error().rfind("INVALID_EMAIL", 0),
              0u);
    auto first = Post("signInWithEmailLink", {{"email", "link@example.com"}, {"oobCode", code}});
    ASSERT_EQ(first.status, 200) << first.body;
    const json f = first.Json();
    EXPECT_EQ(f["isNewUser"], true);
    EXPECT_EQ(f["email"], "link@example.com");
    auto claims = service->VerifyIdToken(f["idToken"]);
    ASSERT_TRUE(claims);
    EXPECT_EQ(claims->uid, f["localId"]);
    EXPECT_EQ(claims->token["email_verified"], true);
    EXPECT_EQ(Refresh(f["refreshToken"]).status, 200);
    EXPECT_EQ(Post("signInWithEmailLink", {{"email", "link@example.com"}, {"oobCode", code}}).Error(), "INVALID_OOB_CODE");

    ASSERT_EQ(Post("sendOobCode", {{"requestType", "EMAIL_SIGNIN"}, {"email", "link@example.com"}}).status, 200);
    auto again = Post("signInWithEmailLink", {{"email", "link@example.com"},
                                              {"oobCode", LastCode("link@example.com", "EMAIL_SIGNIN")}});
    ASSERT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(again.Json()["localId"], f["localId"]);
    EXPECT_EQ(again.Json()["isNewUser"], false);
}

TEST_F(AuthMailTest, EmailSignInToAPasswordAccountVerifiesItsAddress) {
    const json up = SignUp("both@example.com").Json();
    ASSERT_EQ(Post("sendOobCode", {{"requestType", "EMAIL_SIGNIN"}, {"email", "both@example.com"}}).status, 200);
    auto in = Post("signInWithEmailLink", {{"email", "both@example.com"},
                                           {"oobCode", LastCode("both@example.com", "EMAIL_SIGNIN")}});
    ASSERT_EQ(in.status, 200) << in.body;
    EXPECT_EQ(in.Json()["localId"], up["localId"]);
    EXPECT_EQ(Post("lookup", {{"idToken", in.Json()["idToken"]}}).Json()["users"][0]["emailVerified"], true);
    EXPECT_EQ(SignIn("both@example.com").status, 200);
}

TEST_F(AuthMailTest, EmailSignInRefusals) {
    EXPECT_EQ(Post("sendOobCode", {{"requestType", "EMAIL_SIGNIN"}}).Error(), "MISSING_EMAIL");
    EXPECT_EQ(Post("sendOobCode", {{"requestType", "EMAIL_SIGNIN"}, {"email", "nonsense"}}).Error(), "INVALID_EMAIL");
    EXPECT_TRUE(Outbox().empty());

    ASSERT_EQ(Post("sendOobCode", {{"requestType", "EMAIL_SIGNIN"}, {"email", "late@example.com"}}).status, 200);
    const std::string code = LastCode("late@example.com", "EMAIL_SIGNIN");
    struct Case {
        json body;
        const char* message;
    };
    const Case cases[] = {
        {{{"oobCode", code}}, "MISSING_EMAIL"},
        {{{"email", "late@example.com"}}, "MISSING_OOB_CODE"},
        {{{"email", "late@example.com"}, {"oobCode", "made-up"}}, "INVALID_OOB_CODE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.dump());
        EXPECT_EQ(Post("signInWithEmailLink", c.body).Error(), c.message);
    }
    // A sign-in code is no other kind of code.
    EXPECT_EQ(Post("update", {{"oobCode", code}}).Error(), "INVALID_OOB_CODE");
    Sql("UPDATE signin_codes SET expires_at = 1");
    EXPECT_EQ(Post("signInWithEmailLink", {{"email", "late@example.com"}, {"oobCode", code}}).Error(), "EXPIRED_OOB_CODE");
    EXPECT_EQ(SignIn("late@example.com").Error(), "EMAIL_NOT_FOUND");
}

}  // namespace
}  // namespace citybus::test
