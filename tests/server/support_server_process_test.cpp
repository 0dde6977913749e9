// The server-process test helper judges how a server ended, and keeps the evidence when it failed.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/ServerProcess.h"

namespace citybus::test {
namespace {

// A shell stand-in for a server: writes its port file, then runs `then`; `onTerm` is what it does on SIGTERM.
ServerProcess::Options FakeServer(const std::string& onTerm, const std::string& then = "true") {
    ServerProcess::Options o;
    o.name = "fake-server";
    o.binary = "/bin/sh";
    // The strings are captured by value because this function object outlives the call that
    // received them by reference.
    o.arguments = [onTerm, then](const ServerProcess& p, int) {
        // The handler text sits between single quotes, so onTerm must not contain any. The shell
        // runs a trap only once the current command ends, so the short sleeps keep the answer to
        // SIGTERM quick.
        const std::string script = "trap '" + onTerm + "' TERM; echo started; echo 4242 > \"$1/port\"; " + then +
                                   "; while :; do sleep 0.02; done";
        // With sh -c, the first argument after the script becomes $0, so "sh" fills that place and
        // the data directory arrives as $1.
        return std::vector<std::string>{"-c", script, "sh", p.DataDir().string()};
    };
    o.ready = [](int) { return true; };
    return o;
}

TEST(ServerProcessTest, AStopEndingInFaultFailsTheTestWithTheLog) {
    struct Case {
        const char* onTerm;
        const char* failure;  // nullptr: a clean end
    };
    // The last case exits with status 0, so only its output can give the fault away.
    const Case cases[] = {
        {"exit 0", nullptr},
        {"exit 3", "exited with status 3"},
        {"trap - SEGV; kill -SEGV $$", "died of signal 11"},
        {"echo SUMMARY: AddressSanitizer: heap-use-after-free >&2; exit 0", "sanitizer report"},
    };
    for (const auto& c : cases) {
        std::filesystem::path root;
        {
            ServerProcess server(FakeServer(c.onTerm));
            EXPECT_EQ(server.Port(), 4242);
            root = server.Root();
            if (c.failure) {
                // Catches the failure that Stop reports, so it does not fail this test, and
                // requires its text to contain the given words.
                EXPECT_NONFATAL_FAILURE(server.Stop(), c.failure);
            } else {
                server.Stop();
            }
            EXPECT_FALSE(server.Running());
        }
        // Checked after the inner block, once the destructor has had its chance to clean up.
        EXPECT_EQ(std::filesystem::exists(root / "server.log"), c.failure != nullptr)
            << c.onTerm << ": the log is kept exactly when the server faulted";
        std::error_code ec;
        // The directory of a faulted server stays behind, so the test removes it.
        std::filesystem::remove_all(root, ec);
    }
}

TEST(ServerProcessTest, TheLogOfAFaultReachesTheTestOutput) {
    std::filesystem::path root;
    {
        ServerProcess server(FakeServer("echo the-last-words >&2; exit 1"));
        root = server.Root();
        EXPECT_NONFATAL_FAILURE(server.Stop(), "the-last-words");
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

TEST(ServerProcessTest, KillIsExpectedButADeathOfItsOwnIsNot) {
    {
        ServerProcess server(FakeServer("exit 0"));
        server.Kill();
        EXPECT_FALSE(server.Running());
    }
    std::filesystem::path root;
    {
        ServerProcess server(FakeServer("exit 0", "sleep 0.1; kill -SEGV $$"));
        root = server.Root();
        // The shell kills itself after about 0.1 s, so this wait lets that happen well before Kill
        // is called.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // Its own death counts, not the kill that came after.
        EXPECT_NONFATAL_FAILURE(server.Kill(), "died of signal 11");
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

TEST(ServerProcessTest, AServerThatCannotStartThrowsWithItsLog) {
    ServerProcess::Options o = FakeServer("exit 0");
    // This script exits without writing a port file, so the constructor has to give up and throw.
    o.arguments = [](const ServerProcess&, int) {
        return std::vector<std::string>{"-c", "echo no-such-setting >&2; exit 1"};
    };
    try {
        ServerProcess server(std::move(o));
        FAIL() << "started";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("no-such-setting"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace citybus::test
