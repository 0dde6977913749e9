// A well-behaved room beside hostile clients: fuzzers sending malformed and mutated messages, and
// flooders that send as fast as they can and, after Background{true}, read nothing. Reports the
// well-behaved room's call round trip (p50 / p99) before, while and after the attack.
//
// One room server on its own thread, as one process; every client is a thread of its own.
#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "server/rooms/EnetServer.h"
#include "server/rooms/RoomService.h"
#include "server/rooms/protocol/Enet.h"
#include "server/rooms/protocol/Messages.h"
#include "tests/support/RoomsTokens.h"

namespace {

using namespace rooms::wire;
using Clock = std::chrono::steady_clock;

std::int64_t NowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }
std::int64_t NowMs() { return NowNs() / 1000000; }

void SendTo(ENetPeer* p, const std::string& bytes, std::uint8_t channel = kReliableChannel) {
    enet_peer_send(p, channel,
                   enet_packet_create(bytes.data(), bytes.size(), channel == kReliableChannel ? ENET_PACKET_FLAG_RELIABLE : 0));
}

// One ENet client with its own host, serviced by hand.
struct Client {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    explicit Client(std::uint16_t port) {
        host = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
        if (!host) throw std::runtime_error("cannot create a client host");
        ENetAddress a{};
        enet_address_set_host_ip(&a, "127.0.0.1");
        a.port = port;
        peer = enet_host_connect(host, &a, kChannelCount, 0);
    }
    ~Client() { enet_host_destroy(host); }
    // Services until a message of type t arrives (or the time runs out); all messages go to `seen`.
    template <class F>
    void Pump(int ms, F&& seen) {
        ENetEvent ev;
        for (int r = enet_host_service(host, &ev, static_cast<enet_uint32>(ms)); r > 0; r = enet_host_check_events(host, &ev)) {
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                auto pk = Packet::Parse(reinterpret_cast<const char*>(ev.packet->data), ev.packet->dataLength);
                if (pk) seen(*pk);
                enet_packet_destroy(ev.packet);
            }
        }
    }
    bool WaitFor(Type t, int ms) {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        bool got = false;
        while (!got && Clock::now() < until) Pump(5, [&](const Packet& pk) { got = got || pk.type() == t; });
        return got;
    }
};

void BM_WellBehavedRoomBesideFuzzAndFlood(benchmark::State& state) {
    InitEnetOnce();
    citybus::test::RoomsTokens tokens;
    rooms::JwksSettings js;
    js.source = tokens.JwksFile().string();
    js.issuer = citybus::test::RoomsTokens::kIssuer;
    js.audience = citybus::test::RoomsTokens::kAudience;
    auto verifier = rooms::MakeJwksVerifier(js);
    auto directory = rooms::MakeInProcessDirectory();
    rooms::EnetSettings es;
    es.tickMs = 1;
    es.maxPeersPerAddress = 4000;  // everyone is on loopback here
    // CITYBUS_BENCH_BATCH_US sets how far apart a busy server's batches are (0: none).
    if (const char* b = std::getenv("CITYBUS_BENCH_BATCH_US")) es.batchMicros = std::atoi(b);
    rooms::EnetServer net(es);
    rooms::ServiceLimits limits;
    rooms::RoomService service({"bench", "127.0.0.1", net.Port(), {}}, limits, net, *verifier, *directory, NowMs);
    std::atomic<bool> serverStop{false};
    std::thread serverThread([&] { net.Run(service, serverStop); });

    // The well-behaved room: a pinger and an echoer.
    Client pinger(net.Port()), echoer(net.Port());
    for (Client* c : {&pinger, &echoer}) {
        ENetEvent ev;
        while (enet_host_service(c->host, &ev, 50) <= 0 || ev.type != ENET_EVENT_TYPE_CONNECT) {
        }
    }
    SendTo(pinger.peer, Encode(Hello{tokens.Token("pinger"), "1.0.0", "eu", "pinger"}));
    SendTo(echoer.peer, Encode(Hello{tokens.Token("echoer"), "1.0.0", "eu", "echoer"}));
    if (!pinger.WaitFor(Type::Welcome, 3000) || !echoer.WaitFor(Type::Welcome, 3000)) throw std::runtime_error("not welcomed");
    SendTo(pinger.peer, Encode(CreateRoom{"Calm", 4, true, true, {}, {}, {}}));
    if (!pinger.WaitFor(Type::Joined, 3000)) throw std::runtime_error("no room");
    SendTo(echoer.peer, Encode(JoinRoom{"Calm", {}}));
    if (!echoer.WaitFor(Type::Joined, 3000)) throw std::runtime_error("no join");

    std::atomic<bool> stop{false}, attacking{false};
    std::mutex m;
    std::vector<std::pair<std::int64_t, std::int64_t>> trips;  // (sent at, round trip) in ns
    std::atomic<std::int64_t> sent{0};
    std::thread echo([&] {
        while (!stop) {
            echoer.Pump(1, [&](const Packet& pk) {
                if (pk.type() != Type::CallDelivered) return;
                auto c = pk.As<CallDelivered>();
                if (c && c->method == "Ping") SendTo(echoer.peer, Encode(Call{7, "Pong", 0, c->args}));
            });
            enet_host_flush(echoer.host);
        }
    });
    std::thread ping([&] {
        std::int64_t next = NowNs();
        while (!stop) {
            if (NowNs() >= next) {
                SendTo(pinger.peer, Encode(Call{7, "Ping", 1, {NowNs()}}));
                ++sent;
                next += 20'000'000;  // 50 a second
            }
            pinger.Pump(1, [&](const Packet& pk) {
                if (pk.type() != Type::CallDelivered) return;
                auto c = pk.As<CallDelivered>();
                if (!c || c->method != "Pong" || c->args.empty()) return;
                const std::int64_t at = std::get<std::int64_t>(c->args[0]);
                std::lock_guard lock(m);
                trips.emplace_back(at, NowNs() - at);
            });
            enet_host_flush(pinger.host);
        }
    });

    // The attack.
    std::vector<std::thread> attackers;
    std::atomic<long> attackMessages{0};
    const auto fuzzer = [&](int n) {
        Client c(net.Port());
        std::mt19937 rng(static_cast<unsigned>(n));
        const std::vector<std::string> seeds = {
            Encode(Hello{tokens.Token("fuzz" + std::to_string(n)), "1.0.0", "eu", "fuzz"}),
            Encode(CreateRoom{"Fuzz" + std::to_string(n), 4, true, true, {{"k", "v"}}, {"k"}, {}}),
            Encode(Call{7, "N", 0, {std::int64_t{1}, std::string("x")}}),
            Encode(SetPlayerProps{{{"a", "b"}}}),
            Encode(Pose{n * 1000, {}, {}, {}}),
            Encode(Spawn{1000, "bus", {}, {}}),
        };
        while (attacking) {
            std::string msg = seeds[rng() % seeds.size()];
            for (int flips = rng() % 4; flips > 0; --flips) msg[rng() % msg.size()] = static_cast<char>(rng());
            if (rng() % 5 == 0) msg.resize(rng() % msg.size());
            SendTo(c.peer, msg, static_cast<std::uint8_t>(rng() % 2));
            ++attackMessages;
            c.Pump(0, [](const Packet&) {});
            if (rng() % 8 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    };
    const auto flooder = [&](int n) {
        Client c(net.Port());
        ENetEvent ev;
        while (enet_host_service(c.host, &ev, 50) <= 0 || ev.type != ENET_EVENT_TYPE_CONNECT) {
            if (!attacking) return;
        }
        // Six flooders on one account, as in the attack seen; the service lets three in.
        SendTo(c.peer, Encode(Hello{tokens.Token("flood"), "1.0.0", "eu", "flood"}));
        c.WaitFor(Type::Welcome, 1000);
        SendTo(c.peer, Encode(CreateRoom{"Flood" + std::to_string(n), 4, true, true, {}, {}, {}}));
        c.WaitFor(Type::Joined, 1000);
        SendTo(c.peer, Encode(Background{true}));
        c.Pump(50, [](const Packet&) {});
        const std::string call = Encode(Call{7, "N", 0, {std::string(1000, 'f')}});
        // Deaf from here: it sends and never reads, so it acknowledges nothing.
        while (attacking) {
            for (int i = 0; i < 50; ++i) SendTo(c.peer, call, static_cast<std::uint8_t>(i % 2));
            attackMessages += 50;
            enet_host_flush(c.host);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    };

    const auto p = [&](std::int64_t from, std::int64_t to, double q) {
        std::vector<std::int64_t> v;
        std::lock_guard lock(m);
        for (const auto& [at, rt] : trips)
            if (at >= from && at < to) v.push_back(rt);
        std::sort(v.begin(), v.end());
        return v.empty() ? -1.0 : v[static_cast<std::size_t>(q * (v.size() - 1))] / 1e6;
    };
    const auto count = [&](std::int64_t from, std::int64_t to) {
        std::lock_guard lock(m);
        return std::count_if(trips.begin(), trips.end(), [&](const auto& t) { return t.first >= from && t.first < to; });
    };

    for (auto _ : state) {
        const std::int64_t t0 = NowNs();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const std::int64_t t1 = NowNs();
        attacking = true;
        for (int i = 0; i < 20; ++i) attackers.emplace_back(fuzzer, i);
        for (int i = 0; i < 6; ++i) attackers.emplace_back(flooder, i);
        std::this_thread::sleep_for(std::chrono::seconds(10));
        attacking = false;
        for (auto& t : attackers) t.join();
        attackers.clear();
        const std::int64_t t2 = NowNs();
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const std::int64_t t3 = NowNs();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        state.counters["before_p50_ms"] = p(t0, t1, 0.5);
        state.counters["before_p99_ms"] = p(t0, t1, 0.99);
        state.counters["during_p50_ms"] = p(t1, t2, 0.5);
        state.counters["during_p99_ms"] = p(t1, t2, 0.99);
        state.counters["after_p50_ms"] = p(t2, t3, 0.5);
        state.counters["after_p99_ms"] = p(t2, t3, 0.99);
        state.counters["pings_during"] = static_cast<double>(count(t1, t2));
        state.counters["pings_answered"] = static_cast<double>(count(t0, t3));
        state.counters["pings_sent"] = static_cast<double>(sent.load());
        state.counters["attack_messages"] = static_cast<double>(attackMessages.load());
    }
    stop = true;
    ping.join();
    echo.join();
    serverStop = true;
    serverThread.join();
}

}  // namespace

BENCHMARK(BM_WellBehavedRoomBesideFuzzAndFlood)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_MAIN();
