// Security rules: the expression language, the cascade and validation, and the default rules files.
#include <stdexcept>

#include "server/cloud/rtdb/RuleExpression.h"
#include "server/cloud/rtdb/SecurityRules.h"
#include "tests/server/RtdbFixture.h"

namespace citybus::test {
namespace {

using nlohmann::json;

// A tree held in memory, in stored form.
class JsonView : public cloud::DataView {
public:
    explicit JsonView(json root) : root_(std::move(root)) {}
    json Get(const cloud::DbPath& path) override {
        const json* node = &root_;
        for (const auto& key : path.Keys()) {
            // An array or a plain value on the way down counts as missing, just like an absent
            // key. The contains check has to come before operator[], which has no defined result
            // for an absent key of a const object.
            if (!node->is_object() || !node->contains(key)) return json();
            node = &(*node)[key];
        }
        return *node;
    }

private:
    json root_;
};

cloud::DbPath P(const std::string& text) { return cloud::DbPath::FromUrl(text); }

// An evaluation error also counts as false, so an expected false covers both a condition that does
// not hold and an expression that cannot be evaluated.
struct ExprCase {
    const char* expression;
    bool signedIn;
    bool expected;
};

void PrintTo(const ExprCase& c, std::ostream* os) { *os << c.expression << (c.signedIn ? " (signed in)" : " (signed out)"); }

class RuleExpressionTest : public ::testing::TestWithParam<ExprCase> {};

// Evaluated at /users/u1 with $uid = u1, data = the stored tree, newData = that tree with u1's coins at 20.
TEST_P(RuleExpressionTest, Evaluates) {
    const ExprCase& c = GetParam();
    const json stored = json::parse(R"({"users":{"u1":{"coins":10,"name":"ann","flag":true}},"usernames":{"ann":"u1"}})");
    json next = stored;
    // The change goes into a copy, so data still reads 10 while newData reads 20, and a rule
    // comparing the two can tell them apart.
    next["users"]["u1"]["coins"] = 20;
    JsonView data(stored), newData(next);
    // A signed-out caller is a JSON null that the scope points to, not a null pointer, so that
    // "auth == null" can be evaluated like any other comparison.
    const json auth = c.signedIn ? json{{"uid", "u1"}, {"token", {{"email", "a@b.c"}}}} : json();
    const std::map<std::string, std::string> wildcards = {{"$uid", "u1"}};
    // The scope holds plain pointers to the locals above, so these must stay alive until Evaluate
    // returns. The wildcard map supplies the value of $uid, while Parse gets just its name.
    cloud::RuleScope scope;
    scope.auth = &auth;
    scope.wildcards = &wildcards;
    scope.data = &data;
    scope.newData = &newData;
    scope.path = P("/users/u1");
    scope.now = 1700000000000.0;
    EXPECT_EQ(cloud::RuleExpression::Parse(c.expression, {"$uid"}).Evaluate(scope), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RuleExpressionTest,
    ::testing::Values(
        ExprCase{"true", false, true}, ExprCase{"false", true, false},
        ExprCase{"auth != null", false, false}, ExprCase{"auth != null", true, true},
        ExprCase{"auth == null", false, true}, ExprCase{"!(auth == null)", true, true},
        ExprCase{"auth.uid == $uid", true, true},
        ExprCase{"auth.uid == $uid", false, false},  // auth.uid of a signed-out caller is an error, so false
        ExprCase{"auth.uid != 'u2'", false, false},
        ExprCase{"auth.token.email == 'a@b.c'", true, true},
        ExprCase{"auth.token.missing == null", true, true},
        ExprCase{"data.exists()", false, true}, ExprCase{"data.child('nope').exists()", false, false},
        ExprCase{"data.child('coins').val() == 10", false, true},
        ExprCase{"newData.child('coins').val() == 20", false, true},
        ExprCase{"newData.child('coins').val() > data.child('coins').val()", false, true},
        ExprCase{"data.child('coins').val() >= 10 && data.child('coins').val() < 11", false, true},
        ExprCase{"data.child('name').val() < 'b'", false, true},
        ExprCase{"data.child('name').val() > 3", false, false},
        ExprCase{"data.child('name').val() == 3", false, false},
        ExprCase{"root.child('usernames/ann').val() == $uid", false, true},
        ExprCase{"root.child('usernames').child('ann').val() === 'u1'", false, true},
        ExprCase{"data.parent().hasChild('u1')", false, true},
        ExprCase{"data.parent().parent().parent().exists()", false, false},
        ExprCase{"data.hasChildren()", false, true},
        ExprCase{"data.hasChildren(['coins', 'name'])", false, true},
        ExprCase{"data.hasChildren(['coins', 'other'])", false, false},
        ExprCase{"data.child('name').isString() && data.child('coins').isNumber()", false, true},
        ExprCase{"data.child('flag').isBoolean() && !data.child('coins').isBoolean()", false, true},
        ExprCase{"data.child('flag').val()", false, true},
        ExprCase{"data.child('coins').val()", false, false},  // not a boolean
        ExprCase{"data.val() == null", false, false},
        ExprCase{"data == null", false, false},  // comparing a snapshot is an error
        ExprCase{"false && true || true", false, true}, ExprCase{"true || false && false", false, true},
        ExprCase{"!true || !false", false, true}, ExprCase{"-1 < 0", false, true},
        ExprCase{"now > 1600000000000", false, true},
        ExprCase{"data.child('a.b').exists()", false, false},
        ExprCase{"\"dq\" == 'dq' && 'it\\'s' != 'its'", false, true}));

TEST(RuleExpressionParseTest, RefusesWhatItCannotRead) {
    // The list covers missing operands, unknown names, unclosed quotes and brackets, a single =,
    // and leftover text after a complete expression, as in "true true". "$other" is refused
    // because it is not among the wildcard names passed to Parse.
    for (const char* bad : {"auth.uid ==", "foo", "$other == 'x'", "'unterminated", "a = b", "(true", "data.", "true true",
                            "data.child('x'", "#"}) {
        EXPECT_THROW(cloud::RuleExpression::Parse(bad, {"$uid"}), std::invalid_argument) << bad;
    }
}

TEST(RuleExpressionParseTest, NewDataMeansNothingToARead) {
    JsonView data(json::object());
    const json auth;
    cloud::RuleScope scope;
    scope.auth = &auth;
    scope.data = &data;
    // The leading ! matters here. If newData were taken as an absent snapshot, exists() would be
    // false and the whole expression true; the expected false shows that the error ends the
    // evaluation instead of being negated.
    EXPECT_FALSE(cloud::RuleExpression::Parse("!newData.exists()", {}).Evaluate(scope));
}

class SecurityRulesTest : public ::testing::Test {
protected:
    static cloud::SecurityRules Rules(const char* text) { return cloud::SecurityRules::FromJson(json::parse(text)); }
    // The caller is u1 in both helpers, so rules that compare auth.uid are tested by changing the
    // path. The tree may be left out when the rules do not look at data.
    bool Read(const cloud::SecurityRules& r, const std::string& path, const json& tree = json::object()) {
        JsonView data(tree);
        return r.CanRead(P(path), json{{"uid", "u1"}}, data, 0);
    }
    // Here after is the whole tree as it would stand once the write is done, not the written value
    // alone. The caller builds it, and it has to agree with path for the result to mean anything.
    bool Write(const cloud::SecurityRules& r, const std::string& path, const json& before, const json& after) {
        JsonView data(before), newData(after);
        return r.CanWrite(P(path), json{{"uid", "u1"}}, data, newData, 0);
    }
};

TEST_F(SecurityRulesTest, ReadGrantsCascadeDownAndCannotBeRevoked) {
    auto r = Rules(R"({"rules":{"a":{".read":true,"b":{".read":false}},"c":{"d":{".read":true}}}})");
    EXPECT_TRUE(Read(r, "/a"));
    EXPECT_TRUE(Read(r, "/a/b")) << "a grant above cannot be revoked below";
    EXPECT_TRUE(Read(r, "/a/b/deeper"));
    EXPECT_FALSE(Read(r, "/")) << "deny by default";
    // The grant at /c/d does not help a read of /c: the read is refused as a whole, not cut down
    // to the readable child.
    EXPECT_FALSE(Read(r, "/c")) << "rules are not filters";
    EXPECT_TRUE(Read(r, "/c/d/e"));
    EXPECT_FALSE(Read(r, "/elsewhere"));
}

// The key "special" would fail the wildcard's own condition, since it is not 'open', so a granted
// read shows that the named child's rule was the one used.
TEST_F(SecurityRulesTest, NamedChildWinsOverWildcard) {
    auto r = Rules(R"({"rules":{"a":{"$k":{".read":"$k == 'open'"},"special":{".read":true}}}})");
    EXPECT_TRUE(Read(r, "/a/special"));
    EXPECT_TRUE(Read(r, "/a/open"));
    EXPECT_FALSE(Read(r, "/a/closed"));
}

TEST_F(SecurityRulesTest, NestedWildcardsBindEachLevel) {
    auto r = Rules(R"({"rules":{"routes":{"$uid":{"$terminal":{".write":"auth.uid == $uid && $terminal != 'locked'"}}}}})");
    // The path goes one level deeper than the rules. With $uid = u1 and $terminal = t1 the grant
    // is given at t1 and covers x below it.
    EXPECT_TRUE(Write(r, "/routes/u1/t1/x", json::object(), json::parse(R"({"routes":{"u1":{"t1":{"x":1}}}})")));
    EXPECT_FALSE(Write(r, "/routes/u1/locked/x", json::object(), json::parse(R"({"routes":{"u1":{"locked":{"x":1}}}})")));
    EXPECT_FALSE(Write(r, "/routes/u2/t1/x", json::object(), json::parse(R"({"routes":{"u2":{"t1":{"x":1}}}})")));
}

TEST_F(SecurityRulesTest, ValidateChecksTheNewValueAndSkipsDeletes) {
    // The J delimiter is needed because the rule text contains )" after isNumber(, which would end
    // a plain raw string too early.
    auto r = Rules(R"J({"rules":{"scores":{"$uid":{".write":true,".validate":"newData.isNumber()"}}}})J");
    EXPECT_TRUE(Write(r, "/scores/u1", json::object(), json::parse(R"({"scores":{"u1":5}})")));
    EXPECT_FALSE(Write(r, "/scores/u1", json::object(), json::parse(R"({"scores":{"u1":"five"}})")));
    // After the delete the new value is null, which is not a number, so the write could not pass
    // if .validate were still applied.
    EXPECT_TRUE(Write(r, "/scores/u1", json::parse(R"({"scores":{"u1":5}})"), json::object())) << "a delete is not validated";
}

TEST_F(SecurityRulesTest, ValidateReachesInsideTheWrittenValue) {
    auto r = Rules(R"J({"rules":{"p":{".write":true,"$id":{"name":{".validate":"newData.isString()"}}}}})J");
    // The write is made at /p, two levels above the .validate rule, which is then checked for the
    // children x and y. Child y has no name, so there is nothing to validate there; in the next
    // write its name is 5 and the whole write fails.
    EXPECT_TRUE(Write(r, "/p", json::object(), json::parse(R"({"p":{"x":{"name":"n"},"y":{"other":1}}})")));
    EXPECT_FALSE(Write(r, "/p", json::object(), json::parse(R"({"p":{"x":{"name":"n"},"y":{"name":5}}})")));
}

TEST_F(SecurityRulesTest, ValidateOnTheWayDownSeesTheMergedNode) {
    auto r = Rules(R"J({"rules":{"p":{".write":true,".validate":"newData.hasChildren(['must'])"}}})J");
    const json before = json::parse(R"({"p":{"must":1}})");
    // The written path is /p/other, but the rule sits on /p and looks at that node after the
    // merge. It finds "must" from the earlier tree; without it, as in the next write, the same
    // request is refused.
    EXPECT_TRUE(Write(r, "/p/other", before, json::parse(R"({"p":{"must":1,"other":2}})")));
    EXPECT_FALSE(Write(r, "/p/other", json::object(), json::parse(R"({"p":{"other":2}})")));
}

// Grants count from the root down to the written path. A write to /a/b/c passes the grant at b,
// but a write to /a stops above it. For /c the condition looks at the new value, so 1 is accepted
// and 2 is not.
TEST_F(SecurityRulesTest, WriteNeedsAGrantOnTheWayDown) {
    auto r = Rules(R"({"rules":{"a":{"b":{".write":true}},"c":{".write":"newData.val() == 1"}}})");
    EXPECT_TRUE(Write(r, "/a/b/c", json::object(), json::parse(R"({"a":{"b":{"c":1}}})")));
    EXPECT_FALSE(Write(r, "/a", json::object(), json::parse(R"({"a":{"b":1}})"))) << "a grant below does not reach up";
    EXPECT_TRUE(Write(r, "/c", json::object(), json::parse(R"({"c":1})")));
    EXPECT_FALSE(Write(r, "/c", json::object(), json::parse(R"({"c":2})")));
}

TEST_F(SecurityRulesTest, BadRulesFilesAreRefused) {
    // In order: no "rules" key, an expression that does not parse, a number where a boolean or an
    // expression belongs, two wildcards on one level, an unknown dotted key, a wildcard that no
    // parent level binds, and an extra key beside "rules". Loading fails at once, before any
    // request is judged.
    for (const char* bad : {R"({})", R"({"rules":{".read":"bogus("}})", R"({"rules":{".read":5}})",
                            R"({"rules":{"$a":{},"$b":{}}})", R"({"rules":{".frobnicate":true}})",
                            R"({"rules":{"a":{".read":"$nope == 1"}}})", R"({"rules":{},"extra":1})"}) {
        EXPECT_THROW(Rules(bad), std::invalid_argument) << bad;
    }
}

// The repo's rules files, through the service, with the fake verifier's tokens.
using DefaultRulesTest = RtdbFixture;

TEST_F(DefaultRulesTest, PlayersReachOnlyTheirOwnRecords) {
    for (const std::string node : {"users", "mp", "uids"}) {
        const std::string own = "/" + node + "/alice.json";
        EXPECT_EQ(As("alice", "PUT", own, R"("x")").status, 200) << node;
        EXPECT_EQ(As("alice", "GET", own).Json(), "x") << node;
        EXPECT_EQ(As("bob", "GET", own).status, 401) << node;
        Reply refused = As("bob", "PUT", own, R"("y")");
        EXPECT_EQ(refused.status, 401) << node;
        // The body is compared as text, so the spaces around the colon are part of what is
        // expected.
        EXPECT_EQ(refused.body, R"({"error" : "Permission denied"})");
        EXPECT_EQ(As("bob", "DELETE", own).status, 401) << node;
        EXPECT_EQ(As("alice", "GET", "/" + node + ".json").status, 401) << "the parent of " << node;
        EXPECT_EQ(Call("GET", own).status, 401) << "signed out, " << node;
    }
    // Bob's refused PUT and DELETE came after Alice's write, so reading "x" here shows that
    // neither of them changed the record.
    EXPECT_EQ(Admin("GET", "/uids/alice.json").Json(), "x");
}

TEST_F(DefaultRulesTest, GameWritesOfAPlayerAreAllowed) {
    EXPECT_EQ(As("alice", "PATCH", "/users/alice.json", R"({"coins":12.5})").status, 200);
    EXPECT_EQ(As("alice", "PUT", "/users/alice/statistics.json", R"({"totalRun":3})").status, 200);
    EXPECT_EQ(As("alice", "POST", "/users/alice/props/paint.json", R"({"id":"red"})").status, 200);
    // Alice cannot read /mp as a whole, yet this PATCH to it passes, because the update is judged
    // by the children it names. Bob's PATCH fails on the same ground, as it names alice.
    EXPECT_EQ(As("alice", "PATCH", "/mp.json", R"({"alice":"Ann"})").status, 200) << "StoreMPStatus merges into mp";
    EXPECT_EQ(As("bob", "PATCH", "/mp.json", R"({"alice":"Bob"})").status, 401);
    EXPECT_EQ(As("alice", "DELETE", "/mp/alice.json").status, 200);
    // The 12.5 from the first PATCH is still there after the writes to statistics and props, so
    // those did not replace the record around them.
    EXPECT_EQ(As("alice", "GET", "/users/alice/coins.json").Json(), json(12.5));
}

TEST_F(DefaultRulesTest, MultiPathUpdateIsAllOrNothing) {
    // The keys of a PATCH body may be paths, each checked against the rules. Bob's path is
    // refused, and that refuses the update as a whole; the later update names just Alice's own
    // paths and goes through.
    Reply r = As("alice", "PATCH", "/.json", R"({"users/alice/coins":1,"users/bob/coins":1000})");
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(Admin("GET", "/.json").body, "null") << "not even alice's part was written";
    EXPECT_EQ(As("alice", "PATCH", "/.json", R"({"users/alice/coins":1,"uids/alice":"Ann"})").status, 200);
}

// The steps build on each other and must keep their order. The refused requests have to leave the
// name with alice, or her later PUT and DELETE would not succeed. The last request repeats one
// that was refused earlier, and it passes now because the name was released in between.
TEST_F(DefaultRulesTest, UsernamesAreClaimedReleasedAndNeverTaken) {
    EXPECT_EQ(As("alice", "PUT", "/usernames/ann.json", R"("alice")").status, 200) << "claim a free name";
    EXPECT_EQ(As("bob", "GET", "/usernames/ann.json").Json(), "alice") << "any signed-in player reads names";
    EXPECT_EQ(Call("GET", "/usernames/ann.json").status, 401) << "signed out";
    EXPECT_EQ(As("bob", "PUT", "/usernames/ann.json", R"("bob")").status, 401) << "a taken name";
    EXPECT_EQ(As("bob", "DELETE", "/usernames/ann.json").status, 401) << "someone else's name";
    EXPECT_EQ(As("alice", "PUT", "/usernames/ann.json", R"("bob")").status, 401) << "giving a name away";
    // The name zed is free, so the refusal comes from the value: a claim has to store the caller's
    // own uid.
    EXPECT_EQ(As("bob", "PUT", "/usernames/zed.json", R"("alice")").status, 401) << "claiming for someone else";
    EXPECT_EQ(As("alice", "PUT", "/usernames/ann.json", R"("alice")").status, 200) << "keeping one's own";
    EXPECT_EQ(As("alice", "DELETE", "/usernames/ann.json").status, 200) << "releasing one's own";
    EXPECT_EQ(As("bob", "PUT", "/usernames/ann.json", R"("bob")").status, 200) << "a released name is free";
}

TEST_F(DefaultRulesTest, SharedNodesAreReadableButWrittenOnlyByTheOperator) {
    for (const std::string node : {"gameVersion", "testing", "CloudControl", "news"}) {
        const std::string path = "/" + node + ".json";
        // The operator writes first, so that Alice's read has a known value to return and her
        // refused writes have something they could have changed.
        EXPECT_EQ(Admin("PUT", path, R"({"v":1})").status, 200) << node;
        EXPECT_EQ(As("alice", "GET", path).Json(), json::parse(R"({"v":1})")) << node;
        EXPECT_EQ(As("alice", "PUT", path, R"({"v":2})").status, 401) << node;
        EXPECT_EQ(As("alice", "PATCH", path, R"({"v":2})").status, 401) << node;
        EXPECT_EQ(Call("GET", path).status, 401) << "signed out, " << node;
    }
    // The loop left {"v":1} in CloudControl, so this key does not exist. A permitted read of a
    // missing key answers null, not an error.
    EXPECT_EQ(As("alice", "GET", "/CloudControl/seasonExpireDate.json").body, "null");
    EXPECT_EQ(As("alice", "GET", "/.json").status, 401) << "the root is the operator's";
    // Alice tried to store 2 by PUT and by PATCH; the value is still the operator's 1.
    EXPECT_EQ(Admin("GET", "/testing/v.json").Json(), json(1));
}

TEST_F(DefaultRulesTest, BadTokensAreRefusedEvenForPublicNodes) {
    ASSERT_EQ(Admin("PUT", "/news.json", R"(["hello"])").status, 200);
    for (const std::string token : {"forged", "expired-token-xyz", "", "token-"}) {
        // The token goes straight into the query, so that malformed ones reach the service
        // unchanged. A bad token is refused outright and not treated as a signed-out caller with a
        // different message.
        Reply r = Call("GET", "/news.json?auth=" + token);
        EXPECT_EQ(r.status, 401) << "'" << token << "'";
        EXPECT_EQ(r.Error(), "Permission denied");
    }
    EXPECT_EQ(Call("GET", "/news.json?access_token=token-alice").status, 200) << "access_token works like auth";
    // One extra character is enough for a refusal, so the admin credential has to match in full
    // and not just at its start.
    EXPECT_EQ(Call("GET", "/news.json?auth=" + settings.adminCredential + "x").status, 401);
}

TEST_F(DefaultRulesTest, AccountDatabaseKeepsEachUserToThemselves) {
    // The ns parameter selects the account database, whose rules differ from those of the game
    // database used by the tests above.
    const std::string ns = "&ns=" + settings.accountNamespace;
    EXPECT_EQ(As("alice", "PUT", "/user/alice.json", R"({"UID":"alice","games":["citybus"]})", ns).status, 200);
    // The path games/1 addresses the second element of the stored list, so ["citybus"] becomes
    // ["citybus","other"] when it is read back as an array.
    EXPECT_EQ(As("alice", "PATCH", "/user/alice.json", R"({"games/1":"other"})", ns).status, 200);
    EXPECT_EQ(As("alice", "GET", "/user/alice/games.json", "", ns).Json(), json::parse(R"(["citybus","other"])"));
    EXPECT_EQ(As("bob", "GET", "/user/alice.json", "", ns).status, 401);
    EXPECT_EQ(As("bob", "PUT", "/user/alice.json", "{}", ns).status, 401);
    EXPECT_EQ(As("alice", "PUT", "/users/alice.json", "1", ns).status, 401) << "no users node in the account database";
}

TEST_F(DefaultRulesTest, AdminCredentialBypassesRulesButNotValidation) {
    EXPECT_EQ(Admin("PUT", "/anything/at/all.json", "1").status, 200);
    // The tree holds just the value written above, with the parents "anything" and "at" created on
    // the way.
    EXPECT_EQ(Admin("GET", "/.json").Json(), json::parse(R"({"anything":{"at":{"all":1}}})"));
    // Without the .json ending the key is "bad.key", and a dot is not allowed in a key. The answer
    // is 400 and not 401, since the path itself is invalid whoever asks.
    EXPECT_EQ(Admin("PUT", "/bad.key.json", "1").status, 400);
}

}  // namespace
}  // namespace citybus::test
