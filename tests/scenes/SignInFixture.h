#pragma once
// The whole game against a real citybus-cloud (the local identity provider on), driven by the
// headless input script as a player would, with the stored records read back past the rules.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "game/GameSettings.h"
#include "game/headless/InputScript.h"
#include "packages/calendar/Calendar.h"
#include "packages/signin/Facebook.h"
#include "packages/signin/GoogleSignIn.h"
#include "scenes/RouteTraffic.h"
#include "packages/signin/SignInScript.h"
#include "scenes/InputCommands.h"
#include "scenes/StartupScene.h"
#include "tests/game/player_support.h"
#include "tests/support/CloudProcess.h"
#include "tests/support/CloudSession.h"
#include "tests/support/Pump.h"

namespace citybus::test {

class GameFlowTest : public PlayerStateTest {
protected:
    static void SetUpTestSuite() { StartCloud(nlohmann::json::object(), CloudProcess::Clock::Wall); }
    // For suites that need more of the server: extra settings (e.g. rules of their own), a clock
    // they move.
    static void StartCloud(nlohmann::json settings, CloudProcess::Clock clock = CloudProcess::Clock::Wall) {
        settings["localProviderSignIn"] = true;
        cloud_ = std::make_unique<CloudProcess>(settings, clock);
    }
    static void TearDownTestSuite() {
        cloud_->Kill();
        cloud_.reset();
    }

    void SetUp() override {
        PlayerStateTest::SetUp();
        scenes::routeTrafficRuns = false;  // the flows' drives are timed on an empty road
        game::GameSettings::Reload();
        session = std::make_unique<CloudSession>(*cloud_);
        session->PointGameAtCloud();
        const std::string base = cloud_->BaseUrl();
        for (const char* key : {"identityToolkitUrl", "secureTokenUrl", "webLookupUrl"}) game::GameSettings::Set(key, base);
        game::GameSettings::Set("authDatabaseUrl", base + "?ns=accounts");
        game::GameSettings::Set("identityApiKey", cloud_->ApiKey());
        game::GameSettings::Set("adminCredential", cloud_->AdminCredential());
        SeedVersion(engine::Application::version, "", false, "");
        SeedExpiry(30);
        signin::SignInScript::Clear();
        signin::GoogleSignIn::Configuration.reset();
        signin::FB::Reset();
        calendar::Calendar::UseSystemClock();
        engine::Application::platform = engine::RuntimePlatform::Android;
        game::InputScript::widgetLimitSeconds = 10;
        scenes::RegisterScenes();
        scenes::RegisterInputCommands();
    }

    void TearDown() override {
        scenes::routeTrafficRuns = true;
        engine::Application::platform = engine::RuntimePlatform::Android;
        calendar::Calendar::UseSystemClock();
        game::InputScript::widgetLimitSeconds = game::InputScript::kDefaultLimitSeconds;
        game::GameSettings::Reload();
        PlayerStateTest::TearDown();
    }

    // The game started, past the first start's clear.
    void Boot() {
        // The key is the version string itself, and it must be stored before scene 0 loads,
        // because that scene's start looks for it.
        engine::PlayerPrefs::SetString(engine::Application::version, "android");
        engine::SceneManager::LoadScene(0);
    }

    // Plays `script`; its transcript is kept in `transcript`.
    bool Play(const std::string& script) {
        std::ostringstream out;
        game::InputScript s(out);
        s.Load(script);
        bool ok = s.Run();
        // Added before returning, also when the script failed, so the output up to the failing
        // step can be shown. Several plays in one test follow each other in the transcript.
        transcript += out.str();
        return ok;
    }

    // The counter keeps addresses apart within one process and the process id keeps them apart
    // between processes running at the same time.
    std::string FreshEmail() {
        static int n = 0;
        return "player" + std::to_string(++n) + "." + std::to_string(::getpid()) + "@example.com";
    }

    void SeedVersion(const std::string& android, const std::string& build, bool maintaining, const std::string& message) {
        // One version string fills the fields of both platforms.
        Seed("gameVersion", {{"androidVersion", android}, {"buildVersion", build}, {"iosVersion", android},
                             {"maintainingMessage", message}, {"maintaining", maintaining}, {"customAds", 0}});
    }
    // The season's end `days` from today's UTC date.
    void SeedExpiry(int days) {
        using namespace std::chrono;
        // Rounding down to the day drops the time, so at 23:30 UTC on 1 March, 30 days lead to 31
        // March.
        auto day = date::floor<date::days>(system_clock::now()) + date::days{days};
        Seed("CloudControl/seasonExpireDate", date::format("%d/%m/%Y", day));
    }

    nlohmann::json Stored(const std::string& path) const {
        auto reply = session->AdminGet(path);
        // An assertion that ends the function is not possible where a value is returned, so a bad
        // status is only recorded, with the body as its message, and the parse still runs.
        EXPECT_EQ(reply.status, 200) << reply.body;
        return nlohmann::json::parse(reply.body);
    }
    void Seed(const std::string& path, const nlohmann::json& value) const {
        auto reply = session->AdminPut(path, value.dump());
        // Leaves only this helper on failure; the calling test carries on with the failure
        // recorded.
        ASSERT_EQ(reply.status, 200) << reply.body;
    }
    std::string AccountUrl(const std::string& path) const {
        return cloud_->BaseUrl() + "/" + path + ".json?ns=accounts&auth=" + cloud_->AdminCredential();
    }
    nlohmann::json StoredAccount(const std::string& path) const {
        auto reply = SendHttp("GET", AccountUrl(path));
        EXPECT_EQ(reply.status, 200) << reply.body;
        return nlohmann::json::parse(reply.body);
    }
    nlohmann::json Outbox(const std::string& email) const {
        auto reply = SendHttp("GET", cloud_->BaseUrl() + "/admin/outbox?auth=" + cloud_->AdminCredential() + "&email=" + email);
        EXPECT_EQ(reply.status, 200) << reply.body;
        return nlohmann::json::parse(reply.body);
    }

    // The game sends its mails without waiting for them, so a screen may come up before the mail is out.
    nlohmann::json OutboxOnceSent(const std::string& email, size_t count = 1) const {
        nlohmann::json mails;
        PumpUntil([&] {
            mails = Outbox(email);
            return mails.size() >= count;
        });
        return mails;
    }

    static CloudProcess& cloud() { return *cloud_; }

public:
    // For the helpers below.
    std::string AccountUrlOf(const std::string& path) const { return AccountUrl(path); }
    void SeedPath(const std::string& path, const nlohmann::json& value) const { Seed(path, value); }

protected:

    // Built on the running server, so it is made anew in each set-up, after the suite has started
    // the process.
    std::unique_ptr<CloudSession> session;
    std::string transcript;

private:
    // Static because the suite's set-up and tear-down run without a test object; inline so that
    // this header can define it.
    static inline std::unique_ptr<CloudProcess> cloud_;
};

}  // namespace citybus::test

namespace citybus::test {

// A player who has played before: an account, its records in both databases, and the refresh
// token of an earlier sign-in on this device, so the next start signs in by itself.
struct KnownPlayer {
    std::string uid;
    // The name players see in the game, stored with the game's records. The account keeps a
    // different, personal one.
    std::string name;
};

// Signs up for real to get a valid uid and refresh token, then writes the records around them.
// Returns the uid and the made-up name for later checks.
inline KnownPlayer SeedKnownPlayer(GameFlowTest& flow, CloudSession& session, const std::string& email, float coins) {
    CloudPlayer p = session.SignUp(email);
    // The process id separates runs, and the random part separates players seeded within one run.
    KnownPlayer known{p.uid, "Vet" + std::to_string(::getpid() % 100000) + std::to_string(std::rand() % 1000)};
    auto reply = SendHttp("PUT", flow.AccountUrlOf("user/" + p.uid),
                          nlohmann::json{{"Name", "Val Veteran"}, {"Email", email}, {"UID", p.uid}, {"ZarvoCoin", 12.75},
                                         {"Games", {"Citybus"}}}.dump());
    EXPECT_EQ(reply.status, 200) << reply.body;
    // The coins passed in belong to the game's database and are independent of the 12.75 in the
    // account record above. The single bus repeats its own key as its pushID.
    flow.SeedPath("users/" + p.uid, {{"info", {{"Username", known.name}, {"GeoData", {{"city", "Toronto"}}}}},
                                     {"statistics", {{"level", 7}, {"totalXP", 900}, {"travelledDistance", 3.456}}},
                                     {"coins", coins},
                                     {"multiplayerTicket", 3},
                                     {"buses", {{"normal", {{"-Na", {{"busId", "bus2"}, {"selectedSkin", "bus2_s1"}, {"pushID", "-Na"}}}}}}}});
    // The name leads to the uid here and the uid back to the name on the next line; the two
    // entries have to agree.
    flow.SeedPath("usernames/" + known.name, p.uid);
    flow.SeedPath("uids/" + p.uid, known.name);
    // This is what makes the next start sign in by itself; clearing the secure store after this
    // call would undo it.
    engine::SecureStore::Set("refreshToken", p.refreshToken);
    return known;
}

}  // namespace citybus::test
