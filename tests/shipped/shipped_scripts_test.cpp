// The shipped input scripts played as scripts/play and scripts/screenshots play them: each in a game
// process of its own, one after another on one data folder, against a real citybus-cloud, with the
// traffic the menu's default density asks for. A player's whole first session: the first start's
// clear, sign-up to the career trip and back to the menu, the garage and shop, the season pass and
// events, and the coin event's mission.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "tests/support/ChildProcess.h"
#include "tests/support/CloudProcess.h"

namespace citybus::test {
namespace {

namespace fs = std::filesystem;

struct GameRun {
    int status = -1;  // the exit status; -1: killed or not started
    std::string transcript;
};

class ShippedScriptsTest : public ::testing::Test {
protected:
    void SetUp() override {
        cloud = std::make_unique<CloudProcess>(nlohmann::json{{"localProviderSignIn", true}});
        root = cloud->DataDir().parent_path() / "game-run";
        fs::create_directories(root / "game");
        // The house-made ad clips, served by the cloud's file host as scripts/play serves them.
        fs::create_directories(cloud->DataDir() / "files");
        for (const auto& clip : fs::directory_iterator(std::string(CITYBUS_REPO_DATA_DIR) + "/ads"))
            if (clip.path().extension() == ".mp4")
                fs::copy_file(clip.path(), cloud->DataDir() / "files" / clip.path().filename(),
                              fs::copy_options::overwrite_existing);
        const std::string version = Game({"--version"}).transcript;
        ASSERT_FALSE(version.empty());
        const std::string v = version.substr(0, version.find_first_of("\r\n"));
        AdminPut("gameVersion", {{"androidVersion", v}, {"buildVersion", ""}, {"iosVersion", v},
                                 {"maintainingMessage", ""}, {"maintaining", false}, {"customAds", 0}});
        char day[16];
        std::time_t in30 = std::time(nullptr) + 30 * 24 * 3600;
        std::strftime(day, sizeof day, "%d/%m/%Y", std::gmtime(&in30));
        AdminPut("CloudControl/seasonExpireDate", day);
    }

    void AdminPut(const std::string& path, const nlohmann::json& value) {
        httplib::Client http("127.0.0.1", cloud->Port());
        auto reply = http.Put("/" + path + ".json?ns=citybus&auth=" + cloud->AdminCredential(), value.dump(),
                              "application/json");
        ASSERT_TRUE(reply && reply->status == 200) << path;
    }

    // The settings scripts/play gives the game (the test's own CITYBUS_ variables are left out).
    std::vector<std::string> Environment() const {
        const std::string url = cloud->BaseUrl();
        return {
            "CITYBUS_CLOUD_URL=" + url,
            "CITYBUS_GAME_DATABASE_URL=" + url + "?ns=citybus",
            "CITYBUS_ANALYTICS_ENDPOINT_URL=" + url + "/mp/collect",
            "CITYBUS_IDENTITY_API_KEY=" + cloud->ApiKey(),
            // The follow-mail step reads the cloud's local outbox, as scripts/play lets it.
            "CITYBUS_ADMIN_CREDENTIAL=" + cloud->AdminCredential(),
            "CITYBUS_IDENTITY_TOOLKIT_URL=" + url,
            "CITYBUS_SECURE_TOKEN_URL=" + url,
            "CITYBUS_AUTH_DATABASE_URL=" + url + "?ns=accounts",
            "CITYBUS_WEB_LOOKUP_URL=" + url,
            "CITYBUS_DATA_DIR=" + (root / "game").string(),
            "CITYBUS_HOUSE_AD_VIDEO_URL=" + url + "/files/house_promo.mp4",
            "CITYBUS_AD_NETWORK_CLIP_URLS=" + url + "/files/network_clip_1.mp4," + url + "/files/network_clip_2.mp4," +
                url + "/files/network_clip_3.mp4",
        };
    }

    // The game binary with `args`, its stdout and stderr kept; killed after `limit`.
    GameRun Game(const std::vector<std::string>& args, std::chrono::seconds limit = std::chrono::seconds(60)) {
        const fs::path out = root / ("run-" + std::to_string(++runs) + ".log");
        std::vector<std::string> argv{CITYBUS_GAME_BIN};
        argv.insert(argv.end(), args.begin(), args.end());
        GameRun run;
        pid_t pid = -1;
        try {
            pid = child::Spawn(argv, Environment(), out);
        } catch (const std::exception& e) {
            run.transcript = e.what();
            return run;
        }
        const auto until = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                ::kill(pid, SIGKILL);
                child::Reap(pid);
                run.transcript = child::ReadText(out) + "\n[killed after " + std::to_string(limit.count()) + " s]\n";
                return run;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.transcript = child::ReadText(out);
        return run;
    }

    // A shipped script with the new player's address and name in it.
    fs::path Script(const std::string& name) {
        std::string text = child::ReadText(std::string(CITYBUS_REPO_DATA_DIR) + "/scripts/" + name);
        const std::string tag = std::to_string(::getpid());
        for (auto [from, to] : {std::pair<std::string, std::string>{"@EMAIL@", "robin." + tag + "@example.com"},
                                {"@NAME@", "Robin" + tag}})
            for (auto at = text.find(from); at != std::string::npos; at = text.find(from)) text.replace(at, from.size(), to);
        fs::path path = root / name;
        std::ofstream(path) << text;
        return path;
    }

    std::unique_ptr<CloudProcess> cloud;
    fs::path root;
    int runs = 0;
};

// Each script ends with status 0 only when every screen it waits for came up; `seen` are lines the
// game itself prints (the script's own commands are echoed, so they prove nothing).
struct Step {
    const char* script;
    std::vector<std::string> seen;
    int minutes;  // a generous bound, for a hung game only
};

TEST_F(ShippedScriptsTest, APlayersFirstSessionPlaysThroughInTraffic) {
#if defined(__SANITIZE_THREAD__)
    // The trip's hour of game time with forty cars takes tens of minutes under this sanitizer; the
    // game's threads are checked by the in-process flows, the plain and address runs play this.
    GTEST_SKIP() << "a whole session with its career trip is too slow under ThreadSanitizer";
#endif
    const Step steps[] = {
        {"first-start.script", {"scenes: Login"}, 2},
        {"sign-up-to-route.script",
         {"Trip complete: Brynhollow Depot -> Quellport Harbour", "scenes: BrynhollowToQuellport", "scenes: Menu"},
         30},
        {"garage-and-shop.script", {"scenes: Garage"}, 5},
        {"season-and-events.script", {"scenes: Menu"}, 5},
        {"event-mission.script", {"scenes: BrynhollowToArdenmoor"}, 5},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.script);
        GameRun run = Game({"--headless", "--input", Script(step.script).string()}, std::chrono::minutes(step.minutes));
        ASSERT_EQ(run.status, 0) << run.transcript;
        for (const std::string& line : step.seen) EXPECT_NE(run.transcript.find(line), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace citybus::test
