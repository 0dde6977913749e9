// One table for the database key rule and the UTF-8 check under it, as the game's client and the
// local database each apply them: a key one side refuses, the other must refuse too.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Utf8.h"
#include "packages/firebase/DatabaseKey.h"
#include "server/cloud/rtdb/DbPath.h"

namespace citybus::test {
namespace {

struct KeyCase {
    const char* name;
    std::string key;
    bool utf8;
    bool key_ok;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyRuleTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyRuleTest, ClientAndServerAgree) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(engine::utf8::IsValid(c.key), c.utf8);
    EXPECT_EQ(firebase::DatabaseKey::IsValid(c.key), c.key_ok) << "client";
    EXPECT_EQ(cloud::DbPath::IsValidKey(c.key), c.key_ok) << "server";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyRuleTest,
    ::testing::Values(KeyCase{"Plain", "Bus Driver", true, true}, KeyCase{"Query", "who?a=b&c", true, true},
                      KeyCase{"Percent", "50%2F50", true, true}, KeyCase{"TwoByte", "Z\xC3\xBCrich", true, true},
                      KeyCase{"FourByte", "\xF0\x9F\x9A\x8C", true, true},
                      KeyCase{"Longest", std::string(768, 'k'), true, true},
                      KeyCase{"PushId", "-NpushId_0123", true, true}, KeyCase{"Empty", "", true, false},
                      KeyCase{"TooLong", std::string(769, 'k'), true, false}, KeyCase{"Slash", "a/b", true, false},
                      KeyCase{"Dot", "a.b", true, false}, KeyCase{"Dollar", "a$", true, false},
                      KeyCase{"Hash", "#a", true, false}, KeyCase{"Brackets", "a[1]", true, false},
                      KeyCase{"Tab", "a\tb", true, false}, KeyCase{"Delete", "a\x7F", true, false},
                      KeyCase{"CutShort", "\xE2\x82", false, false}, KeyCase{"StrayByte", "a\xFF", false, false},
                      KeyCase{"LoneContinuation", "\x80", false, false},
                      KeyCase{"Overlong", "\xC0\xAF", false, false},
                      KeyCase{"Surrogate", "\xED\xA0\x80", false, false},
                      KeyCase{"PastU10FFFF", "\xF4\x90\x80\x80", false, false}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace citybus::test
