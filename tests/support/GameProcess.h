#pragma once
// A real citybus process for a test: headless, playing an input script in a data folder of its
// own, as a player on another device would. Several of them meet in one room of a real
// citybus-rooms.
//
//   GameProcess::Options o;
//   o.name = "ada";
//   o.script = "until-scene Menu 60\n...";
//   o.environment = {"CITYBUS_ROOMS_PORT=5055", ...};   // the settings, as scripts/play passes them
//   GameProcess ada(std::move(o));                     // started
//   ASSERT_EQ(ada.Wait(), 0) << ada.Transcript();
//
// The folder (script, data folder, transcript) is removed unless the test failed. A process still
// running when its helper goes is killed; a sanitizer report in its transcript fails the test.
// Like ServerProcess, it dies with the thread that started it.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace citybus::test {

class GameProcess {
public:
    struct Options {
        std::string name;                      // in messages and the folder's name
        std::string script;                    // the input script played
        std::vector<std::string> environment;  // NAME=value; the test's own CITYBUS_ variables are left out
        // A data folder to play in (another process's, to play on the same device); default: its own.
        std::filesystem::path dataDir;
    };

    explicit GameProcess(Options options);  // throws std::runtime_error if it cannot start
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    static constexpr int kKilled = -9;     // the status of a process ended by Kill() (or at Wait's limit)
    static constexpr int kTimedOut = -1;   // not ended (yet)

    // Waits for the end and gives the exit status (a signal as -signal). The limit is
    // only a guard against a hung game; a process still running then is killed and fails the test.
    int Wait(std::chrono::seconds limit = std::chrono::seconds(600));
    bool Running();        // reaps it when it has ended
    // The exit status once ended (a signal as -signal, so kKilled after Kill()).
    int Status() const { return ended_ ? status_ : kTimedOut; }
    void Kill();           // SIGKILL and reap: the player's device switched off mid-game
    std::string Transcript() const;  // what it printed so far (stdout and stderr)
    bool Printed(const std::string& text) const { return Transcript().find(text) != std::string::npos; }
    const std::filesystem::path& DataDir() const { return dataDir_; }
    const std::string& Name() const { return options_.name; }

    // The lines of the transcript that start with prefix, in order.
    std::vector<std::string> LinesStartingWith(const std::string& prefix) const;

private:
    void Reaped(int status);

    Options options_;
    std::filesystem::path root_, dataDir_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false, killed_ = false;
};

// Waits for every process in turn (see GameProcess::Wait); the statuses in the same order.
std::vector<int> WaitAll(const std::vector<GameProcess*>& processes,
                         std::chrono::seconds limit = std::chrono::seconds(600));

}  // namespace citybus::test
