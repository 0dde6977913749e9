// ID tokens (signature, algorithm, claims, expiry) and refresh tokens (lifetime, revocation, the token endpoint).
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "server/cloud/auth/TokenSigner.h"
#include "tests/server/AuthFixture.h"

namespace citybus::test {
namespace {

// Checks both halves of a session: signed ID tokens and the refresh tokens that renew them. Each
// test starts with a signed-up account, whose reply supplies a real token pair. For ID tokens the
// fixture builds valid claims, lets a test change one detail and signs them with the server's own
// key, so a refusal points to that detail. Refresh tokens go through the token endpoint, which
// replaces a token on each use, while a password reset ends them all. The last test repeats the
// main calls under longer paths that begin with a host name.
class AuthTokenTest : public AuthFixture {
protected:
    void SetUp() override {
        // The base class has to prepare the service first, because the sign-up on the next line
        // already calls it.
        AuthFixture::SetUp();
        account = SignUp("tokens@example.com").Json();
        uid = account["localId"];
    }

    // Claims as the server would sign them, for tests that change one thing.
    json GoodClaims() const {
        // sub and user_id hold the same uid because the verifier refuses a token in which they
        // differ. The times are taken at each call, which gives the token one hour from now.
        return {{"iss", "citybus-cloud/citybus-test"}, {"aud", "citybus-test"}, {"auth_time", Now()},
                {"user_id", uid},                      {"sub", uid},            {"iat", Now()},
                {"exp", Now() + 3600},                 {"email", "tokens@example.com"},
                {"email_verified", false}};
    }

    // Signed with the server's own key, read from its data folder.
    std::string SignWithServerKey(const json& claims) const {
        // Reads the key file in the data folder, so the result carries a signature the running
        // service accepts, whatever the claims say.
        cloud::TokenSigner signer(settings.dataDir + "/signing-key.pem");
        return signer.Sign(claims);
    }

    // Ends with the second dot and an empty signature part. Callers can use it as it is or append
    // a signature of their own.
    static std::string Unsigned(const json& header, const json& claims) {
        return cloud::Base64UrlEncode(header.dump()) + "." + cloud::Base64UrlEncode(claims.dump()) + ".";
    }

    json account;
    std::string uid;
};

// The baseline for the refusals that follow: if these claims did not verify, a changed copy would
// be refused for the wrong reason.
TEST_F(AuthTokenTest, ATokenSignedWithTheServerKeyAndGoodClaimsVerifies) {
    auto claims = service->VerifyIdToken(SignWithServerKey(GoodClaims()));
    ASSERT_TRUE(claims);
    EXPECT_EQ(claims->uid, uid);
}

TEST_F(AuthTokenTest, ForgedOrMisdirectedTokensAreRefused) {
    const std::string good = account["idToken"];
    const auto dot2 = good.rfind('.');
    std::string flipped = good;
    // Changes the fifth character of the signature, and the A/B choice guarantees a different one.
    // The last character would be a poor pick, since in base64url it can hold unused bits and
    // still decode to the same bytes.
    flipped[dot2 + 5] = flipped[dot2 + 5] == 'A' ? 'B' : 'A';

    json tamperedClaims = GoodClaims();
    // Both fields change together, so the mismatch check cannot be what refuses the token and the
    // old signature has to.
    tamperedClaims["sub"] = tamperedClaims["user_id"] = "someone-else-entirely-000000";
    // Original header, new claims, original signature. substr(dot2) starts at the dot itself, so
    // no separator is added before it.
    const std::string payloadSwap = good.substr(0, good.find('.')) + "." +
                                    cloud::Base64UrlEncode(tamperedClaims.dump()) + good.substr(dot2);

    const std::string hsInput = cloud::Base64UrlEncode(json{{"alg", "HS256"}, {"typ", "JWT"}}.dump()) + "." +
                                cloud::Base64UrlEncode(GoodClaims().dump());
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLen = 0;
    // Makes a correct HMAC over header and claims with the key "guess", whose length is the 5
    // passed here. The token is well formed for HS256, and the service must still refuse it.
    HMAC(EVP_sha256(), "guess", 5, reinterpret_cast<const unsigned char*>(hsInput.data()), hsInput.size(), mac, &macLen);
    const std::string hs256 =
        hsInput + "." + cloud::Base64UrlEncode(std::string(reinterpret_cast<const char*>(mac), macLen));

    auto with = [&](const char* key, json value) {
        json c = GoodClaims();
        // A null value removes the claim, which is how the "no expiry" row gets a token without
        // exp. Any other value replaces the claim, and the result is signed again with the server
        // key.
        if (value.is_null()) c.erase(key);
        else c[key] = std::move(value);
        return SignWithServerKey(c);
    };

    struct Case {
        const char* what;
        std::string token;
    };
    const Case cases[] = {
        {"empty", ""},
        {"garbage", "not.a.jwt"},
        {"two parts", good.substr(0, dot2)},
        {"flipped signature", flipped},
        {"claims swapped under the old signature", payloadSwap},
        {"alg none", Unsigned({{"alg", "none"}, {"typ", "JWT"}}, GoodClaims())},
        {"alg none with the old signature", Unsigned({{"alg", "none"}}, GoodClaims()) + good.substr(dot2 + 1)},
        {"HS256", hs256},
        {"another server's key", [&] {
             // A signer on a separate key file in the test folder signs good claims, so just the
             // key is wrong.
             cloud::TokenSigner other((dir / "other-key.pem").string());
             return other.Sign(GoodClaims());
         }()},
        {"expired", with("exp", Now() - 1)},
        {"wrong audience", with("aud", "another-project")},
        {"audience as a list", with("aud", json::array({"citybus-test"}))},
        {"another issuer", with("iss", "citybus-cloud/another-project")},
        {"no expiry", with("exp", nullptr)},
        {"issued in the future", with("iat", Now() + 3600)},
        {"sub differs from user_id", with("user_id", "x")},
        {"unknown account", [&] {
             json c = GoodClaims();
             // Both fields again get the same value, so the token is consistent and fails because
             // no such account exists.
             c["sub"] = c["user_id"] = "NoSuchAccount000000000000000";
             return SignWithServerKey(c);
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each token is tried directly and through an endpoint, since both ways in must refuse it.
        EXPECT_FALSE(service->VerifyIdToken(c.token));
        EXPECT_EQ(Post("lookup", {{"idToken", c.token}}).status, 400);
    }
}

TEST_F(AuthTokenTest, EndpointsTellAnExpiredTokenFromAnInvalidOne) {
    json expired = GoodClaims();
    // Issued two hours ago and expired one hour ago, with a proper signature. A client can answer
    // TOKEN_EXPIRED with a refresh, so it must stay distinct from INVALID_ID_TOKEN.
    expired["iat"] = Now() - 7200;
    expired["exp"] = Now() - 3600;
    EXPECT_EQ(Post("lookup", {{"idToken", SignWithServerKey(expired)}}).Error(), "TOKEN_EXPIRED");
    EXPECT_EQ(Post("lookup", {{"idToken", "x.y.z"}}).Error(), "INVALID_ID_TOKEN");
    EXPECT_EQ(Post("lookup", json::object()).Error(), "INVALID_ID_TOKEN");
    EXPECT_EQ(Post("update", {{"idToken", SignWithServerKey(expired)}}).Error(), "TOKEN_EXPIRED");
    // A header whose alg is not text is a bad token, not a bad request body.
    const std::string oddHeader = Unsigned({{"alg", 256}, {"typ", "JWT"}}, GoodClaims()) + cloud::Base64UrlEncode(std::string(64, 'x'));
    EXPECT_EQ(Post("lookup", {{"idToken", oddHeader}}).Error(), "INVALID_ID_TOKEN");
}

TEST_F(AuthTokenTest, TheSigningKeyIsPrivateAndSurvivesARestart) {
    // The word struct is needed because a function named stat exists as well.
    struct stat st {};
    ASSERT_EQ(::stat((settings.dataDir + "/signing-key.pem").c_str(), &st), 0);
    // The mask drops the file type bits. What remains must be 0600: read and write for the owner
    // and nothing for anybody else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A token issued before the restart must still verify, so the key has to be loaded from its
    // file and not made anew.
    Open();
    EXPECT_TRUE(service->VerifyIdToken(account["idToken"]));
}

TEST_F(AuthTokenTest, RefreshKeepsTheRefreshTokenAndTheSession) {
    auto r = Refresh(account["refreshToken"]);
    ASSERT_EQ(r.status, 200) << r.body;
    const json j = r.Json();
    EXPECT_EQ(j["token_type"], "Bearer");
    EXPECT_EQ(j["expires_in"], "3600");
    EXPECT_EQ(j["user_id"], uid);
    EXPECT_EQ(j["project_id"], "citybus-test");
    EXPECT_EQ(j["access_token"], j["id_token"]);
    EXPECT_EQ(j["refresh_token"], account["refreshToken"]);
    auto claims = service->VerifyIdToken(j["id_token"]);
    ASSERT_TRUE(claims);
    EXPECT_EQ(claims->uid, uid);
    EXPECT_EQ(claims->token["firebase"]["sign_in_provider"], "password");
    // Used again, also after a restart: it lives until the sessions are revoked.
    EXPECT_EQ(Refresh(account["refreshToken"]).status, 200);
    Open();
    EXPECT_EQ(Refresh(account["refreshToken"]).status, 200);
}

// The server refreshed but the client never heard: it still holds the token it sent, and that
// one works until a revocation ends it together with every ID token handed out for it.
TEST_F(AuthTokenTest, ARefreshWhoseReplyIsLostLeavesTheTokenUsableUntilRevoked) {
    struct Revocation {
        const char* name;
        std::function<void(const json& signedUp)> run;
    };
    const Revocation revocations[] = {
        {"password change",
         [&](const json& up) {
             ASSERT_EQ(Post("update", {{"idToken", up["idToken"]}, {"password", "changed-pass"}}).status, 200);
         }},
        {"e-mail change",
         [&](const json& up) {
             ASSERT_EQ(Post("update", {{"idToken", up["idToken"]}, {"email", "elsewhere-" + up["email"].get<std::string>()}})
                           .status,
                       200);
         }},
        {"password reset",
         [&](const json& up) {
             const std::string email = up["email"];
             ASSERT_EQ(Post("sendOobCode", {{"requestType", "PASSWORD_RESET"}, {"email", email}}).status, 200);
             ASSERT_EQ(Post("resetPassword", {{"oobCode", LastCode(email, "PASSWORD_RESET")}, {"newPassword", "reset-pass"}})
                           .status,
                       200);
         }},
        {"deletion", [&](const json& up) { ASSERT_EQ(Post("delete", {{"idToken", up["idToken"]}}).status, 200); }},
    };
    int n = 0;
    for (const auto& revocation : revocations) {
        SCOPED_TRACE(revocation.name);
        const json up = SignUp("lost" + std::to_string(n++) + "@example.com").Json();
        const std::string refreshToken = up["refreshToken"];
        ASSERT_EQ(Refresh(refreshToken).status, 200);  // its reply is dropped
        auto retried = Refresh(refreshToken);
        ASSERT_EQ(retried.status, 200) << retried.body;
        const std::string idToken = retried.Json()["id_token"];
        ASSERT_TRUE(service->VerifyIdToken(idToken));

        revocation.run(up);
        EXPECT_EQ(Refresh(refreshToken).Error(), "INVALID_REFRESH_TOKEN");
        EXPECT_FALSE(service->VerifyIdToken(idToken));
    }
}

TEST_F(AuthTokenTest, ARefreshTokenUsedFromManyThreadsAtOnceServesThemAll) {
    const std::string token = account["refreshToken"];
    std::atomic<int> granted{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            auto r = Refresh(token);
            if (r.status == 200 && r.Json()["refresh_token"] == token && service->VerifyIdToken(r.Json()["id_token"]))
                ++granted;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(granted, 8);
}

TEST_F(AuthTokenTest, RefreshAcceptsAJsonBodyAsTheGameSendsIt) {
    const json body = {{"grant_type", "refresh_token"}, {"refresh_token", account["refreshToken"]}};
    // The same path takes a form body in other tests, so the service has to read either format.
    auto r = Call("/v1/token", body.dump());
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.Json()["user_id"], uid);
}

TEST_F(AuthTokenTest, RefreshRefusals) {
    const std::string form = "application/x-www-form-urlencoded";
    struct Case {
        std::string body;
        std::string contentType;
        const char* message;
    };
    // The grant type is checked before the token, and a refresh_token field without a value counts
    // as missing. Form and JSON bodies give the same messages, except that unreadable JSON gets a
    // message of its own.
    const Case cases[] = {
        {"grant_type=password&refresh_token=x", form, "INVALID_GRANT_TYPE"},
        {"refresh_token=x", form, "MISSING_GRANT_TYPE"},
        {"grant_type=refresh_token", form, "MISSING_REFRESH_TOKEN"},
        {"grant_type=refresh_token&refresh_token=", form, "MISSING_REFRESH_TOKEN"},
        {"grant_type=refresh_token&refresh_token=made-up", form, "INVALID_REFRESH_TOKEN"},
        {R"({"grant_type":"refresh_token","refresh_token":"made-up"})", "application/json", "INVALID_REFRESH_TOKEN"},
        {R"({"grant_type":"refresh_token"})", "application/json", "MISSING_REFRESH_TOKEN"},
        {"{broken", "application/json", "Invalid JSON payload received."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto r = Call("/v1/token", c.body, kKey, c.contentType);
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.Error(), c.message);
    }
}

TEST_F(AuthTokenTest, RefreshTokensAreStoredOnlyAsDigests) {
    const std::string token = account["refreshToken"];
    std::string all;
    // Looks through every file in the data folder and not just the database, so a copy of the
    // token in a log or side file would be found too.
    for (const auto& f : std::filesystem::directory_iterator(settings.dataDir)) {
        std::ifstream in(f.path(), std::ios::binary);
        // The empty braces stand for the end-of-stream iterator, so the whole file is appended
        // byte for byte.
        all.append(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(all.find(token), std::string::npos);
    // The token still works, so its absence from the files cannot be explained by its having been
    // dropped.
    EXPECT_EQ(Refresh(token).status, 200);
}

TEST_F(AuthTokenTest, APasswordResetRevokesEveryRefreshTokenAndOlderIdTokens) {
    // A second sign-in gives the account two refresh tokens, and the reset has to end both.
    const json second = SignIn("tokens@example.com").Json();
    ASSERT_EQ(Post("sendOobCode", {{"requestType", "PASSWORD_RESET"}, {"email", "tokens@example.com"}}).status, 200);
    // The account is new, so a token dated ten seconds back would predate valid_since and be
    // refused at once. Moving the limit back 100 seconds makes that token good until the reset.
    Sql("UPDATE accounts SET valid_since = valid_since - 100");
    json old = GoodClaims();
    old["iat"] = Now() - 10;
    const std::string olderToken = SignWithServerKey(old);
    // Without this check the refusal after the reset would prove nothing, as the token might have
    // been refused all along.
    ASSERT_TRUE(service->VerifyIdToken(olderToken));

    ASSERT_EQ(Post("resetPassword", {{"oobCode", LastCode("tokens@example.com", "PASSWORD_RESET")},
                                     {"newPassword", "brand-new-pass"}}).status, 200);
    EXPECT_EQ(Refresh(account["refreshToken"]).Error(), "INVALID_REFRESH_TOKEN");
    EXPECT_EQ(Refresh(second["refreshToken"]).Error(), "INVALID_REFRESH_TOKEN");
    EXPECT_FALSE(service->VerifyIdToken(olderToken));
    // The token's own exp is still almost an hour away. A token made void by the reset is reported
    // as expired, which tells the client to sign in again.
    EXPECT_EQ(Post("lookup", {{"idToken", olderToken}}).Error(), "TOKEN_EXPIRED");
    const json fresh = SignIn("tokens@example.com", "brand-new-pass").Json();
    // Tokens from after the reset must pass, so the new limit may not shut out a sign-in made
    // right after it.
    EXPECT_TRUE(service->VerifyIdToken(fresh["idToken"]));
    EXPECT_EQ(Refresh(fresh["refreshToken"]).status, 200);
}

TEST_F(AuthTokenTest, ShorterConfiguredLifetimeShowsInTokensAndReplies) {
    settings.idTokenSeconds = 600;
    // The changed setting takes effect when the service is opened again; the account is still
    // there because the data folder stays the same.
    Open();
    const json in = SignIn("tokens@example.com").Json();
    EXPECT_EQ(in["expiresIn"], "600");
    auto claims = service->VerifyIdToken(in["idToken"]);
    ASSERT_TRUE(claims);
    // Compares the two claims with each other and not with the clock, so the time the test takes
    // cannot disturb the result.
    EXPECT_EQ(claims->token["exp"].get<long long>() - claims->token["iat"].get<long long>(), 600);
    EXPECT_EQ(Refresh(in["refreshToken"]).Json()["expires_in"], "600");
}

}  // namespace
}  // namespace citybus::test

namespace citybus::test {
namespace {

// Client libraries made for the hosted service reach its emulators under the hosts' names.
TEST_F(AuthTokenTest, TheEmulatorPathsAnswerLikeTheShortOnes) {
    // The host name is the first part of the path here, and what follows it is an ordinary
    // endpoint path.
    const auto signIn = Call("/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword",
                             json{{"email", "tokens@example.com"}, {"password", "secret-pass"}, {"returnSecureToken", true}}.dump());
    ASSERT_EQ(signIn.status, 200) << signIn.body;
    const json in = signIn.Json();
    for (const char* field : {"kind", "localId", "email", "displayName", "idToken", "registered", "refreshToken", "expiresIn"})
        EXPECT_TRUE(in.contains(field)) << field;
    // The account was created through the short path, so both kinds of path work on the same
    // accounts.
    EXPECT_EQ(in["localId"], uid);

    const auto lookup = Call("/identitytoolkit.googleapis.com/v1/accounts:lookup", json{{"idToken", in["idToken"]}}.dump());
    EXPECT_EQ(lookup.Json()["users"][0]["localId"], uid);

    // Continues with the refresh token from the sign-in above, this time as a form body, which
    // needs its content type stated.
    const auto refreshed = Call("/securetoken.googleapis.com/v1/token",
                                "grant_type=refresh_token&refresh_token=" + in["refreshToken"].get<std::string>(), kKey,
                                "application/x-www-form-urlencoded");
    ASSERT_EQ(refreshed.status, 200) << refreshed.body;
    for (const char* field : {"access_token", "expires_in", "token_type", "refresh_token", "id_token", "user_id", "project_id"})
        EXPECT_TRUE(refreshed.Json().contains(field)) << field;

    // The API key is checked on the long paths as well.
    EXPECT_EQ(Call("/identitytoolkit.googleapis.com/v1/accounts:signUp", "{}", "wrong-key").Error(),
              "API key not valid. Please pass a valid API key.");
    // Just the known host names are accepted in front: another one gives 404 even though the rest
    // of the path exists.
    EXPECT_EQ(Call("/otherhost.example.com/v1/token", "grant_type=refresh_token").status, 404);
}

}  // namespace
}  // namespace citybus::test
