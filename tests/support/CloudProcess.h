#pragma once
// The real citybus-cloud binary for a test, on a free loopback port with a fresh temp data folder.
//
//   citybus::test::CloudProcess cloud;                      // started and answering
//   httplib::Client http("127.0.0.1", cloud.Port());
//   http.Put("/news.json?auth=" + cloud.AdminCredential(), "[]", "application/json");
//   cloud.Kill();  cloud.Restart();                         // same data folder, same port
//
// The API key, admin credential and provider secret are random per instance and reach the
// process through the environment. Start failures throw; an unexpected end of the server fails the
// test (see ServerProcess, which this is one of).
#include <chrono>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/ServerProcess.h"

namespace citybus::test {

class CloudProcess {
public:
    // Movable: the server reads its time as the wall clock plus what AdvanceClock added.
    enum class Clock { Wall, Movable };

    // settings: extra fields of the server's settings file, e.g. {{"idTokenSeconds", 2}};
    // the port, data folder and secrets are the helper's.
    // stackBytes: see ServerProcess::Options.
    explicit CloudProcess(const nlohmann::json& settings = nlohmann::json::object(), Clock clock = Clock::Wall,
                          std::size_t stackBytes = 0);

    int Port() const { return process_.Port(); }
    std::string BaseUrl() const;  // "http://127.0.0.1:<port>", no trailing slash
    const std::string& ApiKey() const { return apiKey_; }
    const std::string& AdminCredential() const { return adminCredential_; }
    const std::string& ProviderSecret() const { return providerSecret_; }
    std::filesystem::path DataDir() const { return process_.DataDir(); }
    std::filesystem::path LogFile() const { return process_.LogFile(); }  // the server's stdout and stderr

    bool Running() const { return process_.Running(); }
    void Kill() { process_.Kill(); }        // SIGKILL and reap: the process gets no chance to flush or clean up
    void Stop() { process_.Stop(); }        // SIGTERM and reap; the server must exit 0
    void Restart() { process_.Restart(); }  // same data folder and port

    // Moves the server's clock on (Clock::Movable only): tokens it issued age without waiting.
    void AdvanceClock(std::chrono::seconds by);

private:
    static ServerProcess::Options Options(const nlohmann::json& settings, Clock clock, std::size_t stackBytes,
                                          const std::string& apiKey,
                                          const std::string& adminCredential, const std::string& providerSecret);

    std::string apiKey_, adminCredential_, providerSecret_;
    std::chrono::seconds clockOffset_{0};
    ServerProcess process_;
};

}  // namespace citybus::test
