#pragma once
// A real server binary for a test: started in a fresh temp folder, on a port it chose or was given,
// reaped and judged when it ends.
//
//   ServerProcess::Options o;
//   o.name = "citybus-rooms";
//   o.binary = CITYBUS_ROOMS_BIN;
//   o.arguments = [](const ServerProcess& p, int port) {
//       return std::vector<std::string>{"--data-dir", p.DataDir().string(), "--port", std::to_string(port)};
//   };
//   ServerProcess rooms(std::move(o));   // started; Port() is the one it wrote to <data>/port
//
// The server writes <data-dir>/port once it listens (server/common/PortFile.h) and the helper waits
// for that file and then for `ready` (by default: the port accepts a connection).
//
// The server's stdout and stderr go to LogFile(). The test fails when the server ends other than
// by the helper's own SIGKILL or by exiting 0 after SIGTERM (a crash, a sanitizer's exit code, a
// non-zero exit), or when its log holds a sanitizer report; the log is then copied into the test's
// output. When the test has failed, the temp folder is kept and its path printed.
//
// The server is killed when the thread that started it exits (so a crashed test leaves nothing
// behind): create and restart it on a thread that outlives it, e.g. the test's own.
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace citybus::test {

class ServerProcess {
public:
    struct Options {
        std::string name;                  // in messages and the temp folder's name
        std::filesystem::path binary;
        // The command line after the program name. port is 0 on the first start (pick one) and the
        // port it had on a restart.
        std::function<std::vector<std::string>(const ServerProcess&, int port)> arguments;
        // NAME=value pairs added to the test's environment, whose CITYBUS_ variables are left out.
        std::vector<std::string> environment;
        // Writes what the server needs (a settings file, say) into Root() before the first start.
        std::function<void(const ServerProcess&)> prepare;
        std::function<bool(int port)> ready;  // default: accepts a TCP connection on loopback
        std::chrono::seconds startTimeout{30};
        // The server's stack limit, which is also the size of every thread's stack (0: the test's own).
        // A small one makes deep recursion on outside input fail the test in any build.
        std::size_t stackBytes = 0;
    };

    // Throws std::runtime_error with the end of the log if the server cannot start.
    explicit ServerProcess(Options options);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int Port() const { return port_; }
    const std::filesystem::path& Root() const { return root_; }  // the temp folder, for extra files
    std::filesystem::path DataDir() const { return root_ / "data"; }
    std::filesystem::path LogFile() const { return root_ / "server.log"; }
    std::string Log() const;

    bool Running() const { return pid_ > 0; }
    void Kill();     // SIGKILL and reap: the process gets no chance to flush or clean up
    void Stop();     // SIGTERM and reap (SIGKILL after 10 s); the server must exit 0
    void Restart();  // stops it if running, then starts again on the same folder and port
    void Signal(int signal);  // sends it a signal and nothing more (SIGSTOP, SIGCONT)

    // True when text holds a report of AddressSanitizer, LeakSanitizer, UndefinedBehaviorSanitizer
    // or ThreadSanitizer.
    static bool HasSanitizerReport(const std::string& text);
    // A socket connected to 127.0.0.1:port (receives time out after 2 s), or -1; the caller closes it.
    static int ConnectLoopback(int port);

private:
    void Start(int port);
    // Sends signal, reaps, and fails the test when the end was not what that signal asks for.
    void End(int signal, int graceMillis);
    void Judge(int status, bool killedByUs, bool stoppedByUs);

    Options options_;
    std::filesystem::path root_;
    pid_t pid_ = -1;
    int port_ = 0;
    bool faulted_ = false;
};

}  // namespace citybus::test
