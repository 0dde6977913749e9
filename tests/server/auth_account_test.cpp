// E-mail accounts: sign-up, sign-in, the error texts the game matches on, key checks and lock-out.
#include <fstream>
#include <iterator>

#include "tests/server/AuthFixture.h"

namespace citybus::test {
namespace {

using AuthAccountTest = AuthFixture;

TEST_F(AuthAccountTest, SignUpThenSignInReturnsTokensForTheSameAccount) {
    auto up = SignUp("driver@example.com");
    ASSERT_EQ(up.status, 200) << up.body;
    const json u = up.Json();
    EXPECT_EQ(u["kind"], "identitytoolkit#SignupNewUserResponse");
    EXPECT_EQ(u["email"], "driver@example.com");
    EXPECT_EQ(u["expiresIn"], "3600");
    const std::string uid = u["localId"];
    EXPECT_EQ(uid.size(), 28u);
    EXPECT_FALSE(u["refreshToken"].get<std::string>().empty());

    auto claims = service->VerifyIdToken(u["idToken"]);
    ASSERT_TRUE(claims);
    EXPECT_EQ(claims->uid, uid);
    EXPECT_EQ(claims->token["iss"], "citybus-cloud/citybus-test");
    EXPECT_EQ(claims->token["aud"], "citybus-test");
    EXPECT_EQ(claims->token["user_id"], uid);
    EXPECT_EQ(claims->token["email"], "driver@example.com");
    EXPECT_EQ(claims->token["email_verified"], false);
    EXPECT_EQ(claims->token["firebase"]["sign_in_provider"], "password");
    EXPECT_EQ(claims->token["exp"].get<long long>() - claims->token["iat"].get<long long>(), 3600);

    auto in = SignIn("driver@example.com");
    ASSERT_EQ(in.status, 200) << in.body;
    const json i = in.Json();
    EXPECT_EQ(i["kind"], "identitytoolkit#VerifyPasswordResponse");
    EXPECT_EQ(i["localId"], uid);
    EXPECT_EQ(i["registered"], true);
    EXPECT_NE(i["refreshToken"], u["refreshToken"]);
    EXPECT_TRUE(service->VerifyIdToken(i["idToken"]));
}

TEST_F(AuthAccountTest, AccountsAndPasswordsSurviveARestartAndAreNotStoredInTheClear) {
    const std::string uid = SignUp("keep@example.com", "my-clear-password").Json()["localId"];
    Open();
    auto in = SignIn("keep@example.com", "my-clear-password");
    ASSERT_EQ(in.status, 200) << in.body;
    EXPECT_EQ(in.Json()["localId"], uid);

    std::string all;
    for (const auto& f : std::filesystem::directory_iterator(settings.dataDir)) {
        if (!f.is_regular_file()) continue;
        std::ifstream in(f.path(), std::ios::binary);
        all.append(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(all.find("my-clear-password"), std::string::npos);
    EXPECT_NE(all.find("$argon2id$"), std::string::npos);
}

TEST_F(AuthAccountTest, SignUpAndSignInRefusalsUseTheServiceMessages) {
    ASSERT_EQ(SignUp("taken@example.com").status, 200);
    struct Case {
        const char* op;
        json body;
        const char* message;
    };
    const Case cases[] = {
        {"signUp", {{"email", "taken@example.com"}, {"password", "another1"}}, "EMAIL_EXISTS"},
        {"signUp", {{"email", "TAKEN@Example.com"}, {"password", "another1"}}, "EMAIL_EXISTS"},
        {"signUp", {{"email", "new@example.com"}, {"password", "12345"}},
         "WEAK_PASSWORD : Password should be at least 6 characters"},
        {"signUp", {{"email", "new@example.com"}}, "MISSING_PASSWORD"},
        {"signUp", {{"email", "not-an-address"}, {"password", "123456"}}, "INVALID_EMAIL"},
        {"signUp", {{"email", "two@@example.com"}, {"password", "123456"}}, "INVALID_EMAIL"},
        {"signUp", {{"email", " spaced@example.com"}, {"password", "123456"}}, "INVALID_EMAIL"},
        {"signUp", {{"password", "123456"}}, "MISSING_EMAIL"},
        {"signInWithPassword", {{"email", "taken@example.com"}, {"password", "wrong-pass"}}, "INVALID_PASSWORD"},
        {"signInWithPassword", {{"email", "nobody@example.com"}, {"password", "secret-pass"}}, "EMAIL_NOT_FOUND"},
        {"signInWithPassword", {{"email", "taken@example.com"}}, "MISSING_PASSWORD"},
        {"signInWithPassword", {{"email", "bad address"}, {"password", "x"}}, "INVALID_EMAIL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.dump());
        auto r = Post(c.op, c.body);
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.Error(), c.message);
        const json e = r.Json()["error"];
        // The hosted envelope exactly: code, message, errors and nothing else.
        EXPECT_EQ(e.size(), 3u) << e.dump();
        EXPECT_EQ(e["code"], 400);
        ASSERT_EQ(e["errors"].size(), 1u);
        EXPECT_EQ(e["errors"][0]["message"], c.message);
        EXPECT_EQ(e["errors"][0]["domain"], "global");
        EXPECT_EQ(e["errors"][0]["reason"], "invalid");
    }
}

TEST_F(AuthAccountTest, EmailIsStoredInLowerCase) {
    ASSERT_EQ(SignUp("Mixed.Case@Example.COM").Json()["email"], "mixed.case@example.com");
    EXPECT_EQ(SignIn("MIXED.case@example.com").status, 200);
}

TEST_F(AuthAccountTest, EveryEndpointRefusesAMissingOrWrongKey) {
    const std::string badKey = "API key not valid. Please pass a valid API key.";
    for (const std::string op : {"signUp", "signInWithPassword", "signInWithIdp", "update", "sendOobCode", "lookup",
                                 "resetPassword", "delete"}) {
        for (const std::string key : {"", "wrong-key", "test-api-key "}) {
            SCOPED_TRACE(op + " key='" + key + "'");
            auto r = Post(op, {{"email", "k@example.com"}, {"password", "secret-pass"}}, key);
            EXPECT_EQ(r.status, 400);
            EXPECT_EQ(r.Error(), badKey);
            EXPECT_EQ(r.Json()["error"]["errors"][0]["message"], badKey);
            EXPECT_FALSE(r.Json()["error"].contains("status"));
        }
    }
    auto r = Call("/v1/token", "grant_type=refresh_token&refresh_token=x", "nope", "application/x-www-form-urlencoded");
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.Error(), badKey);
    EXPECT_EQ(SignIn("k@example.com").Error(), "EMAIL_NOT_FOUND");  // nothing was created by the refused sign-up
}

TEST_F(AuthAccountTest, AServiceWithoutAConfiguredKeyAcceptsNoKey) {
    settings.apiKey = "";
    Open();
    EXPECT_EQ(Post("signUp", {{"email", "a@example.com"}, {"password", "123456"}}, "").Error(),
              "API key not valid. Please pass a valid API key.");
}

TEST_F(AuthAccountTest, MalformedBodiesAndUnknownOperationsAreClearErrors) {
    auto notJson = Call("/v1/accounts:signUp", "{not json");
    EXPECT_EQ(notJson.status, 400);
    EXPECT_EQ(notJson.Error(), "Invalid JSON payload received.");
    auto wrongType = Post("signUp", {{"email", 5}, {"password", "123456"}});
    EXPECT_EQ(wrongType.status, 400);
    EXPECT_NE(wrongType.Error().find("email"), std::string::npos);
    const json up = SignUp("typed@example.com").Json();
    auto wrongFlag = Post("update", {{"idToken", up["idToken"]}, {"password", "other-pass"}, {"returnSecureToken", "yes"}});
    EXPECT_EQ(wrongFlag.status, 400);
    EXPECT_EQ(SignIn("typed@example.com").status, 200);  // the refused update changed nothing
    EXPECT_EQ(Post("frobnicate", json::object()).status, 404);
}

TEST_F(AuthAccountTest, RepeatedWrongPasswordsLockPasswordSignInUntilAReset) {
    ASSERT_EQ(SignUp("target@example.com").status, 200);
    ASSERT_EQ(SignIn("target@example.com", "guess-1").Error(), "INVALID_PASSWORD");
    Sql("UPDATE accounts SET failed_logins = failed_logins + 7");  // the guesses in between, without their cost
    ASSERT_EQ(SignIn("target@example.com", "guess-9").Error(), "INVALID_PASSWORD");
    ASSERT_EQ(SignIn("target@example.com", "guess-10").Error(), "INVALID_PASSWORD");
    const std::string locked =
        "TOO_MANY_ATTEMPTS_TRY_LATER : Access to this account has been temporarily disabled due to many failed login "
        "attempts. You can immediately restore it by resetting your password or you can try again later.";
    EXPECT_EQ(SignIn("target@example.com", "guess-11").Error(), locked);
    EXPECT_EQ(SignIn("target@example.com").Error(), locked);  // even the right password
    Open();
    EXPECT_EQ(SignIn("target@example.com").Error(), locked);

    ASSERT_EQ(Post("sendOobCode", {{"requestType", "PASSWORD_RESET"}, {"email", "target@example.com"}}).status, 200);
    ASSERT_EQ(Post("resetPassword", {{"oobCode", LastCode("target@example.com", "PASSWORD_RESET")},
                                     {"newPassword", "fresh-pass"}}).status, 200);
    EXPECT_EQ(SignIn("target@example.com", "fresh-pass").status, 200);
}

TEST_F(AuthAccountTest, ASuccessfulSignInForgetsEarlierFailures) {
    ASSERT_EQ(SignUp("careless@example.com").status, 200);
    Sql("UPDATE accounts SET failed_logins = 9");
    ASSERT_EQ(SignIn("careless@example.com").status, 200);
    ASSERT_EQ(SignIn("careless@example.com", "typo").Error(), "INVALID_PASSWORD");
    EXPECT_EQ(SignIn("careless@example.com").status, 200);
}

TEST_F(AuthAccountTest, ALockOutEndsByItself) {
    ASSERT_EQ(SignUp("patient@example.com").status, 200);
    Sql("UPDATE accounts SET failed_logins = 9");
    ASSERT_EQ(SignIn("patient@example.com", "typo").Error(), "INVALID_PASSWORD");
    ASSERT_NE(SignIn("patient@example.com").status, 200);
    Sql("UPDATE accounts SET locked_until = locked_until - 15 * 60");
    EXPECT_EQ(SignIn("patient@example.com").status, 200);
}

TEST_F(AuthAccountTest, LookupDescribesTheAccount) {
    const json up = SignUp("look@example.com").Json();
    auto r = Post("lookup", {{"idToken", up["idToken"]}});
    ASSERT_EQ(r.status, 200) << r.body;
    const json j = r.Json();
    EXPECT_EQ(j["kind"], "identitytoolkit#GetAccountInfoResponse");
    ASSERT_EQ(j["users"].size(), 1u);
    const json u = j["users"][0];
    EXPECT_EQ(u["localId"], up["localId"]);
    EXPECT_EQ(u["email"], "look@example.com");
    EXPECT_EQ(u["emailVerified"], false);
    EXPECT_EQ(u["disabled"], false);
    EXPECT_EQ(u["providerUserInfo"][0]["providerId"], "password");
    EXPECT_TRUE(u["createdAt"].is_string());
    EXPECT_TRUE(u["lastLoginAt"].is_string());
    EXPECT_TRUE(u["validSince"].is_string());
    EXPECT_EQ(u.count("passwordHash"), 0u);
}

TEST_F(AuthAccountTest, UpdateWithANewPasswordEndsOldSessionsAndReturnsANewOne) {
    const json up = SignUp("change@example.com").Json();
    auto r = Post("update", {{"idToken", up["idToken"]}, {"password", "changed-pass"}, {"returnSecureToken", true}});
    ASSERT_EQ(r.status, 200) << r.body;
    const json j = r.Json();
    EXPECT_EQ(Refresh(up["refreshToken"]).Error(), "INVALID_REFRESH_TOKEN");
    EXPECT_EQ(Refresh(j["refreshToken"]).status, 200);
    EXPECT_TRUE(service->VerifyIdToken(j["idToken"]));
    EXPECT_EQ(SignIn("change@example.com").Error(), "INVALID_PASSWORD");
    EXPECT_EQ(SignIn("change@example.com", "changed-pass").status, 200);
    EXPECT_EQ(Post("update", {{"idToken", j["idToken"]}, {"password", "short"}}).Error(),
              "WEAK_PASSWORD : Password should be at least 6 characters");
}

TEST_F(AuthAccountTest, UpdateCanRenameAndChangeTheAddress) {
    ASSERT_EQ(SignUp("other@example.com").status, 200);
    const json up = SignUp("old@example.com").Json();
    EXPECT_EQ(Post("update", {{"idToken", up["idToken"]}, {"email", "other@example.com"}}).Error(), "EMAIL_EXISTS");
    auto r = Post("update", {{"idToken", up["idToken"]}, {"email", "New@example.com"}, {"displayName", "Ana"}});
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.Json()["email"], "new@example.com");
    EXPECT_EQ(r.Json()["displayName"], "Ana");
    EXPECT_EQ(r.Json()["emailVerified"], false);
    EXPECT_EQ(SignIn("new@example.com").Json()["displayName"], "Ana");
    EXPECT_EQ(SignIn("old@example.com").Error(), "EMAIL_NOT_FOUND");
}

TEST_F(AuthAccountTest, DeletedAccountLosesTokensAndAddress) {
    const json up = SignUp("gone@example.com").Json();
    ASSERT_EQ(Post("delete", {{"idToken", up["idToken"]}}).status, 200);
    EXPECT_FALSE(service->VerifyIdToken(up["idToken"]));
    EXPECT_EQ(Refresh(up["refreshToken"]).Error(), "INVALID_REFRESH_TOKEN");
    EXPECT_EQ(Post("lookup", {{"idToken", up["idToken"]}}).Error(), "USER_NOT_FOUND");
    EXPECT_EQ(SignIn("gone@example.com").Error(), "EMAIL_NOT_FOUND");
    EXPECT_EQ(SignUp("gone@example.com").status, 200);
}

// Field by field as the hosted service answers: a text that is not set is left out, a display name
// shows in the password provider's entry, and an error carries code, message and errors only.
TEST_F(AuthAccountTest, RepliesLeaveOutUnsetTextsAndErrorsKeepTheirShape) {
    const json up = SignUp("plain@example.com").Json();
    const json user = Post("lookup", {{"idToken", up["idToken"]}}).Json()["users"][0];
    EXPECT_FALSE(user.contains("displayName"));
    EXPECT_FALSE(user["providerUserInfo"][0].contains("displayName"));
    const json unnamed = Post("update", {{"idToken", up["idToken"]}}).Json();
    EXPECT_FALSE(unnamed.contains("displayName"));
    EXPECT_FALSE(unnamed.contains("newEmail"));  // no address change, no new address

    const json renamed = Post("update", {{"idToken", up["idToken"]}, {"displayName", "Ana"}}).Json();
    EXPECT_EQ(renamed["displayName"], "Ana");
    EXPECT_EQ(renamed["providerUserInfo"][0]["providerId"], "password");
    EXPECT_EQ(renamed["providerUserInfo"][0]["displayName"], "Ana");
    EXPECT_EQ(Post("lookup", {{"idToken", up["idToken"]}}).Json()["users"][0]["providerUserInfo"][0]["displayName"], "Ana");

    const json error = SignIn("plain@example.com", "wrong-pass").Json()["error"];
    EXPECT_EQ(error, json({{"code", 400},
                           {"message", "INVALID_PASSWORD"},
                           {"errors", {{{"message", "INVALID_PASSWORD"}, {"domain", "global"}, {"reason", "invalid"}}}}}));
}

}  // namespace
}  // namespace citybus::test
