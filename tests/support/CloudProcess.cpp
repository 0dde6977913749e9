#include "tests/support/CloudProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace citybus::test {
namespace {

std::string RandomSecret() {
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 32; ++i) s += hex[rd() % 16];
    return s;
}

std::string LogTail(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    return s.size() > 2000 ? s.substr(s.size() - 2000) : s;
}

// True once something on the port answers an HTTP request with a status line.
bool Answers(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    bool ok = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        const std::string request = "GET /.json HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
            char buf[16] = {};
            const ssize_t n = ::recv(fd, buf, sizeof buf - 1, 0);
            ok = n >= 8 && std::strncmp(buf, "HTTP/1.", 7) == 0;
        }
    }
    ::close(fd);
    return ok;
}

}  // namespace

CloudProcess::CloudProcess(const nlohmann::json& settings)
    : apiKey_(RandomSecret()), adminCredential_(RandomSecret()), providerSecret_(RandomSecret()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/citybus-cloud-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) throw std::runtime_error("cannot make a temp folder: " + std::string(std::strerror(errno)));
    root_ = buf.data();
    dataDir_ = root_ / "data";
    std::filesystem::create_directories(dataDir_);
    nlohmann::json file = settings.is_object() ? settings : nlohmann::json::object();
    std::ofstream(root_ / "settings.json") << file.dump(2);
    try {
        Start(0);
    } catch (...) {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
        throw;
    }
}

CloudProcess::~CloudProcess() {
    if (Running()) Stop();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

std::string CloudProcess::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::filesystem::path CloudProcess::LogFile() const { return root_ / "cloud.log"; }

void CloudProcess::Start(int port) {
#ifndef CITYBUS_CLOUD_BIN
    (void)port;
    throw std::runtime_error("citybus-cloud was not built (CITYBUS_CLOUD_BIN undefined)");
#else
    const std::string bin = CITYBUS_CLOUD_BIN;
    const auto portFile = dataDir_ / "port";
    std::filesystem::remove(portFile);

    // Everything the child needs is built before fork: only async-signal-safe calls after it.
    std::vector<std::string> args = {bin, "--settings", (root_ / "settings.json").string(), "--data-dir",
                                     dataDir_.string(), "--port", std::to_string(port)};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "CITYBUS_", 8) != 0) env.emplace_back(*e);
    }
    env.push_back("CITYBUS_API_KEY=" + apiKey_);
    env.push_back("CITYBUS_ADMIN_CREDENTIAL=" + adminCredential_);
    env.push_back("CITYBUS_PROVIDER_SECRET=" + providerSecret_);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string log = LogFile().string();
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // a crashed test leaves no server behind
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

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (true) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("citybus-cloud exited while starting:\n" + LogTail(LogFile()));
        }
        if (std::filesystem::exists(portFile)) {
            std::ifstream in(portFile);
            int written = 0;
            if (in >> written && written > 0 && Answers(written)) {
                port_ = written;
                return;
            }
        }
        if (std::chrono::steady_clock::now() > deadline) {
            Signal(SIGKILL, 0);
            throw std::runtime_error("citybus-cloud did not answer within 30 s:\n" + LogTail(LogFile()));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
#endif
}

void CloudProcess::Signal(int signal, int graceMillis) {
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMillis);
    while (true) {
        int status = 0;
        const pid_t r = ::waitpid(pid_, &status, signal == SIGKILL ? 0 : WNOHANG);
        if (r == pid_ || (r < 0 && errno != EINTR)) break;
        if (signal != SIGKILL && std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        if (r == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
}

void CloudProcess::Kill() { Signal(SIGKILL, 0); }

void CloudProcess::Stop() { Signal(SIGTERM, 10000); }

void CloudProcess::Restart() {
    if (Running()) Stop();
    Start(port_);
}

}  // namespace citybus::test
