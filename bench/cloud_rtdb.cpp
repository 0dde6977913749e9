// citybus-cloud's database on loopback in steady state: every client opens its connection and
// warms it up first, then all run the game's mix (four reads to one merge, each player on their
// own node) for a fixed time. Signed in with a player's ID token under the default rules, or with
// the admin credential; 1, 16, 64 and 256 clients. Reports requests per second, p50 and p99.
// Then the disk's own flush latency in the data folder, and PATCH alone from one client beside it:
// an acknowledged write waits for one flush and should cost little more.
#include <fcntl.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "bench/CloudLoad.h"
#include "tests/support/CloudProcess.h"

namespace {

using namespace citybus::bench;
using nlohmann::json;
using citybus::test::CloudProcess;

constexpr int kMaxClients = 256;

struct Player {
    std::string uid;
    std::string token;
};

struct Fixture {
    CloudProcess cloud;
    // Sized up front with empty players, so the sign-up threads can fill different elements at the
    // same time without a lock or a reallocation.
    std::vector<Player> players{kMaxClients};

    Fixture() {
        std::vector<std::thread> workers;
        std::atomic<int> next{0};
        // Failures are counted rather than thrown in the workers, because an exception that leaves
        // a std::thread ends the whole program. The constructor throws on its own thread after the
        // joins.
        std::atomic<int> failed{0};
        for (int w = 0; w < 16; ++w) {
            workers.emplace_back([&] {
                httplib::Client http("127.0.0.1", cloud.Port());
                // The shared counter hands each index to exactly one of the 16 workers; a worker
                // ends when it draws 256 or more. The continue on a failure still draws the next
                // index.
                for (int i = next++; i < kMaxClients; i = next++) {
                    auto r = http.Post("/v1/accounts:signUp?key=" + cloud.ApiKey(),
                                       json{{"email", "bench" + std::to_string(i) + "@example.com"},
                                            {"password", "bench-password"},
                                            {"returnSecureToken", true}}
                                           .dump(),
                                       "application/json");
                    if (!r || r->status != 200) {
                        ++failed;
                        continue;
                    }
                    const json body = json::parse(r->body);
                    Player p{body.at("localId").get<std::string>(), body.at("idToken").get<std::string>()};
                    // Holds the nodes the measured mix touches: coins and statistics are read, and
                    // coins and statistics/trips are written.
                    const json profile = {{"info", {{"Username", "bench" + std::to_string(i)}, {"DisplayName", "Bench"}}},
                                          {"coins", 100.5},
                                          {"multiplayerTicket", 3},
                                          {"statistics", {{"totalRun", 12.25}, {"trips", 7}}}};
                    auto put = http.Put("/users/" + p.uid + ".json?auth=" + p.token, profile.dump(), "application/json");
                    if (!put || put->status != 200) ++failed;
                    players[static_cast<std::size_t>(i)] = std::move(p);
                }
            });
        }
        for (auto& t : workers) t.join();
        if (failed) throw std::runtime_error("signing up the benchmark's players failed");
    }
};

// Signing up 256 players is slow next to one run, so the first caller pays for it and the other
// runs get the same object.
Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// range(0): clients; range(1): 0 player token under rules, 1 admin credential.
void BM_SteadyMix(benchmark::State& state) {
    Fixture& f = Shared();
    const int clients = static_cast<int>(state.range(0));
    const bool admin = state.range(1) == 1;
    for (auto _ : state) {
        const TimedRun run = RunTimed(clients, kMeasure, [&](int c) {
            const Player& p = f.players[static_cast<std::size_t>(c)];
            auto http = std::make_shared<httplib::Client>("127.0.0.1", f.cloud.Port());
            http->set_keep_alive(true);
            http->set_tcp_nodelay(true);
            const std::string base = "/users/" + p.uid;
            const std::string auth = ".json?auth=" + (admin ? f.cloud.AdminCredential() : p.token);
            http->Get(base + auth);  // the connection is open before timing starts
            return Loop{[http, base, auth](int i) {
                httplib::Result r = (i % 5 == 4)
                                        ? http->Patch(base + auth, json{{"coins", 100.5 + i}, {"statistics/trips", i}}.dump(),
                                                      "application/json")
                                        : http->Get(base + (i % 2 ? "/statistics" : "/coins") + auth);
                return r && r->status == 200;
            }};
        });
        state.SetIterationTime(run.seconds);
        const std::vector<double> latencies = run.Of(0, run.latencies.size());
        state.counters["rps"] = static_cast<double>(latencies.size()) / run.seconds;
        state.counters["p50_us"] = Percentile(latencies, 0.50);
        state.counters["p99_us"] = Percentile(latencies, 0.99);
        state.counters["errors"] = static_cast<double>(run.errors);
    }
}

// Four client counts times two credentials make eight runs, each a single three-second iteration
// timed by hand.
BENCHMARK(BM_SteadyMix)
    ->ArgNames({"clients", "admin"})
    ->ArgsProduct({{1, 16, 64, 256}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A 4 KiB append and fdatasync, as a commit's log write, in the cloud's own data folder.
std::vector<double> FlushLatencies(const std::filesystem::path& dir, int count) {
    const std::string file = (dir / "flush-probe").string();
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot open " + file);
    const std::string block(4096, 'x');
    std::vector<double> out;
    for (int i = 0; i < count; ++i) {
        if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) break;
        const auto start = Clock::now();
        ::fdatasync(fd);
        out.push_back(MicrosSince(start));
    }
    ::close(fd);
    ::unlink(file.c_str());
    std::sort(out.begin(), out.end());
    return out;
}

void BM_PatchAgainstTheDisksFlush(benchmark::State& state) {
    Fixture& f = Shared();
    const Player& p = f.players[0];
    httplib::Client http("127.0.0.1", f.cloud.Port());
    http.set_keep_alive(true);
    http.set_tcp_nodelay(true);
    const std::string target = "/users/" + p.uid + ".json?auth=" + p.token;
    for (auto _ : state) {
        const std::vector<double> flush = FlushLatencies(f.cloud.DataDir(), 300);
        std::vector<double> patch;
        std::int64_t errors = 0;
        for (int i = 0; i < 300; ++i) {
            const auto start = Clock::now();
            auto r = http.Patch(target, json{{"coins", i}, {"statistics/trips", i}}.dump(), "application/json");
            patch.push_back(MicrosSince(start));
            if (!r || r->status != 200) ++errors;
        }
        std::sort(patch.begin(), patch.end());
        state.counters["flush_p50_us"] = Percentile(flush, 0.50);
        state.counters["flush_p99_us"] = Percentile(flush, 0.99);
        state.counters["patch_p50_us"] = Percentile(patch, 0.50);
        state.counters["patch_p99_us"] = Percentile(patch, 0.99);
        state.counters["patch_per_flush"] = Percentile(patch, 0.50) / std::max(1.0, Percentile(flush, 0.50));
        state.counters["errors"] = static_cast<double>(errors);
    }
}

BENCHMARK(BM_PatchAgainstTheDisksFlush)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
