// The addresses and cache headers the room server reads from its settings and from the cloud.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "server/common/http/Url.h"

namespace citybus::test {
namespace {

using server::http::MaxAgeSeconds;
using server::http::SplitHttpAddress;

TEST(ServerUrlTest, AddressesSplitIntoOriginPathAndQuery) {
    struct Case {
        std::string address;
        bool valid;
        std::string origin, path, query;
    };
    const Case cases[] = {
        {"http://127.0.0.1:9000/v1/jwks", true, "http://127.0.0.1:9000", "/v1/jwks", ""},
        {"https://db.example/", true, "https://db.example", "/", ""},
        {"https://db.example", true, "https://db.example", "", ""},
        {"http://h:1/root?ns=game&x=1", true, "http://h:1", "/root", "ns=game&x=1"},
        {"http://h?ns=game", true, "http://h", "", "ns=game"},
        {"http://", false, "", "", ""},
        {"http:///path", false, "", "", ""},
        {"ftp://h/x", false, "", "", ""},
        {"/etc/keys.json", false, "", "", ""},
        {"", false, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const auto got = SplitHttpAddress(c.address);
        ASSERT_EQ(got.has_value(), c.valid);
        if (!got) continue;
        EXPECT_EQ(got->origin, c.origin);
        EXPECT_EQ(got->path, c.path);
        EXPECT_EQ(got->query, c.query);
    }
}

TEST(ServerUrlTest, MaxAgeIsReadAndCappedWithoutThrowing) {
    const std::pair<std::string, std::optional<int>> cases[] = {
        {"public, max-age=3600", 3600},
        {"max-age=0", 0},
        {"no-cache", std::nullopt},
        {"", std::nullopt},
        {"max-age=, max-age=7", 7},
        {"max-age=abc", std::nullopt},
        // An absurd value from the wire is capped instead of overflowing.
        {"max-age=99999999999999999999999999", 365 * 24 * 3600},
    };
    for (const auto& [header, want] : cases) EXPECT_EQ(MaxAgeSeconds(header), want) << header;
}

TEST(ServerUrlTest, PercentDecodingOfPathsAndQueryTexts) {
    struct Case {
        const char* text;
        bool plusIsSpace;
        std::optional<std::string> decoded;
    };
    const Case cases[] = {
        {"a+b%2Bc+", true, "a b+c "},
        {"a+b%2Bc+", false, "a+b+c+"},
        {"%41%62c%2f", false, "Abc/"},
        {"eyJhbGci.OiJFUzI1NiJ9-_", true, "eyJhbGci.OiJFUzI1NiJ9-_"},
        {"", true, ""},
        {"50%", false, std::nullopt},
        {"%4", true, std::nullopt},
        {"%zz", true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(server::http::PercentDecode(c.text, c.plusIsSpace), c.decoded);
    }
    const auto query = server::http::ParseQuery("auth=a+b%3D&print=pretty&bad=%zz");
    ASSERT_EQ(query.count("auth"), 1u);
    EXPECT_EQ(query.find("auth")->second, "a b=");
    EXPECT_EQ(query.find("print")->second, "pretty");
    EXPECT_EQ(query.count("bad"), 0u);
}

}  // namespace
}  // namespace citybus::test
