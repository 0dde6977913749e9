// Room service under load: 1,000 rooms of 10 players on loopback, each player sending 10 calls a
// second to All. Reports delivered calls per second and the p50 / p99 delivery latency.
//
// The 10,000 players are spread over ten room servers (each on its own thread with its own
// directory, as separate processes would be; one ENet host holds at most 4095 peers anyway); the
// simulated players run on eight threads of their own, eight ENet hosts each, serviced once a
// millisecond as a game services once a frame. The CPU time of each side per delivered call says
// which side is the limit, whatever else the machine runs.
#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "server/rooms/EnetServer.h"
#include "server/rooms/RoomService.h"
#include "server/rooms/Settings.h"
#include "server/rooms/protocol/Messages.h"
#include "tests/support/RoomsTokens.h"

namespace {

using namespace rooms::wire;
using Clock = std::chrono::steady_clock;

// Runs a farm of room servers, one thread each, and eight swarms of simulated players that talk to
// them over ENet in the same process. Players connect, say hello, create or join their room and
// then send calls on a fixed schedule; each call carries its send time, from which the receiver
// works out the latency. The main thread builds everything, waits for the rooms to fill, opens the
// measuring window and gathers the swarms' results. Client threads stop before their hosts are
// destroyed, and the servers stop last.
std::int64_t NowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }
std::int64_t NowMs() { return NowNs() / 1000000; }

// CPU time a thread has used, in seconds; the machine's load does not change it.
double ThreadCpuSeconds(std::thread& t) {
    clockid_t id;
    timespec ts{};
    if (pthread_getcpuclockid(t.native_handle(), &id) != 0 || clock_gettime(id, &ts) != 0) return 0;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}
// Datagrams the kernel dropped for a full receive buffer, machine-wide (other programs' too).
double UdpReceiveDrops() {
    std::ifstream snmp("/proc/net/snmp");
    std::string line, names;
    while (std::getline(snmp, line)) {
        if (line.rfind("Udp:", 0) != 0) continue;
        if (names.empty()) {
            names = line;
            continue;
        }
        std::istringstream n(names), v(line);
        std::string name, value;
        while (n >> name && v >> value)
            if (name == "RcvbufErrors") return std::atof(value.c_str());
    }
    return 0;
}
double CpuSeconds(std::vector<std::thread*> threads) {
    double sum = 0;
    for (auto* t : threads) sum += ThreadCpuSeconds(*t);
    return sum;
}

// The service is built from references to the other members, so it is declared after them and
// destroyed before them. The thread must be joined before a Server is destroyed, or std::thread
// ends the program.
struct Server {
    std::unique_ptr<rooms::TokenVerifier> verifier;
    std::unique_ptr<rooms::RoomDirectory> directory;
    std::unique_ptr<rooms::EnetServer> net;
    std::unique_ptr<rooms::RoomService> service;
    std::atomic<bool> stop{false};
    std::thread thread;
};

struct Player {
    ENetPeer* peer = nullptr;
    int host = 0;  // among its swarm's hosts
    const std::string* token = nullptr;
    int room = 0;
    bool creator = false;
    // Moves forward with the server's replies: Hello once connected, Joining after Welcome, InRoom
    // after Joined.
    enum class Step { Connecting, Hello, Joining, InRoom } step = Step::Connecting;
    // When the next join or call is due; 0 means nothing is scheduled, and the send loop skips the
    // player.
    std::int64_t nextSendNs = 0;
};

// A share of the players, serviced by one thread through a few ENet hosts.
struct Swarm {
    std::vector<ENetHost*> hosts;
    std::vector<Player> players;
    std::vector<std::int64_t> latenciesNs;
    std::int64_t delivered = 0;
    bool measuring = false;
};

// A delivered call's first argument, the sender's clock when it sent it: args is the sixth field
// of CallDelivered's array.
std::optional<std::int64_t> SentNs(const msgpack::object& body) {
    if (body.type != msgpack::type::ARRAY || body.via.array.size < 6) return std::nullopt;
    const msgpack::object& args = body.via.array.ptr[5];
    if (args.type != msgpack::type::ARRAY || args.via.array.size == 0) return std::nullopt;
    const msgpack::object& sent = args.via.array.ptr[0];
    if (sent.type != msgpack::type::POSITIVE_INTEGER) return std::nullopt;
    return static_cast<std::int64_t>(sent.via.u64);
}

void SendTo(ENetPeer* p, const std::string& bytes) {
    enet_peer_send(p, kReliableChannel, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
}

void BM_ThousandRoomsOfTen(benchmark::State& state) {
    // CITYBUS_BENCH_ROOMS runs a smaller room count, to look at one part of the load.
    const char* roomsEnv = std::getenv("CITYBUS_BENCH_ROOMS");
    const int kRooms = roomsEnv ? std::max(1, std::atoi(roomsEnv)) : 1000;
    constexpr int kPerRoom = 10;
    const int kPlayers = kRooms * kPerRoom;
    // A room server is one thread, as one process would be; 1,000 players each keeps a core's
    // share of the work. CITYBUS_BENCH_PER_SERVER changes that.
    const char* perServerEnv = std::getenv("CITYBUS_BENCH_PER_SERVER");
    const int kPerServer = perServerEnv ? std::clamp(std::atoi(perServerEnv), 10, 4000) : 1000;
    // Threads of simulated players; CITYBUS_BENCH_PLAYER_THREADS changes it.
    const char* swarmsEnv = std::getenv("CITYBUS_BENCH_PLAYER_THREADS");
    const int kSwarms = swarmsEnv ? std::clamp(std::atoi(swarmsEnv), 1, 64) : 8;
    // ENet hosts per thread of players. A socket buffer holds only so many milliseconds of its
    // peers' traffic while the thread is off the core; on a crowded machine more hosts keep each
    // socket's share small. CITYBUS_BENCH_HOSTS_PER_THREAD changes it.
    const char* hostsEnv = std::getenv("CITYBUS_BENCH_HOSTS_PER_THREAD");
    const int kHostsPerSwarm = hostsEnv ? std::clamp(std::atoi(hostsEnv), 1, 256) : 8;
    const int servers = (kPlayers + kPerServer - 1) / kPerServer;
    const double seconds = 10;
    // How often a thread of players services its hosts, as a game does once a frame;
    // CITYBUS_BENCH_PLAYER_TICK_US changes it.
    const char* tickEnv = std::getenv("CITYBUS_BENCH_PLAYER_TICK_US");
    const auto tick = std::chrono::microseconds(tickEnv ? std::clamp(std::atoi(tickEnv), 0, 100000) : 1000);

    citybus::test::RoomsTokens tokens;
    std::vector<std::unique_ptr<Server>> farm;
    rooms::ServiceLimits limits;
    limits.peerTimeoutMs = 30000;
    limits.helloTimeoutMs = 60000;
    limits.maxUnwelcomedPeers = 4000;  // every player of a server connects at once, all from loopback
    for (int i = 0; i < servers; ++i) {
        auto s = std::make_unique<Server>();
        rooms::JwksSettings js;
        js.source = tokens.JwksFile().string();
        js.issuer = citybus::test::RoomsTokens::kIssuer;
        js.audience = citybus::test::RoomsTokens::kAudience;
        s->verifier = rooms::MakeJwksVerifier(js);
        s->directory = rooms::MakeInProcessDirectory();
        rooms::EnetSettings es;
        // Slots for the players it has, and a few to spare: ENet walks every slot on each send.
        es.maxPeers = std::min<std::size_t>(4095, static_cast<std::size_t>(kPerServer) + kPerServer / 10 + 16);
        es.maxPeersPerAddress = 4000;
        es.tickMs = rooms::Settings{}.tickMs;  // as citybus-rooms runs
        // CITYBUS_BENCH_BATCH_US sets how far apart a busy server's batches are (0: none).
        if (const char* b = std::getenv("CITYBUS_BENCH_BATCH_US")) es.batchMicros = std::atoi(b);
        s->net = std::make_unique<rooms::EnetServer>(es);
        s->service = std::make_unique<rooms::RoomService>(
            rooms::ServiceIdentity{"bench" + std::to_string(i), "127.0.0.1", s->net->Port(), {}}, limits, *s->net,
            *s->verifier, *s->directory, NowMs);
        Server* raw = s.get();
        s->thread = std::thread([raw, i] {
            pthread_setname_np(pthread_self(), ("room-server-" + std::to_string(i)).c_str());  // apart in perf
            raw->net->Run(*raw->service, raw->stop);
        });
        farm.push_back(std::move(s));
    }

    // Each player its own account, as the service holds only a few connections per account.
    std::vector<std::string> playerTokens(kPlayers);
    for (int i = 0; i < kPlayers; ++i) playerTokens[i] = tokens.Token("bench-player-" + std::to_string(i));
    std::vector<Swarm> swarms(kSwarms);
    for (int w = 0; w < kSwarms; ++w) {
        for (int h = 0; h < kHostsPerSwarm; ++h) {
            ENetHost* host = enet_host_create(nullptr, kPlayers / (kSwarms * kHostsPerSwarm) + 1, kChannelCount, 0, 0);
            if (!host) throw std::runtime_error("cannot create a client host");
            enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, 4 * 1024 * 1024);
            enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, 4 * 1024 * 1024);
            swarms[w].hosts.push_back(host);
        }
    }
    // Room r lives on server r % servers; player i of room r belongs to swarm (r * kPerRoom + i) % kSwarms,
    // and takes its turn among that swarm's hosts.
    for (int r = 0; r < kRooms; ++r) {
        for (int i = 0; i < kPerRoom; ++i) {
            const int n = r * kPerRoom + i;
            Swarm& sw = swarms[n % kSwarms];
            ENetAddress a{};
            enet_address_set_host_ip(&a, "127.0.0.1");
            a.port = farm[r % servers]->net->Port();
            Player p;
            p.token = &playerTokens[r * kPerRoom + i];
            p.room = r;
            p.creator = i == 0;
            p.host = (n / kSwarms) % kHostsPerSwarm;
            p.peer = enet_host_connect(sw.hosts[p.host], &a, kChannelCount, 0);
            enet_peer_timeout(p.peer, ENET_PEER_TIMEOUT_LIMIT, 30000, 30000);
            sw.players.push_back(p);
        }
    }

    std::atomic<bool> stop{false}, measure{false};
    std::atomic<int> inRoom{0};
    const auto run = [&](Swarm& sw) {
        for (auto& p : sw.players) p.peer->data = &p;
        const std::string roomPrefix = "Room-";
        sw.latenciesNs.reserve(sw.players.size() * (kPerRoom - 1) * 10 * static_cast<std::size_t>(seconds + 2));
        auto nextTick = Clock::now();
        while (!stop) {
            sw.measuring = measure;
            const std::int64_t now = NowNs();
            for (auto& p : sw.players) {
                if (now < p.nextSendNs || p.nextSendNs == 0) continue;
                if (p.step == Player::Step::Joining && !p.creator) {
                    SendTo(p.peer, Encode(JoinRoom{roomPrefix + std::to_string(p.room), {}}));
                    p.nextSendNs = 0;  // until it is refused or joined
                } else if (p.step == Player::Step::InRoom) {
                    SendTo(p.peer, Encode(Call{7, "CompleteJourney", 0, {NowNs(), std::string("bench")}}));
                    p.nextSendNs += 100'000'000;  // 10 a second
                    if (p.nextSendNs < now) p.nextSendNs = now + 100'000'000;
                }
            }
            // As a game client does once a frame, every host is serviced once a tick: it sends what
            // was queued and the acknowledgements, and reads what came. The thread then sleeps to the
            // next tick rather than waiting on its sockets, so a server's send never has to wake it;
            // what waits meanwhile counts in the latency, taken when the host hands a message over.
            ENetEvent ev;
            for (std::size_t h = 0; h < sw.hosts.size(); ++h) {
                ENetHost* host = sw.hosts[h];
                for (int r = enet_host_service(host, &ev, 0); r > 0; r = enet_host_check_events(host, &ev)) {
                    auto* p = static_cast<Player*>(ev.peer->data);
                    if (ev.type == ENET_EVENT_TYPE_CONNECT) {
                        p->step = Player::Step::Hello;
                        SendTo(ev.peer, Encode(Hello{*p->token, "1.0.0", "eu", "bench"}));
                    } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                        auto pk = Packet::Parse(reinterpret_cast<const char*>(ev.packet->data), ev.packet->dataLength);
                        if (pk && pk->type() == Type::CallDelivered) {
                            // Only the send time is needed: read it where it lies instead of decoding the call.
                            if (const auto sent = SentNs(pk->body()); sw.measuring && sent) {
                                sw.latenciesNs.push_back(NowNs() - *sent);
                                ++sw.delivered;
                            }
                        } else if (pk && pk->type() == Type::Welcome) {
                            // Creators first; the others join once their room exists (retrying a refused join).
                            if (p->creator)
                                SendTo(ev.peer, Encode(CreateRoom{roomPrefix + std::to_string(p->room), kPerRoom, true, true, {}, {}, {}}));
                            p->step = Player::Step::Joining;
                            p->nextSendNs = NowNs() + (p->creator ? 0 : 300'000'000);
                        } else if (pk && pk->type() == Type::Joined) {
                            p->step = Player::Step::InRoom;
                            p->nextSendNs = NowNs() + static_cast<std::int64_t>((p->room * 7919 % 100) * 1'000'000);
                            ++inRoom;
                        } else if (pk && pk->type() == Type::Failed) {
                            if (p->step == Player::Step::Joining) p->nextSendNs = NowNs() + 200'000'000;
                        }
                        enet_packet_destroy(ev.packet);
                    }
                }
            }
            nextTick += tick;
            if (nextTick < Clock::now()) nextTick = Clock::now();  // a thread that fell behind does not race to catch up
            std::this_thread::sleep_until(nextTick);
        }
    };

    std::vector<std::thread> threads;
    for (auto& sw : swarms)
        threads.emplace_back([&run, &sw, n = threads.size()] {
            pthread_setname_np(pthread_self(), ("players-" + std::to_string(n)).c_str());
            run(sw);
        });

    const auto setupStart = Clock::now();
    while (inRoom < kPlayers && Clock::now() - setupStart < std::chrono::seconds(120))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const double setupSeconds = std::chrono::duration<double>(Clock::now() - setupStart).count();
    std::this_thread::sleep_for(std::chrono::seconds(2));  // settle

    std::vector<std::thread*> serverThreads, playerThreads;
    for (auto& s : farm) serverThreads.push_back(&s->thread);
    for (auto& t : threads) playerThreads.push_back(&t);
    for (auto _ : state) {
        const double serverCpu0 = CpuSeconds(serverThreads), playerCpu0 = CpuSeconds(playerThreads);
        const double drops0 = UdpReceiveDrops();
        for (auto& sw : swarms)
            for (ENetHost* h : sw.hosts) h->totalReceivedPackets = h->totalSentPackets = 0;
        measure = true;
        const auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        measure = false;
        const double took = std::chrono::duration<double>(Clock::now() - t0).count();
        const double serverCpu = CpuSeconds(serverThreads) - serverCpu0, playerCpu = CpuSeconds(playerThreads) - playerCpu0;
        // Drops mean resends, and a collapse once the resends back off: the run then says nothing of the server.
        state.counters["udp_receive_drops"] = UdpReceiveDrops() - drops0;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::vector<std::int64_t> all;
        std::int64_t delivered = 0;
        for (auto& sw : swarms) {
            delivered += sw.delivered;
            all.insert(all.end(), sw.latenciesNs.begin(), sw.latenciesNs.end());
        }
        std::sort(all.begin(), all.end());
        const auto pct = [&](double q) { return all.empty() ? 0.0 : all[static_cast<std::size_t>(q * (all.size() - 1))] / 1e6; };
        state.counters["players_in_rooms"] = inRoom.load();
        state.counters["setup_s"] = setupSeconds;
        state.counters["delivered_calls_per_s"] = delivered / took;
        state.counters["expected_per_s"] = inRoom.load() * 10.0 * (kPerRoom - 1);
        state.counters["p50_ms"] = pct(0.50);
        state.counters["p99_ms"] = pct(0.99);
        state.counters["max_ms"] = all.empty() ? 0.0 : all.back() / 1e6;
        // Which side saturates: the cores each side kept busy, and its CPU time per delivered call.
        state.counters["server_cores"] = serverCpu / took;
        state.counters["player_cores"] = playerCpu / took;
        state.counters["server_cpu_us_per_call"] = delivered ? serverCpu * 1e6 / static_cast<double>(delivered) : 0.0;
        double fromServers = 0, toServers = 0;
        for (auto& sw : swarms)
            for (ENetHost* h : sw.hosts) {
                fromServers += h->totalReceivedPackets;
                toServers += h->totalSentPackets;
            }
        // Datagrams each way per delivered call: what batching per peer saves.
        state.counters["datagrams_in_per_call"] = delivered ? fromServers / static_cast<double>(delivered) : 0.0;
        state.counters["datagrams_out_per_call"] = delivered ? toServers / static_cast<double>(delivered) : 0.0;
        state.counters["player_cpu_us_per_call"] = delivered ? playerCpu * 1e6 / static_cast<double>(delivered) : 0.0;
    }

    stop = true;
    for (auto& t : threads) t.join();

    for (auto& sw : swarms)
        for (ENetHost* h : sw.hosts) enet_host_destroy(h);
    for (auto& s : farm) {
        s->stop = true;
        s->thread.join();
    }
}

}  // namespace

// Wall time is used because this thread mostly sleeps while others do the work, so its own
// processor time would say little.
BENCHMARK(BM_ThousandRoomsOfTen)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_MAIN();
