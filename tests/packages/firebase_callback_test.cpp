/*
 * Settles callbacks and promises by hand, with no server or frame pumping, and checks which
 * attached actions run and in what order. Callback tests attach actions to a shared result and
 * then succeed or fail it. Promise tests attach a chain and then resolve or reject its head, so a
 * failure travels down to the catch step. The last test joins several callbacks into one and
 * varies the order in which the parts settle. Most actions write to a local log, which makes their
 * order comparable.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "packages/firebase/DatabaseCallback.h"
#include "packages/firebase/Promise.h"
#include "tests/support/EngineTest.h"

namespace {

using firebase::Promise;
using firebase::RequestException;

class FirebaseCallback : public citybus::test::EngineTest {};

// Builds the failure used by several tests. The last argument is the text that what() returns, so
// the expected log lines below repeat it exactly.
RequestException Denied() {
    return RequestException(RequestException::Kind::Http, 401, "Permission denied", "{\"error\":\"Permission denied\"}",
                            "HTTP 401: Permission denied");
}

TEST_F(FirebaseCallback, ActionsRunInOrderOnTheirSideOnly) {
    std::vector<std::string> log;
    firebase::TextCallback callback;
    callback.OnSuccess([&](const std::string& t) { log.push_back("a:" + t); })
        .OnError([&](const RequestException&) { log.push_back("error"); })
        .OnSuccess([&](const std::string& t) { log.push_back("b:" + t); });
    // Both success actions receive the same raw text, quotes included, in the order they were
    // attached, although an error action sits between them.
    callback.Succeed("\"x\"");
    callback.Fail(Denied());  // settled already: ignored
    EXPECT_EQ(log, (std::vector<std::string>{"a:\"x\"", "b:\"x\""}));

    // The log is shared with the first half, so it must be emptied before the failing callback
    // writes its own entries.
    log.clear();
    firebase::NoValueCallback failing;
    failing.OnSuccess([&] { log.push_back("success"); })
        .OnError([&](const RequestException& e) { log.push_back("1:" + std::to_string(e.statusCode())); })
        .OnError([&](const RequestException& e) { log.push_back(std::string("2:") + e.what()); });
    failing.Fail(Denied());
    EXPECT_EQ(log, (std::vector<std::string>{"1:401", "2:HTTP 401: Permission denied"}));
}

TEST_F(FirebaseCallback, CopiesShareOneResultAndLateActionsRunAtOnce) {
    firebase::FlagCallback original;
    // A copy is a second handle on the same result, so settling either one settles both.
    firebase::FlagCallback copy = original;
    bool seen = false;
    copy.Succeed(true);
    EXPECT_TRUE(original.isDone());
    // The result is already in, so the action has to run inside this call; nothing is pumped
    // before the check that follows.
    original.OnSuccess([&](bool flag) { seen = flag; });
    EXPECT_TRUE(seen);
}

TEST_F(FirebaseCallback, AThrowingActionIsLoggedAndTheNextStillRuns) {
    bool second = false;
    firebase::ValueCallback callback;
    // The exception must stay inside the callback: it goes to the debug log, and neither the
    // caller of Succeed nor the next action sees it.
    callback.OnSuccess([](const firebase::Value&) { throw std::runtime_error("bad handler"); })
        .OnSuccess([&](const firebase::Value& v) { second = std::get<std::int64_t>(v) == 5; });
    callback.Succeed(firebase::Value(std::int64_t{5}));
    EXPECT_TRUE(second);
    EXPECT_TRUE(engine::Debug::Contains("bad handler"));
}

TEST_F(FirebaseCallback, PromiseChainsRouteEveryFailureToCatch) {
    std::vector<std::string> log;
    // Taking std::exception lets one handler serve both the plain runtime_error and the
    // RequestException cases.
    auto record = [&](const std::exception& e) { log.push_back(std::string("caught:") + e.what()); };

    Promise<int> ok;
    ok.Then([&](int v) { log.push_back("then:" + std::to_string(v)); }).Catch(record);
    ok.Resolve(7);

    Promise<int> throws;
    // The throw turns the promise returned by this Then into a rejected one. The next step is
    // skipped and the same exception reaches Catch.
    throws.Then([](int) { throw std::runtime_error("no idToken in reply"); })
        .Then([&] { log.push_back("not reached"); })
        .Catch(record);
    throws.Resolve(1);

    Promise<int> rejected;
    rejected.Then([&](int) { log.push_back("not reached"); }).Catch(record);
    rejected.Reject(Denied());

    bool late = false;
    // A settled promise keeps its value, so this second Then on the same promise still gets 7.
    ok.Then([&](int v) { late = v == 7; });  // attached after it settled

    EXPECT_EQ(log, (std::vector<std::string>{"then:7", "caught:no idToken in reply", "caught:HTTP 401: Permission denied"}));
    EXPECT_TRUE(late);
}

// Each case settles three parts in the order given ('s' succeed, 'f' fail); the whole must stay open
// until the last and then report the first failure in part order.
TEST_F(FirebaseCallback, WhenAllSettlesOnlyOnceEveryPartHas) {
    struct Case {
        std::vector<int> order;  // part indices, in the order they settle
        std::string outcomes;    // per part: 's' or 'f'
        int failedStatus;        // 0: the whole succeeds
    };
    const Case cases[] = {
        {{0, 1, 2}, "sss", 0},
        {{2, 1, 0}, "sss", 0},
        {{0, 1, 2}, "sfs", 403},
        {{1, 0, 2}, "ssf", 403},
        {{2, 0, 1}, "fsf", 401},
    };
    for (const auto& c : cases) {
        // The parts are default constructed and still open, so each can be settled by index in the
        // order the case asks for.
        std::vector<firebase::NoValueCallback> parts(3);
        auto all = firebase::WhenAll(parts);
        int succeeded = 0, failed = 0, status = 0;
        all.OnSuccess([&] { ++succeeded; }).OnError([&](const RequestException& e) {
            ++failed;
            status = static_cast<int>(e.statusCode());
        });
        for (std::size_t n = 0; n < c.order.size(); ++n) {
            // Checked before each part settles, including the last one, so an early failure must
            // not close the whole. In the fsf case part 2 fails first with 403, then part 0 with
            // 401, and the whole still waits for part 1 before reporting 401.
            EXPECT_FALSE(all.isDone()) << c.outcomes << ": settled before its last part";
            const int i = c.order[n];
            if (c.outcomes[i] == 's') {
                parts[i].Succeed();
            } else {
                // Part 0 fails with a status of its own, which shows whether the reported failure
                // follows part order or time order.
                parts[i].Fail(RequestException(RequestException::Kind::Http, i == 0 ? 401 : 403, "no", "{}", "no"));
            }
        }
        EXPECT_EQ(succeeded, c.failedStatus == 0 ? 1 : 0) << c.outcomes;
        EXPECT_EQ(failed, c.failedStatus == 0 ? 0 : 1) << c.outcomes;
        EXPECT_EQ(status, c.failedStatus) << c.outcomes;
    }
    int emptyDone = 0;
    // With no parts there is no later event to trigger completion, so the joined callback must
    // already be settled when the action is attached.
    firebase::WhenAll({}).OnSuccess([&] { ++emptyDone; });
    EXPECT_EQ(emptyDone, 1) << "nothing to wait for";
}

}  // namespace
