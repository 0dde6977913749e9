#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

#include "engine/Engine.h"
#include "engine/net/WebRequest.h"
#include "tests/support/TestServer.h"
#include "tests/support/EngineTest.h"

namespace {

using citybus::test::HttpExchange;
using citybus::test::ServerReply;
using citybus::test::LoopbackHttpServer;
using citybus::test::PumpUntil;
using citybus::test::WaitForPosted;
using engine::WebRequest;

class WebRequestTest : public citybus::test::EngineTest {};

TEST_F(WebRequestTest, GetDeliversBodyDuringAFrameOnTheMainThread) {
    LoopbackHttpServer server([](const HttpExchange&) { return ServerReply{200, "{\"a\":1}"}; });
    auto request = WebRequest::Get(server.base() + "/thing.json?x=1");
    std::thread::id completedOn;
    int completions = 0;
    request->completed.push_back([&](WebRequest&) {
        completedOn = std::this_thread::get_id();
        ++completions;
    });
    request->SendWebRequest();

    // The answer is in, but nothing changes until a frame runs.
    ASSERT_TRUE(WaitForPosted());
    EXPECT_FALSE(request->isDone);
    EXPECT_EQ(completions, 0);
    engine::MainLoop::Step();

    ASSERT_TRUE(request->isDone);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(completedOn, std::this_thread::get_id());
    EXPECT_EQ(request->result, WebRequest::Result::Success);
    EXPECT_EQ(request->responseCode, 200);
    EXPECT_EQ(request->downloadHandler.text, "{\"a\":1}");
    EXPECT_TRUE(request->error.empty());
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].method, "GET");
    EXPECT_EQ(server.Requests()[0].target, "/thing.json?x=1");
}

struct MethodCase {
    std::shared_ptr<WebRequest> (*make)(const std::string& url);
    const char* method;
    const char* body;
};

TEST_F(WebRequestTest, EachMethodSendsItsVerbBodyAndHeaders) {
    const MethodCase cases[] = {
        {[](const std::string& u) { return WebRequest::Post(u, "{\"p\":1}"); }, "POST", "{\"p\":1}"},
        {[](const std::string& u) { return WebRequest::Put(u, "\"text\""); }, "PUT", "\"text\""},
        {[](const std::string& u) { return WebRequest::Patch(u, "{\"k\":2}"); }, "PATCH", "{\"k\":2}"},
        {[](const std::string& u) { return WebRequest::Delete(u); }, "DELETE", ""},
        {[](const std::string& u) { return WebRequest::Put(u, ""); }, "PUT", ""},
    };
    LoopbackHttpServer server([](const HttpExchange& ex) { return ServerReply{200, ex.method}; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        auto request = c.make(server.base() + "/node.json");
        request->SetRequestHeader("X-Test", "one");
        request->SetRequestHeader("x-test", "two");  // the same header, replaced
        request->SendWebRequest();
        ASSERT_TRUE(PumpUntil([&] { return request->isDone; }));
        EXPECT_EQ(request->downloadHandler.text, c.method);
        HttpExchange seen = server.Requests().back();
        EXPECT_EQ(seen.method, c.method);
        EXPECT_EQ(seen.body, c.body);
        EXPECT_EQ(seen.headers["x-test"], "two");
        if (*c.body) {
            EXPECT_EQ(seen.headers["content-type"], "application/json");
        }
    }
}

TEST_F(WebRequestTest, ErrorStatusKeepsTheBodyAndIsNotANetworkError) {
    LoopbackHttpServer server([](const HttpExchange&) { return ServerReply{401, "{\"error\" : \"Permission denied\"}"}; });
    auto request = WebRequest::Get(server.base() + "/secret.json");
    request->SendWebRequest();
    ASSERT_TRUE(PumpUntil([&] { return request->isDone; }));
    EXPECT_EQ(request->result, WebRequest::Result::ProtocolError);
    EXPECT_TRUE(request->isHttpError());
    EXPECT_FALSE(request->isNetworkError());
    EXPECT_EQ(request->responseCode, 401);
    EXPECT_EQ(request->downloadHandler.text, "{\"error\" : \"Permission denied\"}");
    EXPECT_NE(request->error.find("401"), std::string::npos);
}

TEST_F(WebRequestTest, RefusedConnectionIsANetworkError) {
    auto request = WebRequest::Get("http://127.0.0.1:" + std::to_string(LoopbackHttpServer::UnusedPort()) + "/x.json");
    request->SendWebRequest();
    ASSERT_TRUE(PumpUntil([&] { return request->isDone; }));
    EXPECT_EQ(request->result, WebRequest::Result::ConnectionError);
    EXPECT_TRUE(request->isNetworkError());
    EXPECT_EQ(request->responseCode, 0);
    EXPECT_FALSE(request->error.empty());
}

TEST_F(WebRequestTest, AReplyLongerThanItsBoundFailsAndKeepsNoneOfIt) {
    struct Case {
        int status;
        std::size_t bytes, bound;
        bool fails;
    };
    const Case cases[] = {
        {200, 64, 64, false},
        {200, 65, 64, true},
        {500, 65, 64, true},  // an error page is bounded too
        {200, 3u << 20, 1u << 20, true},
    };
    for (const Case& c : cases) {
        LoopbackHttpServer server([&](const HttpExchange&) { return ServerReply{c.status, std::string(c.bytes, ' ')}; });
        auto request = WebRequest::Get(server.base() + "/big.json");
        request->maxResponseBytes = c.bound;
        request->SendWebRequest();
        ASSERT_TRUE(PumpUntil([&] { return request->isDone; }));
        EXPECT_EQ(request->isNetworkError(), c.fails) << c.bytes << " " << request->error;
        if (!c.fails) continue;
        EXPECT_TRUE(request->downloadHandler.text.empty()) << c.bytes;
        EXPECT_NE(request->error.find("larger than"), std::string::npos) << request->error;
    }
}

TEST_F(WebRequestTest, SlowServerFailsAsANetworkErrorAfterTheTimeout) {
    LoopbackHttpServer server([](const HttpExchange&) { return ServerReply{200, "late", std::chrono::milliseconds(800)}; });
    auto request = WebRequest::Get(server.base() + "/slow.json");
    request->timeout = 0.2;
    request->SendWebRequest();
    ASSERT_TRUE(PumpUntil([&] { return request->isDone; }));
    EXPECT_TRUE(request->isNetworkError());
    EXPECT_NE(request->error.find("timed out"), std::string::npos) << request->error;
    EXPECT_TRUE(request->downloadHandler.text.empty());
}

TEST_F(WebRequestTest, ASlowRequestDoesNotHoldUpAnother) {
    LoopbackHttpServer server([](const HttpExchange& ex) {
        if (ex.target == "/slow") return ServerReply{200, "slow", std::chrono::milliseconds(3000)};
        return ServerReply{200, "fast"};
    });
    auto slow = WebRequest::Get(server.base() + "/slow");
    slow->SendWebRequest();
    ASSERT_TRUE(PumpUntil([&] { return server.Requests().size() == 1; }));
    auto fast = WebRequest::Get(server.base() + "/fast");
    fast->SendWebRequest();
    ASSERT_TRUE(PumpUntil([&] { return fast->isDone; }));
    EXPECT_EQ(fast->downloadHandler.text, "fast");
    EXPECT_FALSE(slow->isDone);
}

engine::Routine FetchInRoutine(std::shared_ptr<WebRequest> request, std::string* seen, bool* finished) {
    co_await request->SendWebRequest();
    *seen = request->downloadHandler.text;
    *finished = true;
}

engine::Routine PollInRoutine(std::shared_ptr<WebRequest> request, long* code) {
    request->SendWebRequest();
    // A raw pointer: GCC 12 destroys a lambda temporary in a co_await expression twice.
    co_await engine::WaitUntil([r = request.get()] { return r->isDone; });
    *code = request->responseCode;
}

engine::Routine AwaitSentInRoutine(std::shared_ptr<WebRequest> request, std::string* seen) {
    request->SendWebRequest();
    co_await *request;
    *seen = request->downloadHandler.text;
}

TEST_F(WebRequestTest, RoutinesAwaitOrPollCompletion) {
    LoopbackHttpServer server([](const HttpExchange& ex) { return ServerReply{ex.target == "/a" ? 200 : 404, "body"}; });
    std::string seen;
    bool finished = false;
    long code = 0;
    engine::RoutineRunner::Run(FetchInRoutine(WebRequest::Get(server.base() + "/a"), &seen, &finished));
    engine::RoutineRunner::Run(PollInRoutine(WebRequest::Get(server.base() + "/b"), &code));
    std::string awaited;
    engine::RoutineRunner::Run(AwaitSentInRoutine(WebRequest::Get(server.base() + "/a"), &awaited));
    ASSERT_TRUE(PumpUntil([&] { return finished && code != 0 && !awaited.empty(); }));
    EXPECT_EQ(seen, "body");
    EXPECT_EQ(code, 404);
    EXPECT_EQ(awaited, "body");
}

TEST_F(WebRequestTest, ARequestIsSentOnce) {
    auto request = WebRequest::Get("http://127.0.0.1:" + std::to_string(LoopbackHttpServer::UnusedPort()) + "/");
    request->SendWebRequest();
    EXPECT_THROW(request->SendWebRequest(), std::logic_error);
    ASSERT_TRUE(PumpUntil([&] { return request->isDone; }));
}

TEST_F(WebRequestTest, AFailingCompletionActionDoesNotStopTheNext) {
    LoopbackHttpServer server([](const HttpExchange&) { return ServerReply{200, "ok"}; });
    auto request = WebRequest::Get(server.base() + "/");
    bool secondRan = false;
    request->completed.push_back([](WebRequest&) { throw std::runtime_error("boom"); });
    request->completed.push_back([&](WebRequest&) { secondRan = true; });
    request->SendWebRequest();
    ASSERT_TRUE(PumpUntil([&] { return request->isDone; }));
    EXPECT_TRUE(secondRan);
    EXPECT_TRUE(engine::Debug::Contains("boom"));
}

// Completion actions hold game state; the worker thread must never be the one to let go of it.
TEST_F(WebRequestTest, RequestsAndTheirActionsAreReleasedOnTheMainThread) {
    LoopbackHttpServer server([](const HttpExchange&) { return ServerReply{200, "ok"}; });
    struct Probe {
        std::thread::id main;
        std::atomic<int>* onMain;
        std::atomic<int>* elsewhere;
        ~Probe() { ++*(std::this_thread::get_id() == main ? onMain : elsewhere); }
    };
    constexpr int kRequests = 64;
    std::atomic<int> onMain{0}, elsewhere{0};
    for (int i = 0; i < kRequests; ++i) {
        auto request = WebRequest::Get(server.base() + "/r" + std::to_string(i));
        // Built in place: a temporary copy would count itself as released on the main thread.
        std::shared_ptr<Probe> probe(new Probe{std::this_thread::get_id(), &onMain, &elsewhere});
        request->completed.push_back([probe](WebRequest&) {});
        request->SendWebRequest();  // the test lets go at once: from here on only the engine holds it
    }
    EXPECT_TRUE(PumpUntil([&] { return onMain + elsewhere == kRequests; }));
    EXPECT_EQ(elsewhere, 0);
    EXPECT_EQ(onMain, kRequests);
}

}  // namespace
