/*
 * Sends requests through the REST client to loopback servers and follows each promise to its
 * outcome. A reply with a success status goes to the Then step. An error status, a transport
 * failure or an exception thrown by that step ends in Catch. The handlers store what they saw in
 * locals captured by reference, and each test pumps the main loop until those are filled.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "engine/core/Json.h"
#include "packages/firebase/RestClient.h"
#include "tests/support/TestServer.h"
#include "tests/support/EngineTest.h"

namespace fbtest {

struct SignInBody {
    std::string email;
    std::string password;
    // Left out of the initializer in the test, so the default of true has to appear in the
    // serialized body.
    bool returnSecureToken = true;
};
CITYBUS_JSON_FIELDS(SignInBody, email, password, returnSecureToken)

}  // namespace fbtest

namespace {

using citybus::test::HttpExchange;
using citybus::test::ServerReply;
using citybus::test::LoopbackHttpServer;
using citybus::test::PumpUntil;
using firebase::RequestException;
using firebase::RestClient;
using firebase::RestRequest;
using firebase::RestResponse;

class FirebaseRestClient : public citybus::test::EngineTest {};

TEST_F(FirebaseRestClient, PostsJsonBodyAndHandsTheReplyToThen) {
    LoopbackHttpServer server([](const HttpExchange&) { return ServerReply{200, R"({"idToken":"T1"})"}; });
    RestRequest request;
    request.uri = server.base() + "/v1/accounts:signInWithPassword";
    // The space is deliberate: the recorded target must show it as %20.
    request.params = {{"key", "api key"}};
    request.timeout = 10;
    std::optional<std::string> idToken;
    // Set on both outcomes, so a failed request ends the wait early and shows up as a missing
    // idToken.
    bool done = false;
    RestClient::Post(request, fbtest::SignInBody{"a@b.c", "pw \"1\""})
        .Then([&](const RestResponse& r) {
            EXPECT_EQ(r.statusCode, 200);
            idToken = engine::Json::parse(r.text).at("idToken").get<std::string>();
            done = true;
        })
        .Catch([&](const std::exception&) { done = true; });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    EXPECT_EQ(idToken, "T1");
    HttpExchange seen = server.Requests().at(0);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.target, "/v1/accounts:signInWithPassword?key=api%20key");
    EXPECT_EQ(seen.headers["content-type"], "application/json");
    // The quotes inside the password must be escaped, and the fields follow the order in which
    // they were listed for JSON.
    EXPECT_EQ(seen.body, R"({"email":"a@b.c","password":"pw \"1\"","returnSecureToken":true})");
}

TEST_F(FirebaseRestClient, CatchGetsServiceErrorsAndFailuresOfTheSuccessStep) {
    // One handler serves both outcomes: a target starting with /bad gets an error status, and
    // anything else a valid reply that lacks idToken.
    LoopbackHttpServer server([](const HttpExchange& ex) {
        if (ex.target.rfind("/bad", 0) == 0)
            return ServerReply{400, R"({"error":{"code":400,"message":"EMAIL_EXISTS","errors":[]}})"};
        return ServerReply{200, R"({"kind":"x"})"};
    });
    std::optional<RequestException> serviceError;
    // Must stay false: a 400 reply skips the success step even though the exchange itself
    // completed.
    bool thenRan = false;
    RestClient::Post(RestRequest{server.base() + "/bad", {}, {}, "{}", 10})
        .Then([&](const RestResponse&) { thenRan = true; })
        .Catch([&](const std::exception& e) { serviceError = RequestException::From(e); });

    // The status here is 200, so the failure comes from at(), which throws for the missing key;
    // the promise carries that exception to Catch.
    std::optional<std::string> stepFailure;
    RestClient::Post(RestRequest{server.base() + "/good", {}, {}, "{}", 10})
        .Then([](const RestResponse& r) { engine::Json::parse(r.text).at("idToken"); })  // the reply lacks it
        .Catch([&](const std::exception& e) { stepFailure = e.what(); });

    // The two requests are in flight together and may finish in either order, so the wait covers
    // both. It also keeps the captured locals alive until both handlers have run.
    ASSERT_TRUE(PumpUntil([&] { return serviceError && stepFailure; }));
    EXPECT_FALSE(thenRan);
    EXPECT_TRUE(serviceError->isHttpError());
    EXPECT_EQ(serviceError->statusCode(), 400);
    // The message is taken from inside the nested error object, whereas the database replies carry
    // error as a plain string.
    EXPECT_EQ(serviceError->serverMessage(), "EMAIL_EXISTS");
    EXPECT_NE(serviceError->body().find("\"code\":400"), std::string::npos);
    EXPECT_NE(stepFailure->find("idToken"), std::string::npos);
}

TEST_F(FirebaseRestClient, TimeoutAndRefusalAreNetworkErrors) {
    // The delay of 900 ms exceeds the 0.2 limit of the first request, so that one is abandoned
    // before its reply.
    LoopbackHttpServer server([](const HttpExchange&) { return ServerReply{200, "{}", std::chrono::milliseconds(900)}; });
    std::optional<RequestException> timedOut, refused;
    // With no Then in between, Catch is attached directly to the request's own promise.
    RestClient::Patch(RestRequest{server.base() + "/user/u1.json", {{"auth", "tok"}}, {}, "{}", 0.2})
        .Catch([&](const std::exception& e) { timedOut = RequestException::From(e); });
    // The limit of 5 is generous, so the refusal by the unused port, not the timer, is meant to
    // end this request.
    RestClient::Get(RestRequest{"http://127.0.0.1:" + std::to_string(LoopbackHttpServer::UnusedPort()) + "/", {}, {}, {}, 5})
        .Catch([&](const std::exception& e) { refused = RequestException::From(e); });
    ASSERT_TRUE(PumpUntil([&] { return timedOut && refused; }));
    EXPECT_TRUE(timedOut->isNetworkError());
    EXPECT_TRUE(refused->isNetworkError());
}

}  // namespace
