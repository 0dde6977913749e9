#include "tests/support/GameProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/ServerProcess.h"

extern char** environ;

namespace citybus::test {
namespace {

constexpr std::size_t kShown = 48 * 1024;

std::string Tail(const std::string& text) {
    return text.size() > kShown ? "[...]\n" + text.substr(text.size() - kShown) : text;
}

bool CurrentTestFailed() {
    auto* unit = ::testing::UnitTest::GetInstance();
    if (const auto* info = unit->current_test_info()) return info->result()->Failed();
    return unit->Failed();
}

}  // namespace

GameProcess::GameProcess(Options options) : options_(std::move(options)) {
#ifndef CITYBUS_GAME_BIN
    throw std::runtime_error("citybus was not built (CITYBUS_GAME_BIN undefined)");
#else
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/citybus-" + options_.name + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temp folder: " + std::string(std::strerror(errno)));
    root_ = pattern;
    dataDir_ = options_.dataDir.empty() ? root_ / "data" : options_.dataDir;
    std::filesystem::create_directories(dataDir_);
    const std::string scriptFile = (root_ / "player.script").string();
    std::ofstream(scriptFile) << options_.script;

    // Everything the child needs is built before fork: only async-signal-safe calls after it.
    std::vector<std::string> args = {CITYBUS_GAME_BIN, "--headless", "--input", scriptFile, "--data-dir", dataDir_.string()};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "CITYBUS_", 8) != 0) env.emplace_back(*e);
    env.insert(env.end(), options_.environment.begin(), options_.environment.end());
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string log = (root_ / "transcript.txt").string();
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::close(fd);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    pid_ = pid;
#endif
}

GameProcess::~GameProcess() {
    if (Running()) {
        ADD_FAILURE() << options_.name << " was still playing when the test ended:\n" << Tail(Transcript());
        Kill();
    }
    if (CurrentTestFailed()) {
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
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    Reaped(status);
}

std::string GameProcess::Transcript() const {
    std::ifstream in(root_ / "transcript.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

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
