#pragma once
// The gateway against a real citybus-cloud: one process per test suite, a fresh signed-up player
// per test, Global and the data folder reset around each test.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "game/GameSettings.h"
#include "game/player/BackendController.h"
#include "game/player/DataManager.h"
#include "tests/game/player_support.h"
#include "tests/support/CloudProcess.h"
#include "tests/support/CloudSession.h"

namespace citybus::test {

// What a callback object delivered once the request ended.
template <class... R>
struct Outcome {
    bool succeeded = false;
    bool failed = false;
    std::tuple<R...> value;
    std::optional<firebase::RequestException> error;
    bool Done() const { return succeeded || failed; }
    long Status() const { return error ? error->statusCode() : 0; }
};

template <class... R>
Outcome<R...> Await(firebase::DatabaseCallback<R...> callback, double limitSeconds = 15) {
    auto outcome = std::make_shared<Outcome<R...>>();
    callback
        .OnSuccess([outcome](const R&... result) {
            outcome->succeeded = true;
            outcome->value = std::make_tuple(result...);
        })
        .OnError([outcome](const firebase::RequestException& e) {
            outcome->failed = true;
            outcome->error = e;
        });
    PumpUntil([&] { return outcome->Done(); }, limitSeconds);
    return *outcome;
}

inline int ClosedPort() { return UnusedLoopbackPort(); }

inline nlohmann::json ParseJson(const std::string& text) { return nlohmann::json::parse(text); }

class BackendTest : public PlayerStateTest {
protected:
    static void SetUpTestSuite() { cloud_ = std::make_unique<CloudProcess>(); }
    // Killed: a graceful stop waits out the idle keep-alive connections of the request pool (5 s).
    static void TearDownTestSuite() {
        cloud_->Kill();
        cloud_.reset();
    }

    void SetUp() override {
        PlayerStateTest::SetUp();
        game::GameSettings::Reload();
        session = std::make_unique<CloudSession>(*cloud_);
        player = session->SignUp();
        session->UseGame(player);
        uid = player.uid;
        dataManager = engine::GameObject::Create("DataManager")->AddComponent<game::DataManager>();
        gateway = CreateGateway();
    }

    void TearDown() override {
        game::GameSettings::Reload();
        PlayerStateTest::TearDown();
    }

    game::BackendController* CreateGateway(const std::string& name = "Backend") {
        return engine::GameObject::Create(name)->AddComponent<game::BackendController>();
    }

    // The fixture's gateway gone, and a new one registered on another database root.
    game::BackendController* ReplaceGatewayWithOneAt(const std::string& root) {
        engine::Object::Destroy(gateway->gameObject());
        engine::MainLoop::Step();
        game::GameSettings::Set("gameDatabaseUrl", root);
        gateway = CreateGateway();
        EXPECT_EQ(game::BackendController::instance.get(), gateway);
        return gateway;
    }

    // The node as the database holds it, read past the rules; null when absent.
    nlohmann::json Stored(const std::string& path) const {
        auto reply = session->AdminGet(path);
        EXPECT_EQ(reply.status, 200) << reply.body;
        return ParseJson(reply.body);
    }
    void Seed(const std::string& path, const nlohmann::json& value) const {
        auto reply = session->AdminPut(path, value.dump());
        ASSERT_EQ(reply.status, 200) << reply.body;
    }

    static CloudProcess& cloud() { return *cloud_; }

    std::unique_ptr<CloudSession> session;
    CloudPlayer player;
    std::string uid;
    game::DataManager* dataManager = nullptr;
    game::BackendController* gateway = nullptr;

private:
    static inline std::unique_ptr<CloudProcess> cloud_;
};

}  // namespace citybus::test
