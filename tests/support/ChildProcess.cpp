#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

extern char** environ;

namespace citybus::test::child {

std::filesystem::path MakeTempFolder(const std::string& prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temp folder: " + std::string(std::strerror(errno)));
    return pattern;
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& environment,
            const std::filesystem::path& log, std::size_t stackBytes) {
    // Everything the child needs is built before fork: only async-signal-safe calls after it.
    std::vector<std::string> argStrings = args;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "CITYBUS_", 8) != 0) env.emplace_back(*e);
    }
    env.insert(env.end(), environment.begin(), environment.end());
    std::vector<char*> argv, envp;
    for (auto& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string logPath = log.string();
    const pid_t parent = ::getpid();
    const rlim_t stack = static_cast<rlim_t>(stackBytes);

    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // a crashed test leaves nothing behind
        if (::getppid() != parent) ::_exit(127);
        if (stack > 0) {
            const rlimit limit{stack, stack};
            ::setrlimit(RLIMIT_STACK, &limit);
        }
        const int fd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::close(fd);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    return pid;
}

int Reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Tail(const std::string& text, std::size_t most) {
    return text.size() > most ? "[...]\n" + text.substr(text.size() - most) : text;
}

bool CurrentTestFailed() {
    auto* unit = ::testing::UnitTest::GetInstance();
    if (const auto* info = unit->current_test_info()) return info->result()->Failed();
    if (const auto* suite = unit->current_test_suite()) return suite->Failed();
    return unit->Failed();
}

}  // namespace citybus::test::child
