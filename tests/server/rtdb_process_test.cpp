// The real citybus-cloud process over HTTP: limits, hostile input, tokens of the identity
// service, logs, parallel clients, and durability across kill -9.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/ChildProcess.h"
#include "tests/support/CloudProcess.h"

namespace citybus::test {
namespace {

using nlohmann::json;

std::string Admin(const CloudProcess& cloud) { return "?auth=" + cloud.AdminCredential(); }

// For what httplib's client will not send: unknown methods, broken request lines.
std::string RawExchange(int port, const std::string& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char buf[4096];
        ssize_t n;
        // Until the whole reply is in: the server may keep the connection open afterwards.
        while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) {
            reply.append(buf, static_cast<std::size_t>(n));
            const auto end = reply.find("\r\n\r\n");
            if (end == std::string::npos) continue;
            const auto cl = reply.find("Content-Length: ");
            const std::size_t length = cl < end ? std::stoul(reply.substr(cl + 16)) : 0;
            if (reply.size() >= end + 4 + length) break;
        }
    }
    ::close(fd);
    return reply;
}

struct Account {
    std::string uid;
    std::string idToken;
};

Account SignUp(httplib::Client& http, const CloudProcess& cloud, const std::string& email) {
    auto r = http.Post("/v1/accounts:signUp?key=" + cloud.ApiKey(),
                       json{{"email", email}, {"password", "secret-123"}, {"returnSecureToken", true}}.dump(),
                       "application/json");
    if (!r || r->status != 200) throw std::runtime_error("signUp failed: " + (r ? r->body : std::string("no answer")));
    const json body = json::parse(r->body);
    return {body.at("localId").get<std::string>(), body.at("idToken").get<std::string>()};
}

class CloudServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { cloud = new CloudProcess(json{{"maxBodyBytes", 4096}}); }
    static void TearDownTestSuite() {
        delete cloud;
        cloud = nullptr;
    }
    void SetUp() override {
        http = std::make_unique<httplib::Client>("127.0.0.1", cloud->Port());
        http->set_read_timeout(10);
    }
    static CloudProcess* cloud;
    std::unique_ptr<httplib::Client> http;
};
CloudProcess* CloudServerTest::cloud = nullptr;

TEST_F(CloudServerTest, ServesBothNamespacesOverHttp) {
    auto put = http->Put("/http/a/.json" + Admin(*cloud), R"({"coins":12.5,"n":3})", "application/json");
    ASSERT_TRUE(put);
    EXPECT_EQ(put->status, 200);
    EXPECT_EQ(json::parse(put->body), json::parse(R"({"coins":12.5,"n":3})"));
    EXPECT_EQ(put->get_header_value("Content-Type").rfind("application/json", 0), 0u);

    auto get = http->Get("/http/a/coins.json" + Admin(*cloud));
    ASSERT_TRUE(get);
    EXPECT_EQ(get->body, "12.5");

    auto account = http->Put("/user/x.json" + Admin(*cloud) + "&ns=accounts", R"("acc")", "application/json");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->status, 200);
    EXPECT_EQ(http->Get("/user/x.json" + Admin(*cloud))->body, "null") << "the game namespace is the default";

    auto silent = http->Delete("/http.json" + Admin(*cloud) + "&print=silent");
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->status, 204);
    EXPECT_EQ(silent->body, "");

    auto percent = http->Put("/http/with%20space.json" + Admin(*cloud), "1", "application/json");
    ASSERT_TRUE(percent);
    EXPECT_EQ(http->Get("/http.json" + Admin(*cloud))->body, R"({"with space":1})");
}

TEST_F(CloudServerTest, RefusesBadBodiesWithFirebaseErrors) {
    auto big = http->Put("/limits.json" + Admin(*cloud), "\"" + std::string(5000, 'x') + "\"", "application/json");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 400);
    EXPECT_EQ(json::parse(big->body).at("error").get<std::string>().rfind("Invalid data; ", 0), 0u) << big->body;

    auto malformed = http->Patch("/limits.json" + Admin(*cloud), "{\"a\":", "application/json");
    ASSERT_TRUE(malformed);
    EXPECT_EQ(malformed->status, 400);
    EXPECT_EQ(malformed->body, R"({"error" : "Invalid data; couldn't parse JSON object, array, or value."})");

    auto fits = http->Put("/limits.json" + Admin(*cloud), "\"" + std::string(1000, 'x') + "\"", "application/json");
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->status, 200);
}

TEST_F(CloudServerTest, TheBodyLimitHoldsForChunkedAndCompressedBodies) {
    http->Delete("/limits.json" + Admin(*cloud));  // whatever an earlier test of the suite left
    const std::string value = "\"" + std::string(6000, 'x') + "\"";
    std::ostringstream chunked;
    chunked << "PUT /limits.json" << Admin(*cloud) << " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
            << "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (std::size_t at = 0; at < value.size(); at += 1000) {
        const std::string part = value.substr(at, 1000);
        chunked << std::hex << part.size() << "\r\n" << part << "\r\n";
    }
    chunked << "0\r\n\r\n";
    const std::string reply = RawExchange(cloud->Port(), chunked.str());
    EXPECT_EQ(reply.rfind("HTTP/1.1 400", 0), 0u) << reply.substr(0, 200);
    EXPECT_NE(reply.find("exceeds the maximum size"), std::string::npos) << reply.substr(0, 200);

    // A few hundred bytes on the wire, 6 kB once inflated.
    httplib::Client gzip("127.0.0.1", cloud->Port());
    gzip.set_compress(true);
    auto inflated = gzip.Put("/limits.json" + Admin(*cloud), value, "application/json");
    ASSERT_TRUE(inflated);
    EXPECT_EQ(inflated->status, 400) << inflated->body;
    EXPECT_EQ(http->Get("/limits.json" + Admin(*cloud))->body, "null");

    auto small = gzip.Put("/limits.json" + Admin(*cloud), "\"fits\"", "application/json");
    ASSERT_TRUE(small);
    EXPECT_EQ(small->status, 200);
    EXPECT_EQ(http->Get("/limits.json" + Admin(*cloud))->body, "\"fits\"");
    http->Delete("/limits.json" + Admin(*cloud));
}

TEST(CloudBodyTest, AFormTypedBodyIsReadAsJsonUpToTheLimit) {
    // curl -d labels its body a form; the database reads it as JSON all the same.
    CloudProcess cloud;
    httplib::Client http("127.0.0.1", cloud.Port());
    const std::string value = "\"" + std::string(20000, 'x') + "\"";
    auto put = http.Put("/form.json" + Admin(cloud) + "&print=silent", value, "application/x-www-form-urlencoded");
    ASSERT_TRUE(put);
    EXPECT_EQ(put->status, 204) << put->body;
    EXPECT_EQ(http.Get("/form.json" + Admin(cloud))->body, value);

    // Nor do a form body's fields pass for query parameters.
    auto fields = http.Put("/form.json" + Admin(cloud), "print=silent", "application/x-www-form-urlencoded");
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->status, 400);
    EXPECT_EQ(fields->body, R"({"error" : "Invalid data; couldn't parse JSON object, array, or value."})");
}

TEST_F(CloudServerTest, SurvivesHostileRequests) {
    const std::string unknown = RawExchange(cloud->Port(), "BREW /a.json HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(unknown.rfind("HTTP/1.1 400", 0) == 0 || unknown.rfind("HTTP/1.1 405", 0) == 0) << unknown;
    EXPECT_NE(unknown.find("\"error\""), std::string::npos) << unknown;

    const std::string head = RawExchange(cloud->Port(), "OPTIONS /a.json HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(head.rfind("HTTP/1.1 405", 0), 0u) << head;

    RawExchange(cloud->Port(), "\x16\x03\x01 garbage\r\n\r\n");

    auto longPath = http->Get("/" + std::string(7000, 'p') + ".json" + Admin(*cloud));
    ASSERT_TRUE(longPath);
    EXPECT_EQ(longPath->status, 400);

    auto deep = http->Put("/deep.json" + Admin(*cloud), std::string(3000, '{'), "application/json");
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->status, 400);

    auto binary = http->Put("/bin.json" + Admin(*cloud), std::string("\0\xff\xfe{", 4), "application/json");
    ASSERT_TRUE(binary);
    EXPECT_EQ(binary->status, 400);

    auto alive = http->Get("/.json" + Admin(*cloud));
    ASSERT_TRUE(alive) << "the server is still up";
    EXPECT_EQ(alive->status, 200);
}

// On a 512 KiB stack a matcher that recursed per character of a path or header would die well
// below the header limit; the server must answer every one of these and stay up.
// ThreadSanitizer's frames and runtime need several times the stack; still far below what such a
// matcher would need.
#if defined(__SANITIZE_THREAD__)
constexpr std::size_t kSmallStack = 4 * 512 * 1024;
#else
constexpr std::size_t kSmallStack = 512 * 1024;
#endif
TEST(CloudSmallStackTest, LongPathsAndHeadersUpToAndPastTheHeaderLimit) {
    CloudProcess cloud(json::object(), CloudProcess::Clock::Wall, kSmallStack);
    const std::string auth = "?auth=" + cloud.AdminCredential();
    struct Case {
        std::string request;
        const char* status;
    };
    const std::string longPath = "/" + std::string(60000, 'p') + ".json";
    const std::string pastLimit = "/" + std::string(70000, 'p') + ".json";
    const Case cases[] = {
        {"GET " + longPath + auth + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", "HTTP/1.1 400"},
        {"GET " + pastLimit + auth + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", "HTTP/1.1 431"},
        {"GET /a.json" + auth + " HTTP/1.1\r\nHost: x\r\nRange: bytes=0-0" + [] {
             std::string r;
             for (int i = 0; i < 12000; ++i) r += ",0-0";
             return r;
         }() + "\r\nConnection: close\r\n\r\n",
         "HTTP/1.1 200"},
        {"GET /a.json" + auth + " HTTP/1.1\r\nHost: x\r\nX-Long: " + std::string(60000, 'h') +
             "\r\nConnection: close\r\n\r\n",
         "HTTP/1.1 200"},
    };
    for (const auto& c : cases) {
        const std::string reply = RawExchange(cloud.Port(), c.request);
        EXPECT_EQ(reply.rfind(c.status, 0), 0u) << c.request.substr(0, 40) << " -> " << reply.substr(0, 80);
    }
    httplib::Client again("127.0.0.1", cloud.Port());
    auto alive = again.Get("/.json" + auth);
    ASSERT_TRUE(alive) << "the server is still up";
    EXPECT_EQ(alive->status, 200);
}

TEST_F(CloudServerTest, IdentityTokensDecideWhoIsWriting) {
    const Account alice = SignUp(*http, *cloud, "alice@example.com");
    const Account bob = SignUp(*http, *cloud, "bob@example.com");
    const std::string own = "/users/" + alice.uid + ".json";

    auto write = http->Patch(own + "?auth=" + alice.idToken, R"({"coins":30.5})", "application/json");
    ASSERT_TRUE(write);
    EXPECT_EQ(write->status, 200) << write->body;
    EXPECT_EQ(http->Get("/users/" + alice.uid + "/coins.json?auth=" + alice.idToken)->body, "30.5");

    auto other = http->Get(own + "?auth=" + bob.idToken);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 401);
    EXPECT_EQ(other->body, R"({"error" : "Permission denied"})");

    std::string forged = alice.idToken;
    forged[forged.size() - 3] = forged[forged.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_EQ(http->Get(own + "?auth=" + forged)->status, 401);
    EXPECT_EQ(http->Get("/news.json?auth=garbage")->status, 401) << "a bad token is refused even for shared nodes";
    EXPECT_EQ(http->Get("/news.json?auth=" + bob.idToken)->status, 200);
    EXPECT_EQ(http->Get(own)->status, 401) << "no token";

    auto account = http->Put("/user/" + alice.uid + ".json?ns=accounts&auth=" + alice.idToken, R"({"UID":"x"})",
                             "application/json");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->status, 200);
}

TEST(CloudGuessTest, WrongCredentialsFromOneAddressAreSlowed) {
    CloudProcess cloud;
    httplib::Client http("127.0.0.1", cloud.Port());
    int refused = 0;
    for (int i = 0; i < 200 && refused == 0; ++i) {
        auto r = http.Get("/news.json?auth=guess-" + std::to_string(i));
        ASSERT_TRUE(r);
        if (r->status == 429) ++refused;
        else EXPECT_EQ(r->status, 401);
    }
    EXPECT_EQ(refused, 1) << "guessing is refused after a burst";
    // The right credential straight after a refusal is refused too. On a slow machine (a sanitized
    // build) the allowance may refill between the two requests, so the pair is tried again.
    int status = 0;
    for (int attempt = 0; attempt < 5 && status != 429; ++attempt) {
        for (int k = 0; k < 500; ++k) {
            auto r = http.Get("/news.json?auth=guess-again");
            if (!r || r->status == 429) break;
        }
        auto right = http.Get("/news.json" + Admin(cloud));
        ASSERT_TRUE(right);
        status = right->status;
    }
    EXPECT_EQ(status, 429) << "even the right credential, while the address is slowed";
}

TEST_F(CloudServerTest, LogsOneLinePerRequestWithoutSecrets) {
    const Account carol = SignUp(*http, *cloud, "carol@example.com");
    ASSERT_EQ(http->Put("/users/" + carol.uid + ".json?auth=" + carol.idToken, "1", "application/json")->status, 200);
    ASSERT_EQ(http->Get("/logcheck.json" + Admin(*cloud))->status, 200);
    ASSERT_EQ(http->Get("/logcheck.json?auth=not-a-token-" + cloud->ApiKey())->status, 401);
    ASSERT_TRUE(http->Get("/log%0AGET /forged.json 200" + Admin(*cloud)));

    // The server writes its line after the reply has gone out, so give it a moment.
    std::string log;
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(cloud->LogFile());
        std::stringstream text;
        text << in.rdbuf();
        log = text.str();
        if (log.find("/forged.json") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(log.find("PUT /users/" + carol.uid + ".json 200"), std::string::npos) << log;
    EXPECT_NE(log.find("GET /logcheck.json 200"), std::string::npos);
    EXPECT_NE(log.find("GET /logcheck.json 401"), std::string::npos);
    EXPECT_EQ(log.find("\nGET /forged.json 200"), std::string::npos) << "a decoded line break starts no line";
    EXPECT_NE(log.find("/log\\x0AGET /forged.json"), std::string::npos) << log;
    EXPECT_EQ(log.find(cloud->AdminCredential()), std::string::npos);
    EXPECT_EQ(log.find(cloud->ApiKey()), std::string::npos);
    EXPECT_EQ(log.find(carol.idToken), std::string::npos);
    EXPECT_EQ(log.find("secret-123"), std::string::npos);
}

TEST_F(CloudServerTest, ParallelClientsLoseNothingAndSeeWholeUpdates) {
    constexpr int kWriters = 12;
    constexpr int kWrites = 25;
    std::atomic<bool> done{false};
    std::atomic<int> tornReads{0}, reads{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&] {
            httplib::Client c("127.0.0.1", cloud->Port());
            while (!done) {
                auto res = c.Get("/pair.json" + Admin(*cloud));
                if (!res || res->status != 200) continue;
                const json v = json::parse(res->body);
                ++reads;
                if (!v.is_null() && v["a"] != v["b"]) ++tornReads;
            }
        });
    }
    std::vector<std::thread> writers;
    std::atomic<int> failures{0};
    std::set<std::string> names;
    std::mutex namesMutex;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            httplib::Client c("127.0.0.1", cloud->Port());
            for (int i = 0; i < kWrites; ++i) {
                const std::string key = "w" + std::to_string(w) + "/n" + std::to_string(i);
                auto patch = c.Patch("/par.json" + Admin(*cloud), json{{key, i}}.dump(), "application/json");
                auto pair = c.Patch("/pair.json" + Admin(*cloud), json{{"a", w * 1000 + i}, {"b", w * 1000 + i}}.dump(),
                                    "application/json");
                auto post = c.Post("/pushed.json" + Admin(*cloud), "true", "application/json");
                if (!patch || patch->status != 200 || !pair || pair->status != 200 || !post || post->status != 200) {
                    ++failures;
                    continue;
                }
                std::lock_guard lock(namesMutex);
                names.insert(json::parse(post->body).at("name").get<std::string>());
            }
        });
    }
    for (auto& t : writers) t.join();
    done = true;
    for (auto& t : readers) t.join();

    EXPECT_EQ(failures, 0);
    EXPECT_EQ(tornReads, 0) << "of " << reads << " reads";
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kWriters * kWrites)) << "push ids are unique";
    const json all = json::parse(http->Get("/par.json" + Admin(*cloud))->body);
    for (int w = 0; w < kWriters; ++w) {
        for (int i = 0; i < kWrites; ++i) {
            EXPECT_EQ(all["w" + std::to_string(w)]["n" + std::to_string(i)], i) << w << "/" << i;
        }
    }
    EXPECT_EQ(json::parse(http->Get("/pushed.json" + Admin(*cloud) + "&shallow=true")->body).size(), names.size());
}

// Many writers share commits; one writer alone commits each write on its own request's thread.
class KillNineTest : public ::testing::TestWithParam<int> {};

TEST_P(KillNineTest, LosesNoAcknowledgedWrite) {
    const int kWriters = GetParam();
    const int kAcknowledged = kWriters == 1 ? 300 : 2000;
    CloudProcess cloud;
    const std::string auth = Admin(cloud);
    std::vector<std::vector<int>> acknowledged(static_cast<std::size_t>(kWriters));
    std::atomic<int> ackCount{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            httplib::Client c("127.0.0.1", cloud.Port());
            c.set_read_timeout(5);
            for (int i = w; i < 200000; i += kWriters) {
                httplib::Result r = i % 2 == 0
                                        ? c.Put("/kill/put/p" + std::to_string(i) + ".json" + auth,
                                                json{{"i", i}, {"f", i + 0.5}}.dump(), "application/json")
                                        : c.Patch("/kill/patch.json" + auth,
                                                  json{{"k" + std::to_string(i), i}, {"m/k" + std::to_string(i), true}}.dump(),
                                                  "application/json");
                if (!r) break;  // the server is gone
                if (r->status != 200) continue;
                acknowledged[static_cast<std::size_t>(w)].push_back(i);
                ++ackCount;
            }
        });
    }
    while (ackCount < kAcknowledged) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    cloud.Kill();
    for (auto& t : writers) t.join();

    cloud.Restart();
    httplib::Client c("127.0.0.1", cloud.Port());
    auto res = c.Get("/kill.json" + auth);
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    const json tree = json::parse(res->body);
    std::size_t checked = 0;
    for (const auto& list : acknowledged) {
        for (int i : list) {
            ++checked;
            if (i % 2 == 0) {
                EXPECT_EQ(tree["put"]["p" + std::to_string(i)], (json{{"i", i}, {"f", i + 0.5}})) << i;
            } else {
                EXPECT_EQ(tree["patch"]["k" + std::to_string(i)], i) << i;
                EXPECT_EQ(tree["patch"]["m"]["k" + std::to_string(i)], true) << i;
            }
        }
    }
    EXPECT_GE(checked, static_cast<std::size_t>(kAcknowledged));
    auto after = c.Put("/kill/again.json" + auth, "1", "application/json");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200) << "the restarted server writes again";
}

INSTANTIATE_TEST_SUITE_P(CloudDurabilityTest, KillNineTest, ::testing::Values(1, 64),
                         [](const auto& info) { return info.param == 1 ? "OneWriter" : "ManyWriters"; });

TEST(CloudDurabilityTest, CleanStopAndRestartKeepData) {
    CloudProcess cloud;
    httplib::Client c("127.0.0.1", cloud.Port());
    ASSERT_EQ(c.Put("/gameVersion.json" + Admin(cloud), R"({"androidVersion":"1.2"})", "application/json")->status, 200);
    cloud.Stop();
    EXPECT_FALSE(std::filesystem::exists(cloud.DataDir() / "port")) << "a clean stop removes the port file";
    std::ifstream log(cloud.LogFile());
    std::string line, last;
    while (std::getline(log, line)) last = line;
    EXPECT_EQ(last, "citybus-cloud: stopping") << "the stopping line is whole and the last";
    cloud.Restart();
    httplib::Client again("127.0.0.1", cloud.Port());
    EXPECT_EQ(again.Get("/gameVersion/androidVersion.json" + Admin(cloud))->body, "\"1.2\"");
}

std::pair<int, std::string> RunBinary(const std::string& envPrefix, const std::string& args) {
    const std::string cmd = "env -u CITYBUS_API_KEY -u CITYBUS_ADMIN_CREDENTIAL " + envPrefix + " " + CITYBUS_CLOUD_BIN +
                            " " + args + " 2>&1";
    FILE* pipe = ::popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    while (pipe && std::fgets(buf, sizeof buf, pipe)) out += buf;
    const int status = pipe ? ::pclose(pipe) : -1;
    return {WEXITSTATUS(status), out};
}

TEST(CloudCommandLineTest, HelpAndMissingSecrets) {
    auto [helpStatus, help] = RunBinary("", "--help");
    EXPECT_EQ(helpStatus, 0);
    EXPECT_NE(help.find("--data-dir"), std::string::npos);
    EXPECT_NE(help.find("cloud-data in the current folder"), std::string::npos) << help;
    EXPECT_NE(help.find("CITYBUS_ADMIN_CREDENTIAL"), std::string::npos);

    const std::string dir = (std::filesystem::temp_directory_path() / ("cloud-cli-" + std::to_string(::getpid()))).string();
    auto [noKeyStatus, noKey] = RunBinary("", "--data-dir " + dir + " --port 0");
    EXPECT_EQ(noKeyStatus, 1);
    EXPECT_NE(noKey.find("no API key"), std::string::npos) << noKey;

    auto [noAdminStatus, noAdmin] = RunBinary("CITYBUS_API_KEY=k", "--data-dir " + dir + " --port 0");
    EXPECT_EQ(noAdminStatus, 1);
    EXPECT_NE(noAdmin.find("no admin credential"), std::string::npos) << noAdmin;

    auto [shortStatus, shortAdmin] = RunBinary("CITYBUS_API_KEY=k CITYBUS_ADMIN_CREDENTIAL=a", "--data-dir " + dir + " --port 0");
    EXPECT_EQ(shortStatus, 1);
    EXPECT_NE(shortAdmin.find("at least 32 characters"), std::string::npos) << shortAdmin;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// A second server on a data folder one already serves stops at once with a message naming the
// folder's database; the first goes on serving, its port file untouched.
TEST(CloudCommandLineTest, ASecondServerOnALiveDataFolderIsRefused) {
    CloudProcess cloud;
    httplib::Client c("127.0.0.1", cloud.Port());
    ASSERT_EQ(c.Put("/n.json" + Admin(cloud), "1", "application/json")->status, 200);
    const std::string portFile = child::ReadText(cloud.DataDir() / "port");
    // Bounded, so a second server that wrongly starts cannot hang the test.
    auto [status, out] = RunBinary("CITYBUS_API_KEY=k CITYBUS_ADMIN_CREDENTIAL=" + std::string(40, 'a') + " timeout 30",
                                   "--data-dir " + cloud.DataDir().string() + " --port 0");
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find(".sqlite is in use by another process"), std::string::npos) << out;
    EXPECT_EQ(child::ReadText(cloud.DataDir() / "port"), portFile);
    ASSERT_EQ(c.Put("/n.json" + Admin(cloud), "2", "application/json")->status, 200) << "the first server still writes";
    cloud.Stop();
    cloud.Restart();
    httplib::Client again("127.0.0.1", cloud.Port());
    EXPECT_EQ(again.Get("/n.json" + Admin(cloud))->body, "2");
}

TEST(CloudCommandLineTest, AMalformedCommandLinePrintsTheUsageAndExitsTwo) {
    const std::pair<std::string, std::string> cases[] = {
        {"--bogus", "--bogus"},     {"--bogus 1", "--bogus"}, {"--port", "--port"},
        {"--port abc", "--port"},   {"--port 70000", "--port"}, {"stray", "stray"},
    };
    for (const auto& [args, named] : cases) {
        auto [status, out] = RunBinary("CITYBUS_API_KEY=k CITYBUS_ADMIN_CREDENTIAL=a", args);
        EXPECT_EQ(status, 2) << args << "\n" << out;
        EXPECT_NE(out.find(named), std::string::npos) << args << "\n" << out;
        EXPECT_NE(out.find("Usage: citybus-cloud"), std::string::npos) << args << "\n" << out;
    }
    auto [shortHelp, text] = RunBinary("", "-h");
    EXPECT_EQ(shortHelp, 0);
    EXPECT_NE(text.find("Usage: citybus-cloud"), std::string::npos) << text;
}

}  // namespace
}  // namespace citybus::test
