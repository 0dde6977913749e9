#pragma once
// The real citybus-cloud binary for a test, on a free loopback port with a fresh temp data folder.
//
//   citybus::test::CloudProcess cloud;                      // started and answering
//   httplib::Client http("127.0.0.1", cloud.Port());
//   http.Put("/news.json?auth=" + cloud.AdminCredential(), "[]", "application/json");
//   cloud.Kill();  cloud.Restart();                         // same data folder, same port
//
// The API key, admin credential and provider secret are random per instance and reach the
// process through the environment. The destructor stops the process and removes the folder.
// Failures to start throw std::runtime_error carrying the end of the server's log.
// The server is killed when the thread that started it exits (so a crashed test leaves nothing
// behind): create and restart it on a thread that outlives it, e.g. the test's own.
#include <sys/types.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace citybus::test {

class CloudProcess {
public:
    // settings: extra fields of the server's settings file, e.g. {{"idTokenSeconds", 2}};
    // the port, data folder and secrets are the helper's.
    explicit CloudProcess(const nlohmann::json& settings = nlohmann::json::object());
    ~CloudProcess();
    CloudProcess(const CloudProcess&) = delete;
    CloudProcess& operator=(const CloudProcess&) = delete;

    int Port() const { return port_; }
    std::string BaseUrl() const;  // "http://127.0.0.1:<port>", no trailing slash
    const std::string& ApiKey() const { return apiKey_; }
    const std::string& AdminCredential() const { return adminCredential_; }
    const std::string& ProviderSecret() const { return providerSecret_; }
    const std::filesystem::path& DataDir() const { return dataDir_; }
    std::filesystem::path LogFile() const;  // the server's stdout and stderr

    bool Running() const { return pid_ > 0; }
    void Kill();     // SIGKILL and reap: the process gets no chance to flush or clean up
    void Stop();     // SIGTERM and reap (SIGKILL after 10 s)
    void Restart();  // stops it if running, then starts again on the same data folder and port

private:
    void Start(int port);
    void Signal(int signal, int graceMillis);

    std::filesystem::path root_;
    std::filesystem::path dataDir_;
    std::string apiKey_, adminCredential_, providerSecret_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace citybus::test
