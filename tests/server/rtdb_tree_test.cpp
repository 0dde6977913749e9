// What the database stores and reads back: arrays, deletes, pruning, updates, query options.
#include <set>

#include "server/cloud/rtdb/PushIdGenerator.h"
#include "tests/server/RtdbFixture.h"

namespace citybus::test {
namespace {

using nlohmann::json;

// Sends requests through the fixture and compares what is read back with literal JSON. The table
// cases each run a list of writes and then one read, covering array conversion, pruning of empty
// nodes and merging by path. The tests after them cover what one read cannot show: number types,
// the reply of each method, query options, namespaces and reopening. The last test calls the push
// id generator directly with chosen times, so that it does not depend on the clock.
struct Step {
    const char* method;
    const char* path;
    const char* body;
};

// The steps run in order against one database, and the read follows the last of them. An empty
// list reads a database nothing was written to.
struct TreeCase {
    const char* name;
    std::vector<Step> steps;
    const char* readPath;
    const char* expected;  // JSON text of the read
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.name; }

class RtdbTreeTest : public RtdbFixture, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(RtdbTreeTest, ReadsBackWhatFirebaseWould) {
    const TreeCase& c = GetParam();
    for (const auto& s : c.steps) {
        Reply r = Admin(s.method, s.path, s.body);
        // A refused step ends the case here, so the final comparison is never made against a
        // half-prepared tree.
        ASSERT_EQ(r.status, 200) << s.method << " " << s.path << ": " << r.body;
    }
    Reply read = Admin("GET", c.readPath);
    ASSERT_EQ(read.status, 200);
    // Parsed values are compared, so key order and spacing in the reply do not matter.
    EXPECT_EQ(read.Json(), json::parse(c.expected)) << read.body;
}

// Whether index keys read back as an array depends on how full it would be: keys 0 and 2 fill two
// of three slots and give ["a",null,"c"], while keys 2 and 4 fill two of five and stay an object.
// The similar-sibling cases use '!' and '-', which sort before '/', and '0', which sorts right
// after it, so a subtree range that is one character too wide picks up a neighbour. The lambda's
// names become part of the test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, RtdbTreeTest,
    ::testing::Values(
        TreeCase{"MissingNodeReadsNull", {}, "/nothing/here.json", "null"},
        TreeCase{"DenseArray", {{"PUT", "/a.json", "[1,2,3]"}}, "/a.json", "[1,2,3]"},
        TreeCase{"ArrayWithHoleKeepsItsSlot", {{"PUT", "/a.json", "[1,null,3]"}}, "/a.json", "[1,null,3]"},
        TreeCase{"MoreThanHalfFilledReadsAsArray", {{"PUT", "/a.json", R"({"0":"a","2":"c"})"}}, "/a.json",
                 R"(["a",null,"c"])"},
        TreeCase{"HalfFilledStaysObject", {{"PUT", "/a.json", R"({"2":"c","4":"e"})"}}, "/a.json",
                 R"({"2":"c","4":"e"})"},
        TreeCase{"LeadingZeroKeyIsNoIndex", {{"PUT", "/a.json", R"({"0":"a","01":"b"})"}}, "/a.json",
                 R"({"0":"a","01":"b"})"},
        TreeCase{"NestedArraysConvertEachLevel", {{"PUT", "/a.json", R"({"x":[[1],[2,3]]})"}}, "/a.json",
                 R"({"x":[[1],[2,3]]})"},
        TreeCase{"PutReplacesTheSubtree",
                 {{"PUT", "/a.json", R"({"b":1,"c":2})"}, {"PUT", "/a.json", R"({"d":3})"}}, "/a.json", R"({"d":3})"},
        TreeCase{"PutNullDeletesAndPrunesParents",
                 {{"PUT", "/a/b/c.json", "1"}, {"PUT", "/a/b/c.json", "null"}}, "/.json", "null"},
        TreeCase{"PutEmptyObjectDeletes", {{"PUT", "/a/b.json", R"({"c":1})"}, {"PUT", "/a/b.json", "{}"}}, "/a.json",
                 "null"},
        TreeCase{"NullsInsideABodyAreNotStored", {{"PUT", "/a.json", R"({"b":null,"c":{"d":null},"e":{}})"}},
                 "/.json", "null"},
        TreeCase{"DeleteKeepsSiblings",
                 {{"PUT", "/a.json", R"({"b":{"c":1},"d":2})"}, {"DELETE", "/a/b/c.json", ""}}, "/a.json",
                 R"({"d":2})"},
        TreeCase{"ChildWriteReplacesPrimitiveParent", {{"PUT", "/a.json", "5"}, {"PUT", "/a/b.json", "1"}}, "/a.json",
                 R"({"b":1})"},
        TreeCase{"PrimitiveReplacesObject", {{"PUT", "/a.json", R"({"b":1})"}, {"PUT", "/a.json", "7"}}, "/.json",
                 R"({"a":7})"},
        TreeCase{"ChildOfPrimitiveReadsNull", {{"PUT", "/a.json", "7"}}, "/a/b.json", "null"},
        TreeCase{"SubtreeReadLeavesOutSimilarSiblings",
                 {{"PUT", "/a/x.json", "1"}, {"PUT", "/a!.json", "2"}, {"PUT", "/a-b/c.json", "3"}}, "/a.json",
                 R"({"x":1})"},
        TreeCase{"SubtreeDeleteLeavesOutSimilarSiblings",
                 {{"PUT", "/a/x.json", "1"}, {"PUT", "/a!.json", "2"}, {"PUT", "/a0.json", "3"}, {"DELETE", "/a.json", ""}},
                 "/.json", R"({"a!":2,"a0":3})"},
        TreeCase{"PatchMergesMultiplePaths",
                 {{"PUT", "/u.json", R"({"x":1,"y":{"z":2,"w":3}})"},
                  {"PATCH", "/u.json", R"({"y/z":5,"k":true,"x":null})"}},
                 "/u.json", R"({"k":true,"y":{"w":3,"z":5}})"},
        TreeCase{"PatchNullPrunes", {{"PUT", "/u/a/b.json", "1"}, {"PATCH", "/u.json", R"({"a/b":null})"}}, "/.json",
                 "null"},
        TreeCase{"PatchOfOneKeyLikeStoreCoins",
                 {{"PUT", "/users/u1.json", R"({"coins":1.5,"dailySpin":2})"},
                  {"PATCH", "/users/u1.json", R"({"coins":30.25})"}},
                 "/users/u1.json", R"({"coins":30.25,"dailySpin":2})"},
        TreeCase{"TrailingSlashBeforeJson", {{"PUT", "/a/b/.json", "\"v\""}}, "/a/b.json", "\"v\""},
        TreeCase{"UnicodeKeysAndValues", {{"PUT", "/n/\xC3\xA9t\xC3\xA9.json", "\"\xE2\x9C\x93 ok/\\\"q\\\"\""}},
                 "/n.json", "{\"\xC3\xA9t\xC3\xA9\":\"\xE2\x9C\x93 ok/\\\"q\\\"\"}"}),
    [](const auto& info) { return std::string(info.param.name); });

using RtdbReplyTest = RtdbFixture;

TEST_F(RtdbReplyTest, NumbersKeepTheirKind) {
    ASSERT_EQ(Admin("PUT", "/n.json", R"({"f":12.5,"i":3,"neg":-7,"whole":1.0,"big":9007199254740993,"tiny":1e-9})").status,
              200);
    Reply r = Admin("GET", "/n.json");
    const json v = r.Json();
    EXPECT_TRUE(v["f"].is_number_float());
    EXPECT_EQ(v["f"].get<double>(), 12.5);
    EXPECT_TRUE(v["i"].is_number_integer());
    EXPECT_EQ(v["neg"].get<int>(), -7);
    // 1.0 must not collapse into the integer 1, although the two compare equal as JSON numbers;
    // hence the checks of kind as well as value.
    EXPECT_TRUE(v["whole"].is_number_float());
    // This is 2^53 + 1, the first positive integer a double cannot hold. A detour through double
    // would return a value ending in 992.
    EXPECT_EQ(v["big"].get<std::int64_t>(), 9007199254740993);
    EXPECT_EQ(v["tiny"].get<double>(), 1e-9);
    // The comma is part of the check: it rules out "3.0". It relies on another key following "i"
    // in the reply.
    EXPECT_NE(r.body.find("\"i\":3,"), std::string::npos) << r.body;
    EXPECT_NE(r.body.find("\"big\":9007199254740993"), std::string::npos) << r.body;
}

TEST_F(RtdbReplyTest, RepliesOfEachMethod) {
    Reply put = Admin("PUT", "/a.json", R"({"b":null,"c":[1,2]})");
    EXPECT_EQ(put.status, 200);
    // The null child is gone from the reply, so PUT answers with what was kept and not with the
    // body as sent.
    EXPECT_EQ(put.Json(), json::parse(R"({"c":[1,2]})")) << "PUT replies the data written";

    // The key c/0 reaches into the first slot of the array written above. Unlike PUT, the reply
    // keeps both the path key and the null.
    Reply patch = Admin("PATCH", "/a.json", R"({"c/0":9,"d":null})");
    EXPECT_EQ(patch.status, 200);
    EXPECT_EQ(patch.Json(), json::parse(R"({"c/0":9,"d":null})")) << "PATCH replies its body";

    Reply del = Admin("DELETE", "/a.json");
    EXPECT_EQ(del.status, 200);
    EXPECT_EQ(del.body, "null");
    EXPECT_EQ(Admin("GET", "/a.json").body, "null");
}

TEST_F(RtdbReplyTest, PostCreatesChildrenUnderSortedPushIds) {
    std::vector<std::string> names;
    for (int i = 0; i < 5; ++i) {
        // The raw string stops after the letter p, and the index and closing quote are appended,
        // giving {"id":"p0"} up to {"id":"p4"}.
        Reply r = Admin("POST", "/users/u1/props/paint.json", R"({"id":"p)" + std::to_string(i) + "\"}");
        ASSERT_EQ(r.status, 200);
        names.push_back(r.Json().at("name").get<std::string>());
        EXPECT_EQ(names.back().size(), 20u);
    }
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // is_sorted accepts equal neighbours, so duplicates need this check of their own.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    const json stored = Admin("GET", "/users/u1/props/paint.json").Json();
    ASSERT_EQ(stored.size(), 5u);
    // Ties a returned name to its own body: the fourth POST sent p3.
    EXPECT_EQ(stored[names[3]]["id"], "p3");
}

TEST_F(RtdbReplyTest, PatchOverlappingPathsIsRefusedAndWritesNothing) {
    ASSERT_EQ(Admin("PUT", "/x.json", R"({"keep":1})").status, 200);
    // One path lies inside another in the first two bodies, with the deeper one listed first. In
    // the third, "a" and "a/" are the same path once the trailing slash is dropped.
    for (const char* body : {R"({"x/y":5,"x":1})", R"({"a/b/c":1,"a/b":2})", R"({"a":1,"a/":2})"}) {
        Reply r = Call("PATCH", "/.json?auth=" + settings.adminCredential, body);
        EXPECT_EQ(r.status, 400) << body;
        EXPECT_FALSE(r.Error().empty());
    }
    // None of a, a/b or x/y may appear: a refused PATCH must not leave the part it could have
    // applied.
    EXPECT_EQ(Admin("GET", "/.json").Json(), json::parse(R"({"x":{"keep":1}})"));
    EXPECT_EQ(Admin("PATCH", "/.json", R"({"a/b":1,"a/c":2})").status, 200) << "siblings do not overlap";
}

TEST_F(RtdbReplyTest, ShallowTruncatesObjectChildren) {
    ASSERT_EQ(Admin("PUT", "/s.json", R"({"a":{"x":1},"b":2,"c":"t","d":[1]})").status, 200);
    // Objects and arrays both shrink to true, while primitives keep their value.
    EXPECT_EQ(Admin("GET", "/s.json", "", "&shallow=true").Json(), json::parse(R"({"a":true,"b":2,"c":"t","d":true})"));
    EXPECT_EQ(Admin("GET", "/s/b.json", "", "&shallow=true").Json(), json(2));
    EXPECT_EQ(Admin("GET", "/none.json", "", "&shallow=true").body, "null");
    // Children whose names share a start, around the '/' that separates keys.
    ASSERT_EQ(Admin("PUT", "/t.json", R"({"a":{"x":{"y":1}},"a b":2,"a0":{"z":3},"a!":4,"b":{"c":{"d":5}}})").status, 200);
    EXPECT_EQ(Admin("GET", "/t.json", "", "&shallow=true").Json(),
              json::parse(R"({"a":true,"a b":2,"a0":true,"a!":4,"b":true})"));

    EXPECT_EQ(Admin("PUT", "/s.json", "1", "&shallow=true").status, 400) << "shallow is for reads only";
    EXPECT_EQ(Admin("GET", "/s.json", "", "&shallow=true&orderBy=\"$key\"").status, 400);
    // Had the PUT gone through, /s would be the number 1 and this child would read null.
    EXPECT_EQ(Admin("GET", "/s/b.json").Json(), json(2)) << "the refused PUT changed nothing";
}

TEST_F(RtdbReplyTest, PrintSilentAndPretty) {
    Reply silent = Admin("PUT", "/p.json", R"({"a":1})", "&print=silent");
    EXPECT_EQ(silent.status, 204);
    EXPECT_EQ(silent.body, "");
    // Silent drops the body of a read too, so even a GET of existing data answers 204.
    EXPECT_EQ(Admin("GET", "/p.json", "", "&print=silent").status, 204);

    Reply pretty = Admin("GET", "/p.json", "", "&print=pretty");
    EXPECT_EQ(pretty.status, 200);
    // Only the presence of a line break is checked, which leaves the exact indentation free to
    // change.
    EXPECT_NE(pretty.body.find('\n'), std::string::npos);
    EXPECT_EQ(pretty.Json(), json::parse(R"({"a":1})"));

    EXPECT_EQ(Admin("GET", "/p.json", "", "&print=loud").status, 400);
}

TEST_F(RtdbReplyTest, NamespacesAreSeparateDatabases) {
    // Sent without ns, yet read back below under the game namespace, which is therefore the
    // default. Both writes use the same path, so a shared tree would return "accounts" twice.
    ASSERT_EQ(Admin("PUT", "/user/u1.json", R"({"n":"game"})").status, 200);
    ASSERT_EQ(Admin("PUT", "/user/u1.json", R"({"n":"accounts"})", "&ns=" + settings.accountNamespace).status, 200);
    EXPECT_EQ(Admin("GET", "/user/u1/n.json", "", "&ns=" + settings.gameNamespace).Json(), "game");
    EXPECT_EQ(Admin("GET", "/user/u1/n.json", "", "&ns=" + settings.accountNamespace).Json(), "accounts");
    EXPECT_EQ(Admin("GET", "/user/u1/n.json", "", "&ns=elsewhere").status, 404);
}

TEST_F(RtdbReplyTest, DataSurvivesReopening) {
    ASSERT_EQ(Admin("PATCH", "/users/u1.json", R"({"coins":7.5,"multiplayerTicket":3})").status, 200);
    // Opens again between the write and the read, so the values have to come from what was stored.
    Open();
    EXPECT_EQ(Admin("GET", "/users/u1.json").Json(), json::parse(R"({"coins":7.5,"multiplayerTicket":3})"));
}

TEST(PushIdGeneratorTest, SameMillisecondCountsUpAndSortsAfter) {
    // One generator makes all the ids, since the order within a millisecond depends on what it
    // issued before.
    cloud::PushIdGenerator gen;
    const std::string alphabet = cloud::PushIdGenerator::kAlphabet;
    const std::int64_t t = 1700000000123;
    std::vector<std::string> ids;
    for (int i = 0; i < 200; ++i) ids.push_back(gen.NextAt(t));
    ids.push_back(gen.NextAt(t + 1));
    // This id must still sort after the one for t + 1, so the earlier time cannot simply be
    // encoded as given.
    ids.push_back(gen.NextAt(t - 50));  // the clock stepped back
    for (const auto& id : ids) {
        ASSERT_EQ(id.size(), 20u);
        EXPECT_EQ(id.find_first_not_of(alphabet), std::string::npos) << id;
    }
    // The vector is in order of creation, so this checks that plain byte order of the ids equals
    // creation order, across the step back too.
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
    // The first eight characters are the time, most significant first.
    std::int64_t decoded = 0;
    // Each character is a base 64 digit whose value is its position in the alphabet. Eight of them
    // hold 48 bits, enough for a time in milliseconds.
    for (int i = 0; i < 8; ++i) decoded = decoded * 64 + static_cast<std::int64_t>(alphabet.find(ids[0][static_cast<std::size_t>(i)]));
    EXPECT_EQ(decoded, t);
    EXPECT_EQ(ids[0].substr(0, 8), ids[199].substr(0, 8));
    // With equal time prefixes, the remaining twelve characters are what keeps ids of one
    // millisecond apart.
    EXPECT_NE(ids[0].substr(8), ids[1].substr(8));
}

}  // namespace
}  // namespace citybus::test
