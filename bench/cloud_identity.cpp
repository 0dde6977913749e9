// citybus-cloud's identity service on loopback: sign-ups and sign-ins per second with their p50
// and p99 at 1 and 16 clients, while one player keeps reading the database; that player's read
// p99 shows whether password hashing holds database requests up.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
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

constexpr int kMaxClients = 16;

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

// Lives outside the benchmark function so that the numbering goes on from run to run; restarting
// at new0 would ask for addresses the same server already holds.
std::atomic<int> signUps{0};

// range(0): clients; range(1): 0 sign-in, 1 sign-up.
void BM_Identity(benchmark::State& state) {
    Fixture& f = Shared();
    const int clients = static_cast<int>(state.range(0));
    const bool signUp = state.range(1) == 1;
    for (auto _ : state) {
        // Loops 0 to clients-1 sign in or up; the last one reads the database now and then.
        const TimedRun run = RunTimed(clients + 1, kMeasure, [&](int c) {
            auto http = std::make_shared<httplib::Client>("127.0.0.1", f.cloud.Port());
            http->set_keep_alive(true);
            if (c == clients) {
                const std::string path = "/users/" + f.readerUid + "/coins.json?auth=" + f.readerToken;
                http->Get(path);
                return Loop{[http, path](int) {
                                auto r = http->Get(path);
                                return r && r->status == 200;
                            },
                            std::chrono::milliseconds(1)};
            }
            const std::string path = std::string("/v1/accounts:") + (signUp ? "signUp" : "signInWithPassword") +
                                     "?key=" + f.cloud.ApiKey();
            http->Get("/");
            return Loop{[http, path, signUp, c](int) {
                const std::string who = signUp ? "new" + std::to_string(signUps++) : "signin" + std::to_string(c);
                auto r = http->Post(path, Fixture::Credentials(who), "application/json");
                return r && r->status == 200;
            }};
        });
        state.SetIterationTime(run.seconds);
        const auto c = static_cast<std::size_t>(clients);
        const std::vector<double> latencies = run.Of(0, c);
        const std::vector<double> reads = run.Of(c, c + 1);
        state.counters["per_s"] = static_cast<double>(latencies.size()) / run.seconds;
        state.counters["p50_us"] = Percentile(latencies, 0.50);
        state.counters["p99_us"] = Percentile(latencies, 0.99);
        state.counters["db_get_p99_us"] = Percentile(reads, 0.99);
        state.counters["errors"] = static_cast<double>(run.errors);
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
