/*
 * Drives the database client through one signed-in player's session against a local cloud process,
 * so that the server's own rules and reply formats are what gets tested. The player signs up, and
 * the resulting token and uid decide which node may be used. Each write is finished before the
 * read that depends on it, because requests complete while the main loop is pumped. The final read
 * targets another user's node and must be refused without the token showing up in the error text.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "engine/core/Json.h"
#include "packages/firebase/DatabaseClient.h"
#include "tests/support/CloudProcess.h"
#include "tests/support/CloudSession.h"
#include "tests/support/EngineTest.h"

namespace fbtest {

struct PropRecord {
    std::string itemId;
    int count = 0;
};
CITYBUS_JSON_FIELDS(PropRecord, itemId, count)

}  // namespace fbtest

namespace {

using firebase::DatabaseClient;
using firebase::RequestException;
using firebase::Value;

// The client against the real local cloud: its rules, its array reads, its error bodies.
class FirebaseCloudSmoke : public citybus::test::EngineTest {
protected:
    // Pumps until the callback settles, by success or by failure. A failed assertion here leaves
    // only this helper, so callers still check the result they wanted.
    template <class Callback>
    void Finish(Callback& callback) {
        ASSERT_TRUE(citybus::test::PumpUntil([&] { return callback.isDone(); }));
    }
};

TEST_F(FirebaseCloudSmoke, SignedInPlayerWritesAndReadsOwnNodeOnly) {
    citybus::test::CloudProcess cloud;
    citybus::test::CloudSession session(cloud);
    auto player = session.SignUp();
    DatabaseClient db(session.GameDatabaseUrl());
    // The token must be set before the first request, as the player's node is written under the
    // identity it carries.
    db.SetAuthToken(player.idToken);
    const std::string me = "users/" + player.uid;

    bool wrote = false;
    // 1250.5 has an exact float form, so the later comparison with the double 1250.5 needs no
    // tolerance.
    auto coins = db.MergeKey(me, "coins", 1250.5f).OnSuccess([&] { wrote = true; });
    Finish(coins);
    ASSERT_TRUE(wrote);
    std::optional<Value> balance;
    auto read = db.GetValue(me + "/coins").OnSuccess([&](const Value& v) { balance = v; });
    Finish(read);
    EXPECT_EQ(balance, Value(1250.5));

    std::string key1 = DatabaseClient::GetPushID(), key2 = DatabaseClient::GetPushID();
    auto p1 = db.Replace(me + "/props/horn/" + key1, fbtest::PropRecord{"horn_2", 1});
    // One record is passed as a struct and the other as its JSON text; both must be stored as
    // objects for the table read to convert them.
    auto p2 = db.Replace(me + "/props/horn/" + key2, engine::JsonUtility::ToJson(fbtest::PropRecord{"horn_5", 3}));
    Finish(p1);
    Finish(p2);
    std::map<std::string, fbtest::PropRecord> horns;
    auto table = db.GetTable<fbtest::PropRecord>(me + "/props/horn").OnSuccess([&](const auto& t) { horns = t; });
    Finish(table);
    ASSERT_EQ(horns.size(), 2u);
    EXPECT_EQ(horns[key1].itemId, "horn_2");
    EXPECT_EQ(horns[key2].count, 3);

    // Season ids 1 and 2 are stored as children "1" and "2" and read back as an array.
    auto s1 = db.Replace(me + "/seasons/1", 1);
    auto s2 = db.Replace(me + "/seasons/2", 0);
    Finish(s1);
    Finish(s2);
    std::map<std::string, int> seasons;
    auto badges = db.GetTable<int>(me + "/seasons").OnSuccess([&](const auto& t) { seasons = t; });
    Finish(badges);
    EXPECT_EQ(seasons, (std::map<std::string, int>{{"1", 1}, {"2", 0}}));

    std::optional<bool> exists;
    auto removed = db.Remove(me + "/props");
    // The removal has to complete before the existence check is sent, or the check could still see
    // the old node.
    Finish(removed);
    auto check = db.Exists(me + "/props").OnSuccess([&](bool f) { exists = f; });
    Finish(check);
    EXPECT_EQ(exists, false);

    std::optional<RequestException> denied;
    auto other = db.GetJson("users/someone-else").OnError([&](const RequestException& e) { denied = e; });
    Finish(other);
    ASSERT_TRUE(denied);
    EXPECT_EQ(denied->statusCode(), 401);
    EXPECT_EQ(denied->serverMessage(), "Permission denied");
    // The request carried the token in its address, so the message must not quote that address in
    // full.
    EXPECT_EQ(std::string(denied->what()).find(player.idToken), std::string::npos);
}

}  // namespace
