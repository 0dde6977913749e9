#include "tests/support/GameProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/ChildProcess.h"
#include "tests/support/ServerProcess.h"

namespace citybus::test {
namespace {

constexpr std::size_t kShown = 48 * 1024;

std::string Tail(const std::string& text) { return child::Tail(text, kShown); }

}  // namespace

GameProcess::GameProcess(Options options) : options_(std::move(options)) {
#ifndef CITYBUS_GAME_BIN
    throw std::runtime_error("citybus was not built (CITYBUS_GAME_BIN undefined)");
#else
    root_ = child::MakeTempFolder("citybus-" + options_.name);
    dataDir_ = options_.dataDir.empty() ? root_ / "data" : options_.dataDir;
    std::filesystem::create_directories(dataDir_);
    const std::string scriptFile = (root_ / "player.script").string();
    std::ofstream(scriptFile) << options_.script;
    pid_ = child::Spawn({CITYBUS_GAME_BIN, "--headless", "--input", scriptFile, "--data-dir", dataDir_.string()},
                        options_.environment, root_ / "transcript.txt");
#endif
}

GameProcess::~GameProcess() {
    if (Running()) {
        ADD_FAILURE() << options_.name << " was still playing when the test ended:\n" << Tail(Transcript());
        Kill();
    }
    if (child::CurrentTestFailed()) {
        std::cerr << options_.name << ": the test failed; its script, data and transcript are kept in " << root_.string() << "\n";
        return;
    }
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

void GameProcess::Reaped(int status) {
    ended_ = true;
    pid_ = -1;
    if (WIFEXITED(status))
        status_ = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        status_ = -WTERMSIG(status);
    if (ServerProcess::HasSanitizerReport(Transcript()))
        ADD_FAILURE() << options_.name << "'s transcript holds a sanitizer report:\n" << Tail(Transcript());
    if (WIFSIGNALED(status) && !killed_)
        ADD_FAILURE() << options_.name << " died of signal " << WTERMSIG(status) << ":\n" << Tail(Transcript());
}

bool GameProcess::Running() {
    if (ended_) return false;
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
        Reaped(status);
        return false;
    }
    return r == 0;
}

int GameProcess::Wait(std::chrono::seconds limit) { return WaitAll({this}, limit).front(); }

void GameProcess::Kill() {
    if (ended_ || pid_ <= 0) return;
    killed_ = true;
    ::kill(pid_, SIGKILL);
    Reaped(child::Reap(pid_));
}

std::string GameProcess::Transcript() const { return child::ReadText(root_ / "transcript.txt"); }

std::vector<std::string> GameProcess::LinesStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    std::istringstream in(Transcript());
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

std::vector<int> WaitAll(const std::vector<GameProcess*>& processes, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        bool running = false;
        for (auto* p : processes) running = p->Running() || running;
        if (!running) break;
        if (std::chrono::steady_clock::now() > deadline) {
            for (auto* p : processes)
                if (p->Running()) {
                    ADD_FAILURE() << p->Name() << " still played after " << limit.count() << " s:\n" << Tail(p->Transcript());
                    p->Kill();
                }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::vector<int> out;
    for (auto* p : processes) out.push_back(p->Status());
    return out;
}

}  // namespace citybus::test
