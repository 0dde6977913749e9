// The game binary's command line, tried as a new player would.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace citybus::test {
namespace {

#ifdef CITYBUS_GAME_BIN
// The command goes through a shell with 2>&1, so usage errors and normal output land in one
// string. A status of -1 stands for a pipe that never opened or a game that did not exit by
// itself, such as one ended by a signal.
std::pair<int, std::string> RunGame(const std::string& args) {
    const std::string cmd = std::string(CITYBUS_GAME_BIN) + " " + args + " 2>&1";
    FILE* pipe = ::popen(cmd.c_str(), "r");
    std::string out;
    // A line longer than 511 characters arrives in several pieces, which are joined again in out.
    char buf[512];
    while (pipe && std::fgets(buf, sizeof buf, pipe)) out += buf;
    // pclose waits for the game to end and returns a wait status, so the exit code has to be
    // unpacked from it before it is compared.
    const int status = pipe ? ::pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(GameCommandLineTest, RefusesWhatItCannotUseAndExplainsItself) {
    // The process id in the folder name keeps test runs going on side by side out of each other's
    // data.
    const std::string dir = (std::filesystem::temp_directory_path() / ("game-cli-" + std::to_string(::getpid()))).string();
    struct Case {
        std::string args;
        int status;
        std::string said;
    };
    const Case cases[] = {
        {"--frames abc", 2, "--frames"},
        {"--frames -1", 2, "--frames"},
        {"--frames 12x", 2, "--frames"},
        {"--frames", 2, "--frames"},
        {"--bogus", 2, "--bogus"},
        {"-h", 0, "Usage: citybus"},
        {"--help", 0, "citybus-data in the current folder"},
        {"--headless --frames 2 --data-dir " + dir, 0, "stopped after 2 frames"},
    };
    for (const auto& c : cases) {
        auto [status, out] = RunGame(c.args);
        EXPECT_EQ(status, c.status) << c.args << "\n" << out;
        EXPECT_NE(out.find(c.said), std::string::npos) << c.args << "\n" << out;
        // Exit status 2 marks a refused argument: the usage text must follow, and no frame may
        // have run.
        if (c.status == 2) {
            EXPECT_NE(out.find("Usage: citybus"), std::string::npos) << c.args << "\n" << out;
            EXPECT_EQ(out.find("stopped after"), std::string::npos) << c.args << " ran the game";
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
#endif

}  // namespace
}  // namespace citybus::test
