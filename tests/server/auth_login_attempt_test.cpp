// Password attempts in the account store: held in memory while their password is checked, counted
// with the stored failures, and written only when they end.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/cloud/auth/AccountStore.h"
#include "tests/support/EngineTest.h"

namespace citybus::test {
namespace {

using cloud::AccountStore;
using Attempt = AccountStore::Attempt;
using Held = std::vector<AccountStore::LoginAttempt>;

constexpr int kThreshold = 3;
constexpr long long kNow = 1000;
constexpr long long kLockSeconds = 900;
constexpr long long kAfterTheLock = kNow + kLockSeconds + 1;

class LoginAttemptTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = MakeTempDir("login-attempt");
        Reopen();
    }
    void TearDown() override {
        store.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void Reopen() {
        store.reset();
        store = std::make_unique<AccountStore>((dir / "auth.sqlite").string());
    }

    void NewAccount(const std::string& id) {
        uid = id;
        cloud::Account a;
        a.uid = id;
        a.email = id + "@example.com";
        a.passwordHash = "$argon2id$stand-in";
        ASSERT_EQ(store->Insert(a), AccountStore::InsertResult::Ok);
    }

    AccountStore::LoginAttempt Reserve(long long now = kNow) {
        return store->ReserveLoginAttempt(uid, kThreshold, now, now + kLockSeconds);
    }

    // Attempts held in flight at once.
    Held Hold(int n, long long now = kNow) {
        Held held;
        for (int i = 0; i < n; ++i) {
            held.push_back(Reserve(now));
            EXPECT_EQ(held.back().Result(), Attempt::Counted);
        }
        return held;
    }

    // Wrong guesses one after another until one locks: how many were only counted before it.
    int CountedBeforeTheLock(long long now = kNow) {
        for (int counted = 0; counted <= kThreshold; ++counted) {
            auto attempt = Reserve(now);
            const Attempt result = attempt.Result();
            attempt.Failed();
            if (result == Attempt::LastBeforeLock) return counted;
            if (result != Attempt::Counted) return -1;
        }
        return -1;
    }

    bool SignIn(AccountStore::LoginAttempt& attempt, const std::string& digest, long long nowMs = 5000,
                long long generation = 0) {
        return attempt.Succeeded(nowMs, digest, {uid, nowMs / 1000, "password"}, generation);
    }

    std::filesystem::path dir;
    std::unique_ptr<AccountStore> store;
    std::string uid;
};

TEST_F(LoginAttemptTest, HowAnAttemptEndsDecidesWhatTheNextOnesCount) {
    struct Case {
        const char* name;
        std::function<void(AccountStore::LoginAttempt&)> end;
        bool restart;
        int countedBeforeLock;
    };
    const Case cases[] = {
        {"wrong-password", [](auto& a) { a.Failed(); }, false, kThreshold - 2},
        {"wrong-password-then-restart", [](auto& a) { a.Failed(); }, true, kThreshold - 2},
        {"error-in-between", [](auto&) {}, false, kThreshold - 1},
        {"signed-in", [this](auto& a) { EXPECT_TRUE(SignIn(a, "digest")); }, false, kThreshold - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewAccount(c.name);
        {
            auto first = Reserve();
            ASSERT_EQ(first.Result(), Attempt::Counted);
            c.end(first);
        }
        if (c.restart) Reopen();
        EXPECT_EQ(CountedBeforeTheLock(), c.countedBeforeLock);
        EXPECT_EQ(Reserve().Result(), Attempt::Locked);
    }
}

TEST_F(LoginAttemptTest, AttemptsInFlightCountTowardTheLockAndOnlyOnce) {
    NewAccount("target");
    Held held = Hold(kThreshold - 1);
    {
        auto last = Reserve();
        EXPECT_EQ(last.Result(), Attempt::LastBeforeLock) << "nothing is stored yet, but the guesses in flight count";
        EXPECT_EQ(store->FindByUid(uid)->lockedUntil, kNow + kLockSeconds) << "stored before its password is checked";
        EXPECT_EQ(Reserve().Result(), Attempt::Locked);
        last.Failed();
    }
    for (auto& attempt : held) attempt.Failed();
    Reopen();
    EXPECT_EQ(Reserve().Result(), Attempt::Locked);
    EXPECT_EQ(CountedBeforeTheLock(kAfterTheLock), kThreshold - 1)
        << "failures counted into the lock are not counted again after it";
}

TEST_F(LoginAttemptTest, ASignInStoresItsLoginAndRefreshTokenTogether) {
    NewAccount("driver");
    {
        Held held = Hold(kThreshold - 1);
        auto last = Reserve();
        ASSERT_EQ(last.Result(), Attempt::LastBeforeLock);
        EXPECT_TRUE(SignIn(last, "digest-1", 7000));
        EXPECT_EQ(store->FindByUid(uid)->lockedUntil, 0) << "the right password lifts the lock it set";
    }
    EXPECT_EQ(CountedBeforeTheLock(), kThreshold - 1);
    auto grant = store->FindRefreshToken("digest-1");
    ASSERT_TRUE(grant);
    EXPECT_EQ(grant->uid, uid);
    EXPECT_EQ(grant->signInProvider, "password");
    EXPECT_EQ(store->FindByUid(uid)->lastLoginAtMs, 7000);

    NewAccount("revoked");
    auto stale = Reserve();
    EXPECT_FALSE(SignIn(stale, "digest-3", 8000, /*generation=*/7)) << "sessions were revoked since it was read";
    EXPECT_FALSE(store->FindRefreshToken("digest-3"));
    EXPECT_EQ(store->FindByUid(uid)->lastLoginAtMs, 8000) << "the right password still counts as a login";
}

}  // namespace
}  // namespace citybus::test
