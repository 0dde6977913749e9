#include <gtest/gtest.h>

#include "game/GameSettings.h"
#include "game/player/BackendController.h"
#include "game/player/signin/APIHelper.h"
#include "tests/game/backend_fixture.h"
#include "tests/game/player_support.h"
#include "tests/support/CloudProcess.h"
#include "tests/support/CloudSession.h"

namespace citybus::test {
namespace {

using nlohmann::json;

// The ID token is renewed in the background before it ends, so a long session keeps writing.
using TokenRefreshTest = PlayerStateTest;

TEST_F(TokenRefreshTest, TheIdTokenIsRenewedBeforeItEndsAndTheRenewedOneIsUsed) {
    game::GameSettings::Reload();
    CloudProcess cloud(json{{"idTokenSeconds", 100}}, CloudProcess::Clock::Movable);
    CloudSession session(cloud);
    CloudPlayer player = session.SignUp();
    session.UseGame(player);
    for (const char* key : {"identityToolkitUrl", "secureTokenUrl"}) game::GameSettings::Set(key, cloud.BaseUrl());
    game::GameSettings::Set("identityApiKey", cloud.ApiKey());
    auto* gateway = engine::GameObject::Create("Backend")->AddComponent<game::BackendController>();

    bool signedIn = false;
    game::APIHelper(game::Config::FromSettings()).AutoLogin(player.refreshToken, [&](const std::string&) { signedIn = true; });
    ASSERT_TRUE(PumpUntil([&] { return signedIn; }));
    const std::string first = engine::SecureStore::Get("idToken");

    // Close to its end (100 s), but not past the point the refresh waits for (80 s): the same token.
    cloud.AdvanceClock(std::chrono::seconds(85));
    engine::MainLoop::frameDelta = 0.5f;
    engine::MainLoop::RunFor(70);
    engine::MainLoop::frameDelta = 1.f / 60.f;
    EXPECT_EQ(engine::SecureStore::Get("idToken"), first);
    engine::MainLoop::frameDelta = 0.5f;
    engine::MainLoop::RunFor(12);
    engine::MainLoop::frameDelta = 1.f / 60.f;
    ASSERT_TRUE(PumpUntil([&] { return engine::SecureStore::Get("idToken") != first; })) << "no refresh before the end";

    cloud.AdvanceClock(std::chrono::seconds(20));  // the first token has ended
    EXPECT_TRUE(Await(gateway->StoreCoins(player.uid, 5)).succeeded);
    EXPECT_EQ(ParseJson(session.AdminGet("users/" + player.uid + "/coins").body), 5);
    cloud.Kill();
    game::GameSettings::Reload();
}

}  // namespace
}  // namespace citybus::test
