/*
 * Runs the database client against a loopback HTTP server that answers from a table of canned
 * replies. A test stores a reply for a path, starts a request, attaches actions and pumps the main
 * loop until the callback settles. It then checks the delivered value or the request the server
 * recorded. The reply table is shared with the server's handler and guarded by a mutex. Reads,
 * conversions, writes, refused arguments, HTTP errors, timeouts and token changes are each covered
 * this way.
 */
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Json.h"
#include "packages/firebase/DatabaseClient.h"
#include "tests/support/TestServer.h"
#include "tests/support/EngineTest.h"

namespace fbtest {

struct OwnedBus {
    std::string busId;
    std::string selectedSkin;
    int level = 0;
};
CITYBUS_JSON_FIELDS(OwnedBus, busId, selectedSkin, level)

}  // namespace fbtest

namespace {

using citybus::test::HttpExchange;
using citybus::test::ServerReply;
using citybus::test::LoopbackHttpServer;
using citybus::test::PumpUntil;
using citybus::test::WaitForPosted;
using firebase::DatabaseClient;
using firebase::RequestException;
using firebase::Value;

// Has no characters that need percent encoding, so expected addresses can append it as it stands.
constexpr const char* kToken = "eyJ.secret-token.sig";

// Replies by path (the query stripped); unknown paths read as a missing node.
class FirebaseDatabaseClient : public citybus::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The handler may run while the test thread is storing a reply, so both sides take the
        // same mutex.
        server.emplace([this](const HttpExchange& ex) {
            std::lock_guard lock(mutex);
            // The query is cut off before the lookup, so /node.json?ns=game&auth=x is found under
            // /node.json. Without a question mark, find gives npos and substr keeps the whole
            // target.
            auto it = replies.find(ex.target.substr(0, ex.target.find('?')));
            return it == replies.end() ? ServerReply{200, "null"} : it->second;
        });
        // The root address carries its own query, which has to survive behind the path of every
        // request; the target checks below rely on ns=game coming first.
        client.SetRootUrl(server->base() + "?ns=game");
        client.SetAuthToken(kToken);
    }
    void TearDown() override {
        // The server goes first, so its handler is no longer in use when the rest of the fixture
        // is taken down.
        server.reset();
        EngineTest::TearDown();
    }
    // Replaces any earlier reply for the path, which lets a loop reuse one path with a new body
    // each time. The path includes the .json ending but no query.
    void Reply(const std::string& path, ServerReply reply) {
        std::lock_guard lock(mutex);
        replies[path] = std::move(reply);
    }
    // Returns a copy of the newest recorded exchange, or an empty one when nothing arrived. Call
    // it after the callback has settled, so that the request is known to be recorded.
    HttpExchange LastRequest() {
        auto all = server->Requests();
        return all.empty() ? HttpExchange{} : all.back();
    }
    // Waits for success or failure alike. The assertion returns from this helper alone, so a test
    // must still check which of the two happened.
    template <class Callback>
    void Finish(Callback& callback) {
        ASSERT_TRUE(PumpUntil([&] { return callback.isDone(); }));
    }

    std::mutex mutex;
    std::map<std::string, ServerReply> replies;
    std::optional<LoopbackHttpServer> server;
    DatabaseClient client;
};

TEST_F(FirebaseDatabaseClient, RawReadDeliversTheNodeTextOnTheMainThreadDuringAFrame) {
    Reply("/CloudControl/seasonExpireDate.json", {200, "\"30/06/2025\""});
    std::optional<std::string> text;
    // Starts as the id of no thread, so the comparison below fails if the action never ran.
    std::thread::id ranOn;
    auto callback = client.GetJson("CloudControl/seasonExpireDate").OnSuccess([&](const std::string& t) {
        text = t;
        ranOn = std::this_thread::get_id();
    });
    // Waits for the reply to be queued without running it, which is what lets the next check
    // observe the gap between arrival and delivery.
    ASSERT_TRUE(WaitForPosted());
    EXPECT_FALSE(text);  // the reply is in, but only a frame runs the actions
    Finish(callback);
    EXPECT_EQ(text, "\"30/06/2025\"");
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(LastRequest().method, "GET");
    EXPECT_EQ(LastRequest().target, std::string("/CloudControl/seasonExpireDate.json?ns=game&auth=") + kToken);

    std::optional<std::string> missing;
    // No reply is registered for this path, so the server answers null. A raw read passes that
    // text on as a success.
    auto absent = client.GetJson("news").OnSuccess([&](const std::string& t) { missing = t; });
    Finish(absent);
    EXPECT_EQ(missing, "null");
}

TEST_F(FirebaseDatabaseClient, DroppedCallbackObjectStillDeliversItsResult) {
    Reply("/users/u1/coins.json", {200, "250"});
    std::optional<Value> value;
    // The temporary callback dies at the end of this statement, so the pending request must itself
    // keep the result and its actions alive.
    client.GetValue("users/u1/coins").OnSuccess([&](const Value& v) { value = v; });  // object not kept
    ASSERT_TRUE(PumpUntil([&] { return value.has_value(); }));
    EXPECT_EQ(*value, Value(std::int64_t{250}));
}

struct ValueCase {
    std::string body;
    Value value;
};

TEST_F(FirebaseDatabaseClient, ParsedReadGivesPlainValuesAndObjectsAsText) {
    // Whole numbers become 64-bit integers, up to the largest one without passing through a
    // double, and 12.5 becomes a double. Objects and arrays are not unpacked: they arrive as
    // strings holding their JSON text.
    const ValueCase cases[] = {
        {"1250", Value(std::int64_t{1250})},
        {"-3", Value(std::int64_t{-3})},
        {"9223372036854775807", Value(std::int64_t{9223372036854775807})},
        {"12.5", Value(12.5)},
        {"\"Bus Driver\"", Value(std::string("Bus Driver"))},
        {"true", Value(true)},
        {"null", Value()},
        {"{\"canTest\":1}", Value(std::string("{\"canTest\":1}"))},
        {"[1,2]", Value(std::string("[1,2]"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Reply("/node.json", {200, c.body});
        // Empty until an action runs, so a null reply, which delivers a default Value, can be told
        // apart from no delivery.
        std::optional<Value> got;
        auto callback = client.GetValue("node").OnSuccess([&](const Value& v) { got = v; });
        Finish(callback);
        EXPECT_EQ(got, c.value);
    }
}

TEST_F(FirebaseDatabaseClient, ExistsIsFalseOnlyForNullOrEmpty) {
    // Values that look false still exist: 0, false and the quoted empty string each count as a
    // stored node. Just the null text and a body of no length count as absent.
    const std::pair<std::string, bool> cases[] = {
        {"null", false}, {"", false}, {"0", true}, {"\"\"", true}, {"false", true}, {"{\"a\":1}", true}};
    for (const auto& [body, expected] : cases) {
        SCOPED_TRACE(body);
        Reply("/usernames/driver.json", {200, body});
        std::optional<bool> got;
        auto callback = client.Exists("usernames/driver").OnSuccess([&](bool f) { got = f; });
        Finish(callback);
        EXPECT_EQ(got, expected);
    }
}

TEST_F(FirebaseDatabaseClient, KeyedReadConvertsEachChild) {
    Reply("/users/u1/buses/normal.json",
          {200, R"({"-NaB1":{"busId":"b1","selectedSkin":"red","level":2},"-NaB2":{"busId":"b2","extra":true}})"});
    // The child keys become the map keys. The second child lacks selectedSkin and level and has an
    // unknown field, so it checks that missing fields keep their defaults and extra ones are
    // ignored.
    std::map<std::string, fbtest::OwnedBus> buses;
    auto callback = client.GetTable<fbtest::OwnedBus>("users/u1/buses/normal").OnSuccess([&](const auto& t) { buses = t; });
    Finish(callback);
    ASSERT_EQ(buses.size(), 2u);
    EXPECT_EQ(buses["-NaB1"].selectedSkin, "red");
    EXPECT_EQ(buses["-NaB1"].level, 2);
    EXPECT_EQ(buses["-NaB2"].busId, "b2");
    EXPECT_EQ(buses["-NaB2"].level, 0);

    // Integer keys come back as an array with holes.
    Reply("/users/u1/seasons.json", {200, "[null,1,0,null,1]"});
    // Array positions become string keys and null slots are dropped. From [null,1,0,null,1] the
    // entries at 1, 2 and 4 remain; the 0 at position 2 is a real value and must not be mistaken
    // for a hole.
    std::map<std::string, int> seasons;
    auto badges = client.GetTable<int>("users/u1/seasons").OnSuccess([&](const auto& t) { seasons = t; });
    Finish(badges);
    EXPECT_EQ(seasons, (std::map<std::string, int>{{"1", 1}, {"2", 0}, {"4", 1}}));

    bool emptyTable = false;
    // The unregistered path reads as null, which a table read treats as a successful empty table.
    // The flag starts false, so an action that never ran would be noticed.
    auto absent = client.GetTable<int>("users/u1/none").OnSuccess([&](const auto& t) { emptyTable = t.empty(); });
    Finish(absent);
    EXPECT_TRUE(emptyTable);
}

TEST_F(FirebaseDatabaseClient, UnreadableReplyFailsInsteadOfSucceeding) {
    // This is valid JSON of the wrong shape, while the next reply is not JSON at all. Both come
    // with status 200, so the failure has to arise from conversion in the client.
    Reply("/users/u1/buses/normal.json", {200, R"({"-NaB1":"not a bus"})"});
    Reply("/users/u1/coins.json", {200, "<html>"});
    std::vector<std::string> failures;
    // Shared by both requests: either one reporting success is enough to fail the test.
    bool succeeded = false;
    auto table = client.GetTable<fbtest::OwnedBus>("users/u1/buses/normal")
                     .OnSuccess([&](const auto&) { succeeded = true; })
                     .OnError([&](const RequestException& e) { failures.push_back(e.what()); });
    auto value = client.GetValue("users/u1/coins")
                     .OnSuccess([&](const Value&) { succeeded = true; })
                     .OnError([&](const RequestException& e) {
                         EXPECT_EQ(e.kind(), RequestException::Kind::Data);
                         failures.push_back(e.what());
                     });
    Finish(table);
    Finish(value);
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(failures.size(), 2u);
}

struct WriteCase {
    const char* name;
    // Takes the client as an argument and returns the pending callback, so one loop can start and
    // finish any kind of write.
    std::function<firebase::NoValueCallback(DatabaseClient&)> write;
    std::string method;
    std::string path;
    std::string body;
};

TEST_F(FirebaseDatabaseClient, WritesSendTheirVerbAndBody) {
    // The first case captures this record by reference, so it must outlive the loop that runs the
    // cases.
    fbtest::OwnedBus bus{"b7", "blue", 1};
    // A string is sent in one of two ways. Plain text such as Bus Driver is quoted into a JSON
    // string, while text holding a JSON object is sent unchanged, so a serialized record is stored
    // as an object. A merge wraps its single value under the key, and an update keeps the slash in
    // a/b and the null as given.
    const WriteCase cases[] = {
        {"replace record", [&](DatabaseClient& c) { return c.Replace("users/u1/buses/normal/-NaB7", bus); }, "PUT",
         "/users/u1/buses/normal/-NaB7.json", R"({"busId":"b7","selectedSkin":"blue","level":1})"},
        {"replace text", [](DatabaseClient& c) { return c.Replace("uids/u1", "Bus Driver"); }, "PUT", "/uids/u1.json",
         "\"Bus Driver\""},
        {"replace json text", [](DatabaseClient& c) { return c.Replace("users/u1/info", "{\"Username\":\"x\"}"); }, "PUT",
         "/users/u1/info.json", "{\"Username\":\"x\"}"},
        {"replace int", [](DatabaseClient& c) { return c.Replace("users/u1/seasons/s3", 1); }, "PUT",
         "/users/u1/seasons/s3.json", "1"},
        {"merge float", [](DatabaseClient& c) { return c.MergeKey("users/u1", "coins", 12.5f); }, "PATCH", "/users/u1.json",
         R"({"coins":12.5})"},
        {"merge text", [](DatabaseClient& c) { return c.MergeKey("mp", "u1", "Bus Driver"); }, "PATCH", "/mp.json",
         R"({"u1":"Bus Driver"})"},
        {"update", [](DatabaseClient& c) { return c.Update("users/u1", {{"a/b", 1}, {"c", nullptr}}); }, "PATCH",
         "/users/u1.json", R"({"a/b":1,"c":null})"},
        {"remove", [](DatabaseClient& c) { return c.Remove("mp/u1"); }, "DELETE", "/mp/u1.json", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = false;
        auto callback = c.write(client).OnSuccess([&] { ok = true; });
        // The next case must not start before this one settles, or the last recorded request could
        // belong to another write.
        Finish(callback);
        EXPECT_TRUE(ok);
        HttpExchange seen = LastRequest();
        EXPECT_EQ(seen.method, c.method);
        EXPECT_EQ(seen.target, c.path + "?ns=game&auth=" + kToken);
        EXPECT_EQ(seen.body, c.body);
    }
}

TEST_F(FirebaseDatabaseClient, RefusedValuesSendNothing) {
    // Lists and maps are refused by Replace and MergeKey, and a non-object by Update. The
    // exception comes straight from the call, not through OnError, so the caller needs no callback
    // to see it.
    EXPECT_THROW(client.Replace("users/u1/list", std::vector<int>{1, 2}), std::invalid_argument);
    EXPECT_THROW(client.MergeKey("users/u1", "map", std::map<std::string, int>{{"a", 1}}), std::invalid_argument);
    EXPECT_THROW(client.Update("users/u1", engine::Json::array({1})), std::invalid_argument);
    // Gives the main loop a chance to send anything that was queued in spite of the exception
    // before the request list is read.
    engine::MainLoop::Step(3);
    EXPECT_TRUE(server->Requests().empty());
}

TEST_F(FirebaseDatabaseClient, ErrorStatusReachesOnErrorWithStatusAndServerText) {
    // The body is spread over several lines, as a server may format it, so the message has to come
    // from parsing and not from matching fixed text.
    Reply("/users/u2/info.json", {401, "{\n  \"error\" : \"Permission denied\"\n}\n"});
    std::optional<RequestException> failure;
    bool succeeded = false;
    auto callback = client.GetJson("users/u2/info")
                        .OnSuccess([&](const std::string&) { succeeded = true; })
                        .OnError([&](const RequestException& e) { failure = e; });
    Finish(callback);
    EXPECT_FALSE(succeeded);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->isHttpError());
    EXPECT_EQ(failure->statusCode(), 401);
    EXPECT_EQ(failure->serverMessage(), "Permission denied");
    EXPECT_STREQ(failure->what(), "HTTP 401: Permission denied");

    // This body is not JSON, so no server message can be extracted. The text falls back to the
    // bare status, and the raw body stays available.
    Reply("/broken.json", {500, "oops"});
    std::optional<RequestException> plain;
    auto other = client.Replace("broken", 1).OnError([&](const RequestException& e) { plain = e; });
    Finish(other);
    ASSERT_TRUE(plain);
    EXPECT_STREQ(plain->what(), "HTTP 500");
    EXPECT_EQ(plain->body(), "oops");
}

TEST_F(FirebaseDatabaseClient, NoAnswerIsANetworkErrorThatNamesNoToken) {
    // Nothing is expected to listen on this port, so the request ends without an HTTP reply; the
    // status is therefore 0.
    client.SetRootUrl("http://127.0.0.1:" + std::to_string(LoopbackHttpServer::UnusedPort()) + "?ns=game");
    std::optional<RequestException> failure;
    auto callback = client.MergeKey("users/u1", "coins", 5).OnError([&](const RequestException& e) { failure = e; });
    Finish(callback);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->isNetworkError());
    EXPECT_EQ(failure->statusCode(), 0);
    // The token travels in the query, so an error that repeated the request address would leak it
    // into logs. The next check also rules out the parameter name.
    EXPECT_EQ(std::string(failure->what()).find(kToken), std::string::npos) << failure->what();
    EXPECT_EQ(std::string(failure->what()).find("auth="), std::string::npos) << failure->what();
}

TEST_F(FirebaseDatabaseClient, SlowServerFailsAfterTheClientTimeout) {
    // The reply is held back for 900 ms, well past the limit of 0.2 set next, so the client gives
    // up first.
    Reply("/slow.json", {200, "1", std::chrono::milliseconds(900)});
    client.SetTimeout(0.2);
    // Stays empty if the late reply were delivered as a success, which the assertion after the
    // wait would catch.
    std::optional<RequestException> failure;
    auto callback = client.GetValue("slow").OnError([&](const RequestException& e) { failure = e; });
    Finish(callback);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->isNetworkError());
    EXPECT_NE(std::string(failure->what()).find("timed out"), std::string::npos) << failure->what();
}

TEST_F(FirebaseDatabaseClient, TokenChangesApplyToLaterRequestsAndEmptySendsNone) {
    // An empty token drops the auth parameter altogether; it does not send one with an empty
    // value.
    client.SetAuthToken("");
    auto anonymous = client.GetJson("gameVersion");
    // Finished before the token changes, so the recorded target belongs to the anonymous request.
    Finish(anonymous);
    EXPECT_EQ(LastRequest().target, "/gameVersion.json?ns=game");
    // The space must reach the server as %20, which shows that the token is encoded when it is
    // added to the query.
    client.SetAuthToken("other token");
    auto signedIn = client.GetJson("gameVersion");
    Finish(signedIn);
    EXPECT_EQ(LastRequest().target, "/gameVersion.json?ns=game&auth=other%20token");
}

}  // namespace
