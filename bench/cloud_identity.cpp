// citybus-cloud's identity service on loopback: sign-ups and sign-ins per second with their p50
// and p99 at 1 and 16 clients, while one player keeps reading the database; that player's read
// p99 shows whether password hashing holds database requests up.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <latch>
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
using Clock = std::chrono::steady_clock;

// Starts one cloud process with prepared accounts and puts it under load from client threads while
// one extra thread reads a single value. A latch holds the start until every thread is connected,
// then the go and stop flags bound a window of about three seconds. Client threads collect
// latencies privately and merge them at the end, and the main thread joins them all before it
// sorts and reports. The process and its accounts are kept from one argument pair to the next.
constexpr int kMaxClients = 16;
constexpr auto kMeasure = std::chrono::seconds(3);

struct Fixture {
    CloudProcess cloud;
    std::string readerUid, readerToken;

    Fixture() {
        httplib::Client http("127.0.0.1", cloud.Port());
        // The loop includes kMaxClients itself, so 17 accounts are made: signin0 to signin15 for
        // the sign-in clients, and signin16, whose id and token are kept for the reader.
        for (int i = 0; i <= kMaxClients; ++i) {
            auto r = http.Post("/v1/accounts:signUp?key=" + cloud.ApiKey(), Credentials("signin" + std::to_string(i)),
                               "application/json");
            if (!r || r->status != 200) throw std::runtime_error("signUp failed");
            if (i == kMaxClients) {
                const json body = json::parse(r->body);
                readerUid = body.at("localId").get<std::string>();
                readerToken = body.at("idToken").get<std::string>();
            }
        }
        // Gives the reader's coins node a value, which is the node it polls during the
        // measurement.
        auto put = http.Put("/users/" + readerUid + ".json?auth=" + readerToken, R"({"coins":1})", "application/json");
        if (!put || put->status != 200) throw std::runtime_error("seeding failed");
    }

    static std::string Credentials(const std::string& name) {
        return json{{"email", name + "@example.com"}, {"password", "bench-password"}, {"returnSecureToken", true}}.dump();
    }
};

// The static is built on the first call, so the cloud process starts when the first run needs it
// and lives until the program exits.
Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

double Percentile(const std::vector<double>& sorted, double q) {
    if (sorted.empty()) return 0;
    return sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))];
}

// Lives outside the benchmark function so that the numbering goes on from run to run; restarting
// at new0 would ask for addresses the same server already holds.
std::atomic<int> signUps{0};

// range(0): clients; range(1): 0 sign-in, 1 sign-up.
void BM_Identity(benchmark::State& state) {
    Fixture& f = Shared();
    const int clients = static_cast<int>(state.range(0));
    const bool signUp = state.range(1) == 1;
    for (auto _ : state) {
        std::vector<double> latencies, reads;
        std::mutex latencyMutex;
        std::atomic<std::int64_t> errors{0};
        // Counts the clients, the reader and this thread, so 16 clients need 18 arrivals.
        std::latch ready(clients + 2);
        std::atomic<bool> go{false}, stop{false};
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&, c] {
                httplib::Client http("127.0.0.1", f.cloud.Port());
                http.set_keep_alive(true);
                const std::string path = std::string("/v1/accounts:") + (signUp ? "signUp" : "signInWithPassword") +
                                         "?key=" + f.cloud.ApiKey();
                // Opens the kept-alive connection before the clock starts, so connecting is not
                // part of the first latency.
                http.Get("/");
                std::vector<double> mine;
                ready.count_down();
                while (!go) std::this_thread::yield();
                while (!stop) {
                    // Signing in reuses account c, which exists because c stays below 16; signing
                    // up takes the next unused number from the shared counter.
                    const std::string who = signUp ? "new" + std::to_string(signUps++) : "signin" + std::to_string(c);
                    const auto start = Clock::now();
                    auto r = http.Post(path, Fixture::Credentials(who), "application/json");
                    const auto end = Clock::now();
                    if (!r || r->status != 200) ++errors;
                    mine.push_back(std::chrono::duration<double, std::micro>(end - start).count());
                }
                // One merge per thread after the stop keeps lock waits out of the timed requests.
                std::lock_guard lock(latencyMutex);
                latencies.insert(latencies.end(), mine.begin(), mine.end());
            });
        }
        threads.emplace_back([&] {
            httplib::Client http("127.0.0.1", f.cloud.Port());
            http.set_keep_alive(true);
            const std::string path = "/users/" + f.readerUid + "/coins.json?auth=" + f.readerToken;
            http.Get(path);
            ready.count_down();
            while (!go) std::this_thread::yield();
            while (!stop) {
                const auto start = Clock::now();
                auto r = http.Get(path);
                const auto end = Clock::now();
                if (!r || r->status != 200) ++errors;
                // No lock is needed: this thread alone writes reads, and the main thread looks at
                // it after the join.
                reads.push_back(std::chrono::duration<double, std::micro>(end - start).count());
                // The pause keeps the reader below 1000 requests a second, so it probes the server
                // without adding much load.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        ready.arrive_and_wait();
        const auto began = Clock::now();
        go = true;
        std::this_thread::sleep_for(kMeasure);
        stop = true;
        // Measured because a sleep can overrun, and taken before the joins so that waiting for the
        // last requests does not stretch it.
        const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
        for (auto& t : threads) t.join();
        state.SetIterationTime(seconds);

        std::sort(latencies.begin(), latencies.end());
        std::sort(reads.begin(), reads.end());
        state.counters["per_s"] = static_cast<double>(latencies.size()) / seconds;
        state.counters["p50_us"] = Percentile(latencies, 0.50);
        state.counters["p99_us"] = Percentile(latencies, 0.99);
        state.counters["db_get_p99_us"] = Percentile(reads, 0.99);
        state.counters["errors"] = static_cast<double>(errors);
    }
}

// Two client counts times two modes make four runs. One iteration is enough since it already lasts
// three seconds, and manual time makes the report use the value given to SetIterationTime.
BENCHMARK(BM_Identity)
    ->ArgNames({"clients", "signUp"})
    ->ArgsProduct({{1, 16}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
