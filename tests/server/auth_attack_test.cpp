// The identity service against a hostile caller: parallel guessing, forged mail links, sessions
// that must die at once, and bodies built to exhaust memory.

#include <sodium.h>

#include <atomic>
#include <thread>
#include <vector>

#include "server/cloud/FailureThrottle.h"
#include "tests/server/AuthFixture.h"

namespace citybus::test {
namespace {

using AuthAttackTest = AuthFixture;

// Only the start of the message. The tests compare it with rfind(kLocked, 0), which matches at
// position 0 alone, so the explanation after it may vary.
constexpr const char* kLocked = "TOO_MANY_ATTEMPTS_TRY_LATER";

// Sends 64 wrong guesses at once against a limit of ten. If the count were raised only after the
// slow hash check, many threads could pass while it was still low; the exact split of 10 and 54
// rules that out.
TEST_F(AuthAttackTest, ParallelWrongPasswordsStopAtTheLock) {
    ASSERT_EQ(SignUp("target@example.com").status, 200);
    // Written by all the threads, hence atomic; the totals are compared only after every thread
    // has been joined.
    std::atomic<int> evaluated{0}, locked{0}, other{0};
    std::vector<std::thread> guessers;
    for (int i = 0; i < 64; ++i) {
        guessers.emplace_back([&, i] {
            const std::string error = SignIn("target@example.com", "guess-" + std::to_string(i)).Error();
            if (error == "INVALID_PASSWORD") ++evaluated;
            else if (error.rfind(kLocked, 0) == 0) ++locked;
            else ++other;
        });
    }
    for (auto& t : guessers) t.join();
    EXPECT_EQ(evaluated, 10) << "each guess is counted before its hash is checked";
    EXPECT_EQ(locked, 54);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(SignIn("target@example.com").Error().rfind(kLocked, 0), 0u);
}

// Mixes two right passwords into 62 wrong ones. The order is up to the scheduler, so the test
// checks a bound that holds for any order instead of exact totals.
TEST_F(AuthAttackTest, RightAndWrongPasswordsInParallelNeverOutrunTheCount) {
    ASSERT_EQ(SignUp("mixed@example.com").status, 200);
    constexpr int kThreshold = 10;
    std::atomic<int> right{0}, wrong{0}, locked{0}, other{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 64; ++i) {
        clients.emplace_back([&, i] {
            cloud::Request req;
            req.method = "POST";
            req.path = "/v1/accounts:signInWithPassword";
            req.query.emplace("key", kKey);
            // Two of the 64 callers know the password, so right ends up between 0 and 2; a lock
            // may refuse them as well.
            const bool knows = i == 20 || i == 40;
            req.body = json{{"email", "mixed@example.com"}, {"password", knows ? "secret-pass" : "guess-" + std::to_string(i)}}
                           .dump();
            req.remoteAddr = "10.0.0." + std::to_string(i);  // each its own, so slowing per address stays out of it
            const auto r = Send(std::move(req));
            if (r.status == 200) ++right;
            else if (r.Error() == "INVALID_PASSWORD") ++wrong;
            else if (r.Error().rfind(kLocked, 0) == 0) ++locked;
            else ++other;
        });
    }
    for (auto& t : clients) t.join();
    EXPECT_EQ(other, 0);
    // Each success clears the count and so opens a new stretch of at most ten checks. With one
    // success there are two stretches, which allows 20 checks in all.
    EXPECT_LE(right + wrong, kThreshold * (right + 1)) << "at most " << kThreshold << " checked between sign-ins";

    // Nothing was left in flight: the stored count alone decides how many guesses remain.
    const long long stored = SqlNumber("SELECT failed_logins FROM accounts");
    ASSERT_GE(stored, 0);
    // Must hold even if the run ended in a lock, so locking may not leave the stored count at ten.
    ASSERT_LT(stored, kThreshold);
    // Lifts a lock that may be in force but leaves failed_logins as it is, since the loop below
    // measures what remains of it.
    Sql("UPDATE accounts SET locked_until = 0");
    // With 3 failures stored, seven more guesses are evaluated and the eighth is refused. The loop
    // gives up once evaluated reaches 11, so a lock that never came would fail the test instead of
    // hanging it.
    int evaluated = 0;
    while (evaluated <= kThreshold && SignIn("mixed@example.com", "again").Error() == "INVALID_PASSWORD") ++evaluated;
    EXPECT_EQ(evaluated, kThreshold - stored);
}

TEST_F(AuthAttackTest, GuessesFromOneAddressAreSlowedNotOthers) {
    // Sends one sign-in from a chosen address and returns its error text, which is empty on
    // success.
    const auto from = [&](const std::string& address, const std::string& email, const std::string& password) {
        cloud::Request req;
        req.method = "POST";
        req.path = "/v1/accounts:signInWithPassword";
        req.query.emplace("key", kKey);
        req.body = json{{"email", email}, {"password", password}}.dump();
        req.remoteAddr = address;
        return Send(std::move(req)).Error();
    };
    ASSERT_EQ(SignUp("known@example.com").status, 200);
    int refused = 0;
    // Every guess names a different unknown account, so no account's own lock can be the cause of
    // a refusal.
    for (int i = 0; i < 30; ++i) {
        const std::string error = from("192.0.2.9", "nobody" + std::to_string(i) + "@example.com", "secret-pass");
        if (error.rfind(kLocked, 0) == 0) ++refused;
        else EXPECT_EQ(error, "EMAIL_NOT_FOUND");
    }
    // A lower bound only, because how much the allowance refills during the loop depends on how
    // fast the loop runs.
    EXPECT_GE(refused, 5);
    EXPECT_EQ(from("192.0.2.9", "known@example.com", "secret-pass").rfind(kLocked, 0), 0u)
        << "not even a right guess is evaluated while the address is slowed";
    EXPECT_EQ(from("198.51.100.1", "known@example.com", "secret-pass"), "") << "another address signs in";
}

// The throttle reads the time through the lambda, which captures now by reference, so the test
// moves the clock by changing now and never sleeps.
TEST(FailureThrottleTest, RefillsAtItsRateUpToTheBurst) {
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    cloud::FailureThrottle throttle(3, 2, [&] { return now; });
    struct Step {
        double advanceSeconds;
        int failures;
        bool allowedAfter;
    };
    // Burst 3, refill 2 a second, and one whole unit is needed to be allowed. Two failures leave
    // 1, a third 0. After 0.4 s there is 0.8, still too little; 0.2 s more gives 1.2. One failure
    // leaves 0.2, and ten seconds refill to 3, not 20.2, so three failures in the last row empty
    // it again.
    const Step steps[] = {
        {0, 2, true}, {0, 1, false},   // the burst is spent
        {0.4, 0, false}, {0.2, 0, true},  // half a second gives one back
        {0, 1, false}, {10, 0, true},  // and long quiet fills it again, to the burst only
        {0, 3, false},
    };
    for (const auto& step : steps) {
        now += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(step.advanceSeconds));
        for (int i = 0; i < step.failures; ++i) throttle.Failed("a");
        EXPECT_EQ(throttle.Allowed("a"), step.allowedAfter) << step.advanceSeconds << "/" << step.failures;
        // "b" never fails, so it must stay allowed whatever "a" has used up.
        EXPECT_TRUE(throttle.Allowed("b"));
    }
}

// The request names a foreign host in its header, and the link in the mail must still start with
// the service's own base address.
TEST_F(AuthAttackTest, MailLinksNeverTakeTheirHostFromTheRequest) {
    ASSERT_EQ(SignUp("victim@example.com").status, 200);
    cloud::Request req;
    req.method = "POST";
    req.path = "/v1/accounts:sendOobCode";
    req.query.emplace("key", kKey);
    req.headers["host"] = "attacker.example";
    req.body = json{{"requestType", "PASSWORD_RESET"}, {"email", "victim@example.com"}}.dump();
    // Passes a copy, since the same request is sent again after the restart.
    ASSERT_EQ(Send(req).status, 200);
    // The compared prefix runs on through the path to the '?', so a longer host name that merely
    // begins the same way would not match.
    EXPECT_EQ(Outbox().back()["oobLink"].get<std::string>().rfind("http://127.0.0.1:9000/auth/action?", 0), 0u);

    settings.publicBaseUrl = "https://play.example.org";
    // Builds a new service so that the changed base address takes effect; the mail looked at next
    // is the newest in the outbox.
    Open();
    ASSERT_EQ(Send(req).status, 200);
    EXPECT_EQ(Outbox().back()["oobLink"].get<std::string>().rfind("https://play.example.org/auth/action?", 0), 0u);
}

// Runs the same check for a new password and for a new address, each on an account of its own,
// named after the change.
TEST_F(AuthAttackTest, CredentialChangesEndEarlierSessionsAtOnce) {
    struct Change {
        const char* name;
        json fields;
    };
    const Change changes[] = {
        {"password", {{"password", "another-pass"}}},
        {"email", {{"email", "moved@example.com"}}},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        const std::string email = std::string(change.name) + "@example.com";
        const json up = SignUp(email).Json();
        const std::string old = up["idToken"];
        // If a verified token is kept in a cache, the change has to drop it from there too, or the
        // check after the update would still succeed.
        ASSERT_TRUE(service->VerifyIdToken(old));  // checked once, so it is remembered
        json body = change.fields;
        body["idToken"] = old;
        body["returnSecureToken"] = true;
        // Times in whole seconds cannot tell the old token from the new one here, yet the old one
        // must fail and the new one pass.
        auto r = Post("update", body);  // well within the second the old token was issued in
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_FALSE(service->VerifyIdToken(old));
        // The account still exists, so the answer is an expired token, unlike USER_NOT_FOUND after
        // a deletion.
        EXPECT_EQ(Post("lookup", {{"idToken", old}}).Error(), "TOKEN_EXPIRED");
        EXPECT_EQ(Refresh(up["refreshToken"]).Error(), "INVALID_REFRESH_TOKEN");
        EXPECT_TRUE(service->VerifyIdToken(r.Json()["idToken"])) << "the session the change handed back lives";
    }
}

// The limit on display names is 256 characters: 257 are refused at sign-up and at update, 256 are
// accepted.
TEST_F(AuthAttackTest, OversizedFieldsAndBodiesAreRefused) {
    const std::string longName(257, 'n');
    EXPECT_EQ(Post("signUp", {{"email", "named@example.com"}, {"password", "secret-pass"}, {"displayName", longName}})
                  .Error()
                  .rfind("INVALID_DISPLAY_NAME", 0),
              0u);
    // Works with the same address only if the refused sign-up above created no account.
    const json up = Post("signUp", {{"email", "named@example.com"}, {"password", "secret-pass"},
                                    {"displayName", std::string(256, 'n')}})
                        .Json();
    EXPECT_EQ(Post("update", {{"idToken", up["idToken"]}, {"displayName", longName}}).Error().rfind("INVALID_DISPLAY_NAME", 0),
              0u);

    // Three bodies for three limits: 16384 nested arrays that never close, a well-formed object
    // with a string of 71680 characters, and a small well-formed one that nests nine objects deep.
    for (const std::string& body : {std::string(16 * 1024, '['), "{\"email\":\"" + std::string(70 * 1024, 'x') + "\"}",
                                    std::string(R"({"email":{"a":{"b":{"c":{"d":{"e":{"f":{"g":{"h":1}}}}}}}}})")}) {
        auto r = Call("/v1/accounts:signUp", body);
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.Error().rfind("Invalid JSON payload received.", 0), 0u) << r.Error();
    }
}

TEST_F(AuthAttackTest, PasswordHashesStoredByEarlierBuildsStillVerify) {
    ASSERT_EQ(SignUp("older@example.com").status, 200);
    // Earlier builds hashed with libsodium; both libraries write the standard argon2id string.
    char hash[crypto_pwhash_STRBYTES];
    // The memory argument is in bytes, so 19456 KiB is multiplied by 1024; the 10 is the length of
    // the password and the 2 the number of passes.
    ASSERT_EQ(crypto_pwhash_str_alg(hash, "older-pass", 10, 2, 19456u * 1024u, crypto_pwhash_ALG_ARGON2ID13), 0);
    Sql(std::string("UPDATE accounts SET password_hash = '") + hash + "'");
    EXPECT_EQ(SignIn("older@example.com", "older-pass").status, 200);
    // The password from sign-up must fail now, which shows that the replaced hash is the one being
    // checked.
    EXPECT_EQ(SignIn("older@example.com").Error(), "INVALID_PASSWORD");
}

TEST_F(AuthAttackTest, HashesFollowTheSettingAndOldOnesStillVerify) {
    ASSERT_EQ(SignUp("before@example.com").status, 200);
    // Both settings are raised before Open, so the first account is hashed with the old cost and
    // the second with the new one.
    settings.passwordHashMemoryKiB = 24 * 1024;
    settings.passwordHashPasses = 3;
    Open();
    ASSERT_EQ(SignUp("after@example.com").status, 200);
    EXPECT_EQ(SignIn("before@example.com").status, 200) << "a stored hash is checked with its own parameters";
    EXPECT_EQ(SignIn("after@example.com").status, 200);

    sqlite3* db = nullptr;
    // Opens its own connection to the database file while the service is still running, and only
    // reads from it.
    ASSERT_EQ(sqlite3_open((std::filesystem::path(settings.dataDir) / "auth.sqlite").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "SELECT email, password_hash FROM accounts ORDER BY email", -1, &q, nullptr);
    std::vector<std::string> hashes;
    while (sqlite3_step(q) == SQLITE_ROW) hashes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 1)));
    sqlite3_finalize(q);
    sqlite3_close(db);
    ASSERT_EQ(hashes.size(), 2u);
    // 24 * 1024 gives the 24576 in m=. The query sorts by address, which puts after@ before
    // before@.
    EXPECT_NE(hashes[0].find("$argon2id$v=19$m=24576,t=3,p=1$"), std::string::npos) << hashes[0];  // after@
    // Still at the old cost although this account has signed in since, so a successful sign-in
    // does not rewrite the hash.
    EXPECT_NE(hashes[1].find("$argon2id$v=19$m=19456,t=2,p=1$"), std::string::npos) << hashes[1];  // before@
}

}  // namespace
}  // namespace citybus::test
