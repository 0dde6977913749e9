// Refusals of bad paths, keys and bodies, with Firebase's status codes and texts.
#include "server/cloud/rtdb/RtdbError.h"
#include "tests/server/RtdbFixture.h"

namespace citybus::test {
namespace {

using nlohmann::json;

// Sends requests that break one rule each and checks the status, the exact error text and that the
// stored tree is unchanged. The table covers paths, keys, JSON syntax and depth, with paths of a
// chosen depth built by a small helper that leaves the .json suffix to its caller. The tests after
// it check the other side of the limits, a lowered cap on values per write, PATCH bodies that are
// valid JSON but no object, and an unsupported method.
std::string DeepPath(int depth) {
    std::string p;
    for (int i = 0; i < depth; ++i) p += "/k";
    return p;
}

// Paths and bodies are std::string because some are put together at run time, such as a key of 769
// bytes or 100000 brackets.
struct BadRequest {
    const char* name;
    std::string method;
    std::string path;
    std::string body;
    std::string error;
};

void PrintTo(const BadRequest& c, std::ostream* os) { *os << c.name; }

class RtdbValidationTest : public RtdbFixture, public ::testing::WithParamInterface<BadRequest> {};

TEST_P(RtdbValidationTest, RefusedWithFirebaseText) {
    const BadRequest& c = GetParam();
    // Written first so that a refused request that cleared or replaced the tree would show in the
    // last check.
    ASSERT_EQ(Admin("PUT", "/keep.json", "1").status, 200);
    Reply r = Admin(c.method, c.path, c.body);
    EXPECT_EQ(r.status, 400) << r.body;
    EXPECT_EQ(r.Error(), c.error);
    // Compared as raw text, since the spaces around the colon are lost once the reply is parsed.
    // rfind with position 0 matches only at the start.
    EXPECT_EQ(r.body.rfind("{\"error\" : ", 0), 0u) << r.body;
    EXPECT_EQ(Admin("GET", "/.json").Json(), json::parse(R"({"keep":1})")) << "a refused write changes nothing";
}

// Positions are line:column, counted from 1 and pointing at the key's opening quote. In {"a.b": 1}
// the brace is column 1 and the quote column 2.
const std::string kKeyAt12 =
    "Invalid data; couldn't parse key beginning at 1:2. Key value can't be empty or contain $ # [ ] / or .";

// Depth adds path and data: 30 levels plus a, b and c make 33, one over the limit, and a PATCH key
// such as a/b counts as two. In NestedBadKeyPosition "a$" is also a value on the first line, where
// it is allowed, so the error must point at the key on the second. The control-character paths are
// split into two literals because the b would otherwise be read as another hex digit of the
// escape. HugeNesting never closes its brackets, yet must be reported as too deep and not as
// unparsable.
INSTANTIATE_TEST_SUITE_P(
    Cases, RtdbValidationTest,
    ::testing::Values(
        BadRequest{"DotInPath", "GET", "/a.b.json", "", cloud::RtdbError::kInvalidPath},
        BadRequest{"DollarInPath", "PUT", "/a$b.json", "1", cloud::RtdbError::kInvalidPath},
        BadRequest{"HashInPath", "GET", "/a#b.json", "", cloud::RtdbError::kInvalidPath},
        BadRequest{"BracketsInPath", "DELETE", "/a[0].json", "", cloud::RtdbError::kInvalidPath},
        BadRequest{"ControlCharInPath", "PUT", std::string("/a\x01") + "b.json", "1", cloud::RtdbError::kInvalidPath},
        BadRequest{"DelInPath", "PUT", std::string("/a\x7F") + "b.json", "1", cloud::RtdbError::kInvalidPath},
        BadRequest{"BrokenUtf8InPath", "PUT", std::string("/a\xFF") + "b.json", "1", cloud::RtdbError::kInvalidPath},
        BadRequest{"KeyOver768Bytes", "PUT", "/" + std::string(769, 'k') + ".json", "1", cloud::RtdbError::kInvalidPath},
        BadRequest{"PathDeeperThan32", "GET", DeepPath(33) + ".json", "", cloud::RtdbError::kTooDeep},
        BadRequest{"PathPlusDataDeeperThan32", "PUT", DeepPath(30) + ".json", R"({"a":{"b":{"c":1}}})",
                   cloud::RtdbError::kTooDeep},
        BadRequest{"PatchPathPlusDataDeeperThan32", "PATCH", DeepPath(30) + ".json", R"({"a/b":{"c":1}})",
                   cloud::RtdbError::kTooDeep},
        BadRequest{"EmptyKeyInBody", "PUT", "/a.json", R"({"": 1})", kKeyAt12},
        BadRequest{"DotKeyInBody", "PUT", "/a.json", R"({"a.b": 1})", kKeyAt12},
        BadRequest{"SlashKeyInPutBody", "PUT", "/a.json", R"({"a/b": 1})", kKeyAt12},
        BadRequest{"NestedBadKeyPosition", "PUT", "/a.json", "{\"ok\": {\"x\": \"a$\",\n \"a$\": 1}}",
                   "Invalid data; couldn't parse key beginning at 2:2. Key value can't be empty or contain $ # [ ] / or ."},
        BadRequest{"BadKeyInsidePatchValue", "PATCH", "/a.json", R"({"x/y": {"b]": 1}})",
                   "Invalid data; couldn't parse key beginning at 1:10. Key value can't be empty or contain $ # [ ] / or ."},
        BadRequest{"BadPatchPathKey", "PATCH", "/a.json", R"({"x/y.z": 1})", kKeyAt12},
        BadRequest{"EmptyPatchPathKey", "PATCH", "/a.json", R"({"": 1})", kKeyAt12},
        BadRequest{"EmptyBody", "PUT", "/a.json", "", cloud::RtdbError::kUnparsable},
        BadRequest{"TruncatedObject", "PUT", "/a.json", R"({"a":)", cloud::RtdbError::kUnparsable},
        BadRequest{"TrailingComma", "POST", "/a.json", "[1,]", cloud::RtdbError::kUnparsable},
        BadRequest{"BareWord", "PATCH", "/a.json", "hello", cloud::RtdbError::kUnparsable},
        BadRequest{"BrokenUtf8InBody", "PUT", "/a.json", "\"\xC3\x28\"", cloud::RtdbError::kUnparsable},
        BadRequest{"NumberOverflow", "PUT", "/a.json", "1e400", cloud::RtdbError::kUnparsable},
        BadRequest{"HugeNesting", "PUT", "/a.json", std::string(100000, '['), cloud::RtdbError::kTooDeep}),
    [](const auto& info) { return std::string(info.param.name); });

using RtdbLimitTest = RtdbFixture;

TEST_F(RtdbLimitTest, LimitsThemselvesAreAllowed) {
    EXPECT_EQ(Admin("PUT", "/" + std::string(768, 'k') + ".json", "1").status, 200);
    // The path gives 31 levels and the key a one more, exactly the 32 allowed.
    EXPECT_EQ(Admin("PUT", DeepPath(31) + ".json", R"({"a":1})").status, 200);
    EXPECT_EQ(Admin("GET", DeepPath(31) + "/a.json").Json(), json(1));
}

TEST_F(RtdbLimitTest, ValuesPerWriteAreCapped) {
    // Set before Open, so that the database opened for this test works with the lower cap.
    settings.maxValuesPerWrite = 50;
    Open();
    std::string array = "[0";
    for (int i = 1; i < 60; ++i) array += "," + std::to_string(i);
    array += "]";
    std::string paths = "{";
    // Builds 60 separate paths, so the cap has to count values across a whole PATCH and not for
    // each path alone.
    for (int i = 0; i < 60; ++i) paths += (i ? ",\"" : "\"") + std::string("usernames/n") + std::to_string(i) + "\":\"u\"";
    paths += "}";
    for (const auto& [method, body] : {std::pair<const char*, std::string>{"PUT", array}, {"POST", array}, {"PATCH", paths}}) {
        Reply r = As("u", method, "/users/u.json", body);
        EXPECT_EQ(r.status, 400) << method;
        EXPECT_NE(r.Error().find("maximum number of values (50)"), std::string::npos) << r.body;
    }
    EXPECT_EQ(Admin("GET", "/.json").body, "null") << "nothing was written";
    // The cap counts values per write, so a small array at the same path still passes.
    EXPECT_EQ(Admin("PUT", "/users/u.json", "[1,2,3]").status, 200);
}

TEST_F(RtdbLimitTest, PatchBodyMustBeAnObject) {
    // Each of these is well-formed JSON, so the refusal comes from the type of the body and not
    // from its syntax.
    for (const char* body : {"[1,2]", "5", "\"text\"", "null"}) {
        Reply r = Admin("PATCH", "/a.json", body);
        EXPECT_EQ(r.status, 400) << body;
        EXPECT_EQ(r.Error().rfind("Invalid data; ", 0), 0u) << r.body;
    }
}

TEST_F(RtdbLimitTest, UnknownMethodIsRefused) {
    Reply r = Admin("OPTIONS", "/a.json");
    EXPECT_EQ(r.status, 405);
    EXPECT_FALSE(r.Error().empty());
}

}  // namespace
}  // namespace citybus::test
