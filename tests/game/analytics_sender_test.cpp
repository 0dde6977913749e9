// The analytics sender: the event text it builds, and its posts to a real collector.
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "game/player/GameMode.h"
#include "game/player/GoogleAnalytics.h"
#include "tests/game/backend_fixture.h"

using game::AnalyticsValue;
using game::GoogleAnalytics;
using nlohmann::json;

namespace citybus::test {
namespace {

class AnalyticsJsonTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Set before any sender is created, because a sender reads the identifier at construction.
        engine::SystemInfo::SetDeviceUniqueIdentifier("device-42");
    }
};

struct JsonCase {
    const char* name;
    AnalyticsValue value;
    std::string params;  // the text between "params": and the closing }]}
};

TEST_F(AnalyticsJsonTest, EventTextFollowsTheOneLineLayoutForEveryValueKind) {
    // The "float shortest" case guards against widening: 0.1f turned into a double would print as
    // 0.10000000149011612 instead of 0.1.
    const std::vector<JsonCase> cases = {
        {"no value", {}, "{}"},
        {"int", 7, "{\"value\": 7}"},
        {"negative int", -3, "{\"value\": -3}"},
        {"float", 2.5f, "{\"value\": 2.5}"},
        {"float shortest", 0.1f, "{\"value\": 0.1}"},
        {"double", 1234.75, "{\"value\": 1234.75}"},
        {"bool true", true, "{\"value\": true}"},
        {"bool false", false, "{\"value\": false}"},
        {"enumeration", game::GameMode::FreeRoaming, "{\"value\": \"FreeRoaming\"}"},
        {"text", "toll_coin", "{\"value\": \"toll_coin\"}"},
        {"text with quote and backslash", std::string("City \"Liner\" \\ 2"),
         "{\"value\": \"City \\\"Liner\\\" \\\\ 2\"}"},
    };
    GoogleAnalytics sender("G-1", "secret");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = sender.CreateEventJson("evt", c.value);
        // Compares raw text because a parse would hide changes in spacing. The ad tests'
        // AdFailedEvents searches posted bodies for this very layout, with a space after the
        // colon.
        EXPECT_EQ(text, "{\"client_id\": \"device-42\",\"events\": [{\"name\": \"evt\",\"params\": " + c.params + "}]}");
        // Still one valid document, holding what was given.
        json parsed = json::parse(text);
        EXPECT_EQ(parsed["events"].size(), 1u);
        // Without a value the key is absent altogether, not present as null.
        EXPECT_EQ(parsed["events"][0]["params"].contains("value"), c.value.HasValue());
    }
    // Parsing has to give back the original quotes and backslash, which shows that the escaping
    // loses nothing.
    EXPECT_EQ(json::parse(sender.CreateEventJson("bus", std::string("City \"Liner\" \\ 2")))["events"][0]["params"]["value"],
              "City \"Liner\" \\ 2");
}

TEST_F(AnalyticsJsonTest, TheClientIdIsTheDeviceReadOnceAtCreation) {
    GoogleAnalytics sender("G-1", "secret");
    engine::SystemInfo::SetDeviceUniqueIdentifier("another-device");
    EXPECT_EQ(sender.clientID, "device-42");
    EXPECT_EQ(json::parse(sender.CreateEventJson("login", "Google"))["client_id"], "device-42");
}

// One collector process serves the whole suite, so its hits pile up from test to test. A test must
// count from a baseline or look at the newest hit, and cannot expect an empty list.
class AnalyticsSendTest : public EngineTest {
protected:
    static void SetUpTestSuite() { cloud_ = std::make_unique<CloudProcess>(); }
    // Killed: a graceful stop waits out the idle keep-alive connections of the request pool (5 s).
    static void TearDownTestSuite() {
        cloud_->Kill();
        cloud_.reset();
    }
    void SetUp() override {
        EngineTest::SetUp();
        // Settings are shared by the whole process; reloading before and after keeps one test's
        // endpoint from reaching the next.
        game::GameSettings::Reload();
    }
    void TearDown() override {
        game::GameSettings::Reload();
        EngineTest::TearDown();
    }

    // The endpoint is stored before the sender is built, so it is in place from the sender's
    // creation on.
    GoogleAnalytics MakeSender(const std::string& endpoint) {
        game::GameSettings::Set("analyticsEndpointUrl", endpoint);
        return GoogleAnalytics(kMeasurementId, kSecret);
    }

    json Collected() {
        auto reply = SendHttp("GET", cloud_->BaseUrl() + "/admin/mp?auth=" + cloud_->AdminCredential());
        // EXPECT is used because ASSERT returns without a value and would not compile in a
        // function that returns json.
        EXPECT_EQ(reply.status, 200) << reply.body;
        return json::parse(reply.body);
    }

    // Looks for the parameter name as well as the secret itself, so a logged request URL is caught
    // even if its value was cut or masked. It covers the lines held at the time of the call, so it
    // belongs after the post has finished.
    void ExpectSecretNeverLogged() {
        for (const auto& line : engine::Debug::Lines()) {
            EXPECT_EQ(line.text.find(kSecret), std::string::npos) << line.text;
            EXPECT_EQ(line.text.find("api_secret"), std::string::npos) << line.text;
        }
    }

    static constexpr const char* kMeasurementId = "G-LOCAL01";
    static constexpr const char* kSecret = "Zx9_secretSECRET-12345";
    static inline std::unique_ptr<CloudProcess> cloud_;
};

TEST_F(AnalyticsSendTest, EventsReachTheCollectorAndLogTheirSuccess) {
    // Hits from earlier tests are skipped by starting at this size: with 3 present, the new ones
    // are at indexes 3 and 4.
    const std::size_t earlier = Collected().size();
    auto sender = MakeSender(cloud_->BaseUrl() + "/mp/collect");
    auto first = sender.SendEvent("map", std::string("Central_Harbour"));
    auto second = sender.SendEvent("Game_Mode", game::GameMode::Career);
    // Both posts are under way together and may arrive in either order, which is why the bodies
    // are searched for below and not compared by position.
    ASSERT_TRUE(PumpUntil([&] { return first.IsDone() && second.IsDone(); }));

    std::vector<json> bodies;
    json hits = Collected();
    for (std::size_t i = earlier; i < hits.size(); ++i) {
        const json& hit = hits[i];
        EXPECT_EQ(hit["path"], "/mp/collect");
        EXPECT_EQ(hit["query"]["measurement_id"], kMeasurementId);
        EXPECT_EQ(hit["valid"], true) << hit.dump();
        bodies.push_back(hit["body"]);
    }
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_NE(std::find(bodies.begin(), bodies.end(), json::parse(sender.CreateEventJson("map", "Central_Harbour"))),
              bodies.end());
    // The enumeration was sent as GameMode::Career, and its body must equal the one built from the
    // plain text "Career".
    EXPECT_NE(std::find(bodies.begin(), bodies.end(), json::parse(sender.CreateEventJson("Game_Mode", "Career"))),
              bodies.end());

    int sent = 0;
    for (const auto& line : engine::Debug::Lines()) sent += line.text == "Event sent to Google Analytics";
    EXPECT_EQ(sent, 2);
    ExpectSecretNeverLogged();
}

TEST_F(AnalyticsSendTest, AFailedPostLogsOnlyTheErrorLine) {
    const std::vector<std::string> endpoints = {
        "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/mp/collect",  // nobody answers
        cloud_->BaseUrl() + "/mp/not-a-collector",                          // an error status
    };
    for (const auto& endpoint : endpoints) {
        SCOPED_TRACE(endpoint);
        // Empties the log so that the count of one below covers this endpoint's post alone.
        engine::Debug::Clear();
        auto sender = MakeSender(endpoint);
        auto task = sender.SendEvent("ad_failed", std::string("Reward"));
        ASSERT_TRUE(PumpUntil([&] { return task.IsDone(); }));
        auto lines = engine::Debug::Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].type, engine::LogType::Error);
        // A result of 0 from rfind with start position 0 means the text begins with the prefix;
        // the next check wants some detail after it.
        EXPECT_EQ(lines[0].text.rfind("Error sending analytics event: ", 0), 0u) << lines[0].text;
        EXPECT_GT(lines[0].text.size(), std::string("Error sending analytics event: ").size());
        ExpectSecretNeverLogged();
    }
}

// The sender is destroyed at the end of the inner block, before any frame is pumped for the post.
// The running task therefore must not depend on the sender's members.
TEST_F(AnalyticsSendTest, ThePostOutlivesItsSender) {
    game::GameSettings::Set("analyticsEndpointUrl", cloud_->BaseUrl() + "/mp/collect");
    engine::Coroutine task;
    {
        GoogleAnalytics sender(kMeasurementId, kSecret);
        task = sender.SendEvent("bus", std::string("Metro 12"));
    }
    ASSERT_TRUE(PumpUntil([&] { return task.IsDone(); }));
    EXPECT_TRUE(engine::Debug::ContainsExact("Event sent to Google Analytics"));
}

TEST_F(AnalyticsSendTest, TheGatewaysSenderIsBuiltFromTheSettings) {
    game::GameSettings::Set("analyticsMeasurementId", kMeasurementId);
    game::GameSettings::Set("analyticsApiSecret", kSecret);
    game::GameSettings::Set("analyticsEndpointUrl", cloud_->BaseUrl() + "/mp/collect");
    engine::SystemInfo::SetDeviceUniqueIdentifier("gateway-device");
    // The settings and the device identifier come first, because the component already has its
    // sender when AddComponent returns.
    auto* gateway = engine::GameObject::Create("Backend")->AddComponent<game::BackendController>();
    ASSERT_TRUE(gateway->Analytics);
    EXPECT_EQ(gateway->Analytics->measurementID, kMeasurementId);
    EXPECT_EQ(gateway->Analytics->apiSecret, kSecret);
    EXPECT_EQ(gateway->Analytics->clientID, "gateway-device");

    // Sends through the static instance, so the later checks also show that it leads to a sender
    // with this device's identifier.
    auto task = game::BackendController::instance->Analytics->SendEvent("login", std::string("email_pass"));
    ASSERT_TRUE(PumpUntil([&] { return task.IsDone(); }));
    auto hits = Collected();
    ASSERT_FALSE(hits.empty());
    // The task has finished and this test sent nothing else, so the last hit is its own, whatever
    // earlier tests left in the list.
    EXPECT_EQ(hits.back()["body"]["client_id"], "gateway-device");
    EXPECT_EQ(hits.back()["body"]["events"][0]["params"]["value"], "email_pass");
}

}  // namespace
}  // namespace citybus::test
