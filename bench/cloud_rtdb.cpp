// citybus-cloud's database on loopback: throughput and latency of the game's traffic shape
// (three reads to one merge, each player on their own node, signed in with a real ID token)
// at 1, 16 and 64 concurrent clients.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "tests/support/CloudProcess.h"

namespace {

using nlohmann::json;
using citybus::test::CloudProcess;

constexpr int kMaxClients = 64;

struct Player {
    std::string uid;
    std::string token;
};

struct Fixture {
    // As many server threads as clients, so the numbers show the database rather than queueing.
    CloudProcess cloud{json{{"threads", kMaxClients}}};
    std::vector<Player> players;

    Fixture() {
        httplib::Client http("127.0.0.1", cloud.Port());
        for (int i = 0; i < kMaxClients; ++i) {
            auto r = http.Post("/v1/accounts:signUp?key=" + cloud.ApiKey(),
                               json{{"email", "bench" + std::to_string(i) + "@example.com"},
                                    {"password", "bench-password"},
                                    {"returnSecureToken", true}}
                                   .dump(),
                               "application/json");
            if (!r || r->status != 200) throw std::runtime_error("signUp failed");
            const json body = json::parse(r->body);
            Player p{body.at("localId").get<std::string>(), body.at("idToken").get<std::string>()};
            const json profile = {{"info", {{"Username", "bench" + std::to_string(i)}, {"DisplayName", "Bench"}}},
                                  {"coins", 100.5},
                                  {"multiplayerTicket", 3},
                                  {"statistics", {{"totalRun", 12.25}, {"trips", 7}}}};
            auto put = http.Put("/users/" + p.uid + ".json?auth=" + p.token, profile.dump(), "application/json");
            if (!put || put->status != 200) throw std::runtime_error("seeding failed");
            players.push_back(std::move(p));
        }
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

double Percentile(std::vector<double>& sorted, double q) {
    if (sorted.empty()) return 0;
    const auto index = static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1));
    return sorted[index];
}

void BM_GetPatchMix(benchmark::State& state) {
    Fixture& f = Shared();
    const int clients = static_cast<int>(state.range(0));
    const int requestsPerClient = std::max(50, 2000 / clients);
    std::vector<double> latencies;
    std::mutex latencyMutex;
    std::int64_t errors = 0;

    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&, c] {
                const Player& p = f.players[static_cast<std::size_t>(c)];
                httplib::Client http("127.0.0.1", f.cloud.Port());
                http.set_keep_alive(true);
                http.set_tcp_nodelay(true);
                const std::string base = "/users/" + p.uid;
                const std::string auth = ".json?auth=" + p.token;
                std::vector<double> mine;
                mine.reserve(static_cast<std::size_t>(requestsPerClient));
                std::int64_t failed = 0;
                for (int i = 0; i < requestsPerClient; ++i) {
                    const auto start = std::chrono::steady_clock::now();
                    httplib::Result r = (i % 4 == 3)
                                            ? http.Patch(base + auth, json{{"coins", 100.5 + i}}.dump(), "application/json")
                                            : http.Get(base + (i % 2 ? "/statistics" : "/coins") + auth);
                    const auto end = std::chrono::steady_clock::now();
                    if (!r || r->status != 200) ++failed;
                    mine.push_back(std::chrono::duration<double, std::micro>(end - start).count());
                }
                std::lock_guard lock(latencyMutex);
                latencies.insert(latencies.end(), mine.begin(), mine.end());
                errors += failed;
            });
        }
        for (auto& t : threads) t.join();
    }

    std::sort(latencies.begin(), latencies.end());
    state.SetItemsProcessed(static_cast<std::int64_t>(latencies.size()));
    state.counters["p50_us"] = Percentile(latencies, 0.50);
    state.counters["p99_us"] = Percentile(latencies, 0.99);
    state.counters["errors"] = static_cast<double>(errors);
}

BENCHMARK(BM_GetPatchMix)->Arg(1)->Arg(16)->Arg(64)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
