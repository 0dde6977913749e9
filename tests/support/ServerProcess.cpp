#include "tests/support/ServerProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "server/common/PortFile.h"
#include "tests/support/ChildProcess.h"

namespace citybus::test {
namespace {

constexpr std::size_t kShownLog = 64 * 1024;

using child::Tail;

bool Connects(int port) {
    const int fd = ServerProcess::ConnectLoopback(port);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

std::string Describe(int status) {
    if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("died of signal ") + std::to_string(WTERMSIG(status)) + " (" +
                                    ::strsignal(WTERMSIG(status)) + ")";
    return "ended with wait status " + std::to_string(status);
}

}  // namespace

bool ServerProcess::HasSanitizerReport(const std::string& text) {
    for (const char* tool : {"AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer", "ThreadSanitizer"}) {
        if (text.find(std::string("SUMMARY: ") + tool) != std::string::npos) return true;
    }
    return false;
}

int ServerProcess::ConnectLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

ServerProcess::ServerProcess(Options options) : options_(std::move(options)) {
    if (!options_.ready) options_.ready = Connects;
    root_ = child::MakeTempFolder(options_.name);
    std::filesystem::create_directories(DataDir());
    try {
        if (options_.prepare) options_.prepare(*this);
        Start(0);
    } catch (...) {
        // What went wrong is in the exception, the log's end included.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
        throw;
    }
}

ServerProcess::~ServerProcess() {
    if (Running()) Stop();
    if (faulted_ || child::CurrentTestFailed()) {
        std::cerr << options_.name << ": the test failed; its folder and log are kept in " << root_.string() << "\n";
        return;
    }
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

std::string ServerProcess::Log() const { return child::ReadText(LogFile()); }

void ServerProcess::Start(int port) {
    server::RemovePortFile(DataDir());

    std::vector<std::string> args = options_.arguments ? options_.arguments(*this, port) : std::vector<std::string>{};
    args.insert(args.begin(), options_.binary.string());
    pid_ = child::Spawn(args, options_.environment, LogFile(), options_.stackBytes);

    const auto deadline = std::chrono::steady_clock::now() + options_.startTimeout;
    while (true) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            faulted_ = true;
            throw std::runtime_error(options_.name + " " + Describe(status) + " while starting:\n" + Tail(Log(), kShownLog));
        }
        if (const auto written = server::ReadPortFile(DataDir()); written && options_.ready(*written)) {
            port_ = *written;
            return;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            End(SIGKILL, 0);
            faulted_ = true;
            throw std::runtime_error(options_.name + " did not answer within " +
                                     std::to_string(options_.startTimeout.count()) + " s:\n" + Tail(Log(), kShownLog));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void ServerProcess::End(int signal, int graceMillis) {
    if (pid_ <= 0) return;
    int status = 0;
    // Already gone before anyone asked: whatever it ended with is its own doing.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        Judge(status, false, false);
        return;
    }
    ::kill(pid_, signal);
    bool escalated = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMillis);
    while (true) {
        const pid_t r = ::waitpid(pid_, &status, signal == SIGKILL ? 0 : WNOHANG);
        if (r == pid_) break;
        if (r < 0 && errno != EINTR) break;
        if (signal != SIGKILL && std::chrono::steady_clock::now() > deadline) {
            escalated = true;
            ::kill(pid_, SIGKILL);
            status = child::Reap(pid_);
            break;
        }
        if (r == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
    if (escalated) {
        faulted_ = true;
        ADD_FAILURE() << options_.name << " did not stop within " << graceMillis << " ms of SIGTERM; its log:\n"
                      << Tail(Log(), kShownLog);
        return;
    }
    Judge(status, signal == SIGKILL, signal == SIGTERM);
}

void ServerProcess::Judge(int status, bool killedByUs, bool stoppedByUs) {
    const bool expected = (killedByUs && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ||
                          (stoppedByUs && WIFEXITED(status) && WEXITSTATUS(status) == 0) ||
                          (!killedByUs && !stoppedByUs && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string log = Log();
    const bool report = HasSanitizerReport(log);
    if (expected && !report) return;
    faulted_ = true;
    ADD_FAILURE() << options_.name << " " << Describe(status)
                  << (report ? " and its log holds a sanitizer report" : "") << "; its log:\n"
                  << Tail(log, kShownLog);
}

void ServerProcess::Kill() { End(SIGKILL, 0); }

void ServerProcess::Stop() { End(SIGTERM, 10000); }

void ServerProcess::Signal(int signal) {
    if (pid_ > 0) ::kill(pid_, signal);
}

void ServerProcess::Restart() {
    if (Running()) Stop();
    Start(port_);
}

}  // namespace citybus::test
