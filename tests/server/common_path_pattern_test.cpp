// Route patterns: what each kind takes and captures, and that long paths cost no recursion.
#include <pthread.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "server/cloud/Http.h"
#include "server/common/PathPattern.h"

namespace citybus::test {
namespace {

using server::PathPattern;

TEST(PathPatternTest, MatchesAndCapturesByKind) {
    struct Case {
        PathPattern pattern;
        std::string path;
        bool matches;
        std::string captured;
    };
    const Case cases[] = {
        {"/v1/token", "/v1/token", true, ""},
        {"/v1/token", "/v1/token/", false, ""},
        {"/", "", false, ""},
        {PathPattern::Suffix(".json"), "/users/u1.json", true, "/users/u1"},
        {PathPattern::Suffix(".json"), ".json", true, ""},
        {PathPattern::Suffix(".json"), "/users/u1.jso", false, ""},
        {PathPattern::Prefix("/files/"), "/files/a/b.mp4", true, "a/b.mp4"},
        {PathPattern::Prefix("/files/"), "/files/", true, ""},
        {PathPattern::Prefix("/files/"), "/file", false, ""},
        {PathPattern::Segment("/v2/free/"), "/v2/free/1.2.3.4", true, "1.2.3.4"},
        {PathPattern::Segment("/v2/free/"), "/v2/free/1/2", false, ""},
        {PathPattern::Segment("/", "/json"), "/8.8.8.8/json", true, "8.8.8.8"},
        {PathPattern::Segment("/", "/json"), "//json", true, ""},
        {PathPattern::Segment("/", "/json"), "/json", false, ""},
        {PathPattern::Segment("/", "/json"), "/a/b/json", false, ""},
        {PathPattern::Word("/v1/accounts:"), "/v1/accounts:signUp", true, "signUp"},
        {PathPattern::Word("/v1/accounts:"), "/v1/accounts:", false, ""},
        {PathPattern::Word("/v1/accounts:"), "/v1/accounts:sign_up", false, ""},
        {PathPattern::Word("/v1/accounts:"), "/v1/accounts:a/b", false, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> captures = {"stale"};
        EXPECT_EQ(c.pattern.Match(c.path, captures), c.matches) << c.path;
        if (c.matches && !c.captured.empty()) {
            EXPECT_EQ(captures, std::vector<std::string>{c.captured}) << c.path;
        }
    }
}

TEST(PathPatternTest, RefusesARouteWrittenAsARegularExpression) {
    for (const char* route : {"/files/(.*)", "(.*)\\.json", "/([^/]*)/json/?", "/v1/accounts:[A-Za-z]+"})
        EXPECT_THROW(PathPattern{route}, std::invalid_argument) << route;
}

// The router runs on a 128 KiB stack over a path far past any request-line limit; a matcher that
// recursed per character would overflow it.
TEST(PathPatternTest, LongPathsRouteOnASmallStack) {
    struct Job {
        cloud::Router router;
        std::string path = "/" + std::string(1 << 20, 'p') + ".json";
        std::vector<int> hits;
    } job;
    job.router.Add("GET", PathPattern::Prefix("/files/"), [](const cloud::Request&) { return cloud::Response{}; });
    job.router.Add("GET", PathPattern::Segment("/", "/json"), [](const cloud::Request&) { return cloud::Response{}; });
    job.router.Add("*", PathPattern::Suffix(".json"), [](const cloud::Request& req) {
        cloud::Response res;
        res.status = static_cast<int>(req.matches.at(0).size());
        return res;
    });
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 128 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attr,
                  [](void* arg) -> void* {
                      auto* j = static_cast<Job*>(arg);
                      cloud::Request req;
                      req.method = "GET";
                      req.path = j->path;
                      if (auto res = j->router.Dispatch(req)) j->hits.push_back(res->status);
                      return nullptr;
                  },
                  &job),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(job.hits, std::vector<int>{1 << 20 | 1});
}

}  // namespace
}  // namespace citybus::test
