/*
 * Checks how addresses are put together, from single encoded values up to complete database
 * addresses, without sending a request. Encoding works on one value or one path segment,
 * parameters are then merged into the query the base already has, and the client combines both
 * with its root and token. The table-driven tests compare whole addresses, so the order of
 * parameters matters too.
 */
#include <gtest/gtest.h>

#include <string>

#include "packages/firebase/DatabaseClient.h"
#include "packages/firebase/Url.h"

namespace {

using firebase::DatabaseClient;
using firebase::Url;

TEST(FirebaseUrl, QueryValuesArePercentEncoded) {
    // These are the characters that need no encoding, so they pass through unchanged.
    EXPECT_EQ(Url::Encode("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(Url::Encode("a b&c=d/e?f#g+h%"), "a%20b%26c%3Dd%2Fe%3Ff%23g%2Bh%25");
    // Encoding goes byte by byte: this letter takes two bytes in UTF-8 and so gives two escapes.
    EXPECT_EQ(Url::Encode("é"), "%C3%A9");
}

TEST(FirebaseUrl, PathSegmentsAreEncodedOneByOne) {
    EXPECT_EQ(Url::EncodePath("users/u1/cs/"), "users/u1/cs/");
    // Slashes separate segments and are kept, but a percent sign is data. An escape already in the
    // input is therefore encoded again, turning %2F into %252F, and cannot decode into a separator
    // later.
    EXPECT_EQ(Url::EncodePath("a b/c?d/e%2Ff"), "a%20b/c%3Fd/e%252Ff");
    EXPECT_EQ(Url::EncodePath(""), "");
    // Empty segments are preserved, so slashes are neither merged nor trimmed.
    EXPECT_EQ(Url::EncodePath("//"), "//");
}

struct QueryCase {
    std::string base;
    firebase::QueryParams params;
    std::string url;
};

TEST(FirebaseUrl, ParamsJoinTheBaseQuery) {
    // A new parameter replaces one of the same name and goes to the end, wherever the old one
    // stood: auth=old&ns=game with auth=new gives ns=game&auth=new. A base ending in a bare
    // question mark gets no stray ampersand.
    const QueryCase cases[] = {
        {"http://h/v1/token", {{"key", "abc"}}, "http://h/v1/token?key=abc"},
        {"http://h/x.json?ns=accounts", {{"auth", "t.o+k"}}, "http://h/x.json?ns=accounts&auth=t.o%2Bk"},
        {"http://h/x.json?ns=game&auth=old", {{"auth", "new"}}, "http://h/x.json?ns=game&auth=new"},
        {"http://h/x.json?auth=old&ns=game", {{"auth", "new"}}, "http://h/x.json?ns=game&auth=new"},
        {"http://h/x.json?", {{"a", "1"}, {"b", "2"}}, "http://h/x.json?a=1&b=2"},
        {"http://h/x.json?ns=game", {}, "http://h/x.json?ns=game"},
    };
    for (const auto& c : cases) EXPECT_EQ(Url::WithQuery(c.base, c.params), c.url) << c.base;
}

struct DatabaseUrlCase {
    std::string root;
    std::string token;
    std::string path;
    std::string url;
};

TEST(FirebaseUrl, DatabaseAddressIsRootPathDotJsonWithTheRootQueryAndAuth) {
    // A slash at the end of the root or the start of the path does not double up. A trailing slash
    // on the path is kept, so users/u1/cs/ ends in cs/.json, and an empty path addresses the root
    // as /.json. The root's own query moves behind the path, with auth last.
    const DatabaseUrlCase cases[] = {
        {"http://127.0.0.1:9000", "", "users/u1/info", "http://127.0.0.1:9000/users/u1/info.json"},
        {"http://127.0.0.1:9000/", "", "/users/u1", "http://127.0.0.1:9000/users/u1.json"},
        {"http://127.0.0.1:9000?ns=game", "", "gameVersion", "http://127.0.0.1:9000/gameVersion.json?ns=game"},
        {"http://127.0.0.1:9000/?ns=game", "tok", "users/u1/cs/", "http://127.0.0.1:9000/users/u1/cs/.json?ns=game&auth=tok"},
        {"https://db.example.test", "a b&c", "mp", "https://db.example.test/mp.json?auth=a%20b%26c"},
        // Each segment is encoded, so it names exactly one key and cannot reach into the query.
        {"http://h", "", "usernames/Bus Driver", "http://h/usernames/Bus%20Driver.json"},
        {"http://h?ns=game", "t", "usernames/a?auth=x&b", "http://h/usernames/a%3Fauth%3Dx%26b.json?ns=game&auth=t"},
        {"http://h", "", "usernames/a%2Fb", "http://h/usernames/a%252Fb.json"},
        {"http://h", "", "users/Zürich/info", "http://h/users/Z%C3%BCrich/info.json"},
        {"http://h?ns=game", "", "", "http://h/.json?ns=game"},
    };
    for (const auto& c : cases) {
        DatabaseClient client(c.root);
        // Cases with an empty token expect no auth parameter at all.
        client.SetAuthToken(c.token);
        EXPECT_EQ(client.BuildUrl(c.path), c.url) << c.root << " " << c.path;
    }
}

}  // namespace
