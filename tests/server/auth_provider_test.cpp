// Sign-in with a Google, Facebook or Apple identity from the local provider stand-in.
#include "tests/server/AuthFixture.h"

namespace citybus::test {
namespace {

using AuthProviderTest = AuthFixture;

TEST_F(AuthProviderTest, FirstSignInCreatesTheAccountAndTheNextFindsIt) {
    const std::string token = ProviderToken("google.com", "g-123", "Player@Gmail.com", "Ana Lima");
    auto first = Idp("id_token=" + token + "&providerId=google.com");
    ASSERT_EQ(first.status, 200) << first.body;
    const json f = first.Json();
    EXPECT_EQ(f["kind"], "identitytoolkit#VerifyAssertionResponse");
    EXPECT_EQ(f["isNewUser"], true);
    EXPECT_EQ(f["providerId"], "google.com");
    EXPECT_EQ(f["federatedId"], "https://google.com/g-123");
    EXPECT_EQ(f["email"], "player@gmail.com");
    EXPECT_EQ(f["emailVerified"], true);
    EXPECT_EQ(f["fullName"], "Ana Lima");
    EXPECT_EQ(f["displayName"], "Ana Lima");
    EXPECT_EQ(f["firstName"], "Ana");
    EXPECT_EQ(f["lastName"], "Lima");
    EXPECT_EQ(f["oauthIdToken"], token);
    EXPECT_EQ(f["expiresIn"], "3600");
    EXPECT_EQ(json::parse(f["rawUserInfo"].get<std::string>())["sub"], "g-123");
    EXPECT_FALSE(f.contains("needConfirmation"));
    const std::string uid = f["localId"];

    auto claims = service->VerifyIdToken(f["idToken"]);
    ASSERT_TRUE(claims);
    EXPECT_EQ(claims->uid, uid);
    EXPECT_EQ(claims->token["firebase"]["sign_in_provider"], "google.com");
    EXPECT_EQ(claims->token["firebase"]["identities"]["google.com"][0], "https://google.com/g-123");
    EXPECT_EQ(claims->token["email_verified"], true);
    EXPECT_EQ(Refresh(f["refreshToken"]).status, 200);

    Open();
    auto second = Idp("id_token=" + ProviderToken("google.com", "g-123", "player@gmail.com", "Ana Lima") +
                      "&providerId=google.com");
    ASSERT_EQ(second.status, 200) << second.body;
    EXPECT_EQ(second.Json()["localId"], uid);
    EXPECT_FALSE(second.Json().contains("isNewUser"));
}

TEST_F(AuthProviderTest, EachProviderHasItsOwnAccountsAndTokenField) {
    auto facebook = Idp("access_token=" + ProviderToken("facebook.com", "same-id", "") + "&providerId=facebook.com");
    ASSERT_EQ(facebook.status, 200) << facebook.body;
    EXPECT_TRUE(facebook.Json().contains("oauthAccessToken"));
    EXPECT_EQ(facebook.Json()["providerId"], "facebook.com");
    auto apple = Idp("id_token=" + ProviderToken("apple.com", "same-id", "") + "&providerId=apple.com");
    ASSERT_EQ(apple.status, 200) << apple.body;
    EXPECT_EQ(apple.Json()["isNewUser"], true);
    EXPECT_NE(apple.Json()["localId"], facebook.Json()["localId"]);
}

TEST_F(AuthProviderTest, BadIdentityTokensAreInvalidIdpResponses) {
    const long long now = Now();
    const auto mint = [&](const std::string& secret, const std::string& aud, long long iat, long long exp) {
        return cloud::MintProviderToken(secret, aud, "sub-1", "x@example.com", "X", iat, exp);
    };
    const std::string good = mint(kProviderSecret, "google.com", now, now + 600);
    const std::string claims = good.substr(good.find('.') + 1, good.rfind('.') - good.find('.') - 1);
    struct Case {
        const char* what;
        std::string postBody;
    };
    const Case cases[] = {
        {"wrong secret", "id_token=" + mint("guessed", "google.com", now, now + 600) + "&providerId=google.com"},
        {"token for another provider", "id_token=" + mint(kProviderSecret, "apple.com", now, now + 600) + "&providerId=google.com"},
        {"expired", "id_token=" + mint(kProviderSecret, "google.com", now - 700, now - 100) + "&providerId=google.com"},
        {"alg none", "id_token=" + cloud::Base64UrlEncode(R"({"alg":"none"})") + "." + claims + ".&providerId=google.com"},
        {"garbage", "id_token=abc&providerId=google.com"},
        {"no token", "providerId=google.com"},
        {"empty post body", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = Idp(c.postBody);
        EXPECT_EQ(r.status, 400);
        const std::string expected = c.postBody.empty() ? "MISSING_PROVIDER_ID" : "INVALID_IDP_RESPONSE";
        EXPECT_EQ(r.Error(), expected);
    }
    EXPECT_EQ(Idp("id_token=" + good + "&providerId=github.com").Error(),
              "INVALID_PROVIDER_ID : Provider Id is not supported.");
    EXPECT_EQ(Idp("id_token=" + good + "&providerId=google.com").status, 200);
}

TEST_F(AuthProviderTest, WithoutAProviderSecretNoIdentityIsAccepted) {
    settings.providerSecret = "";
    Open();
    const std::string unsignedSecret =
        cloud::MintProviderToken("", "google.com", "sub-1", "x@example.com", "X", Now(), Now() + 600);
    EXPECT_EQ(Idp("id_token=" + unsignedSecret + "&providerId=google.com").Error(), "INVALID_IDP_RESPONSE");
}

TEST_F(AuthProviderTest, AnAddressThatAlreadyHasAnAccountNeedsConfirmation) {
    const json owner = SignUp("shared@example.com").Json();
    auto r = Idp("access_token=" + ProviderToken("facebook.com", "fb-9", "shared@example.com") + "&providerId=facebook.com");
    ASSERT_EQ(r.status, 200) << r.body;
    const json j = r.Json();
    EXPECT_EQ(j["needConfirmation"], true);
    EXPECT_EQ(j["email"], "shared@example.com");
    EXPECT_FALSE(j.contains("idToken"));
    EXPECT_FALSE(j.contains("refreshToken"));
    EXPECT_FALSE(j.contains("localId"));
    // The existing account is untouched and still signs in with its password.
    auto in = SignIn("shared@example.com");
    ASSERT_EQ(in.status, 200);
    EXPECT_EQ(in.Json()["localId"], owner["localId"]);
}

TEST_F(AuthProviderTest, MintedTokensCarryTheDocumentedClaims) {
    const std::string token = cloud::MintProviderToken("s", "apple.com", "a-1", "e@example.com", "N", 100, 200);
    const auto dot = token.find('.');
    const json header = json::parse(*cloud::Base64UrlDecode(token.substr(0, dot)));
    const json claims = json::parse(*cloud::Base64UrlDecode(token.substr(dot + 1, token.rfind('.') - dot - 1)));
    EXPECT_EQ(header["alg"], "HS256");
    EXPECT_EQ(claims, (json{{"iss", "citybus-provider"}, {"aud", "apple.com"}, {"sub", "a-1"}, {"email", "e@example.com"},
                            {"email_verified", true}, {"name", "N"}, {"iat", 100}, {"exp", 200}}));
    EXPECT_TRUE(cloud::VerifyProviderToken("s", "apple.com", token, 150));
    EXPECT_FALSE(cloud::VerifyProviderToken("s", "apple.com", token, 200));
    EXPECT_FALSE(cloud::VerifyProviderToken("t", "apple.com", token, 150));
}

// The account's address is as verified as the provider says it is, no more.
TEST_F(AuthProviderTest, EmailVerifiedFollowsTheProvidersClaim) {
    const auto signedWith = [&](const json& verified) {
        json claims = {{"iss", "citybus-provider"}, {"aud", "facebook.com"}, {"sub", "fb-" + verified.dump()},
                       {"email", "fb" + std::to_string(verified.dump().size()) + verified.type_name() + "@example.com"},
                       {"name", "F B"}, {"iat", Now()}, {"exp", Now() + 600}};
        if (!verified.is_null()) claims["email_verified"] = verified;
        const std::string input = cloud::Base64UrlEncode(json{{"alg", "HS256"}, {"typ", "JWT"}}.dump()) + "." +
                                  cloud::Base64UrlEncode(claims.dump());
        return input + "." + cloud::Base64UrlEncode(cloud::ProviderTokenMac(kProviderSecret, input));
    };
    struct Case {
        const char* what;
        json claim;
        bool verified;
    };
    const Case cases[] = {
        {"true", true, true},
        {"false", false, false},
        {"as text", "true", true},
        {"missing", nullptr, false},
        {"a number", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = Idp("access_token=" + signedWith(c.claim) + "&providerId=facebook.com");
        ASSERT_EQ(r.status, 200) << r.body;
        const json j = r.Json();
        EXPECT_EQ(j["emailVerified"], c.verified);
        auto claims = service->VerifyIdToken(j["idToken"]);
        ASSERT_TRUE(claims);
        EXPECT_EQ(claims->token["email_verified"], c.verified);
        EXPECT_EQ(Post("lookup", {{"idToken", j["idToken"]}}).Json()["users"][0]["emailVerified"], c.verified);
    }
    const std::string unverified = cloud::MintProviderToken(kProviderSecret, "google.com", "g-9", "g9@example.com", "G",
                                                            Now(), Now() + 600, /*emailVerified=*/false);
    EXPECT_EQ(Idp("id_token=" + unverified + "&providerId=google.com").Json()["emailVerified"], false);
}

// A one-word name has no last name to send, and there is no photo to point at.
TEST_F(AuthProviderTest, ASignInLeavesOutTheNamesAndPhotoItDoesNotHave) {
    const json r = Idp("id_token=" + ProviderToken("apple.com", "a-1", "mono@example.com", "Mono") + "&providerId=apple.com")
                       .Json();
    EXPECT_EQ(r["fullName"], "Mono");
    EXPECT_EQ(r["firstName"], "Mono");
    EXPECT_FALSE(r.contains("lastName"));
    EXPECT_FALSE(r.contains("photoUrl"));
    const json info = Post("lookup", {{"idToken", r["idToken"]}}).Json()["users"][0]["providerUserInfo"][0];
    EXPECT_EQ(info["providerId"], "apple.com");
    EXPECT_EQ(info["displayName"], "Mono");
}

}  // namespace
}  // namespace citybus::test
