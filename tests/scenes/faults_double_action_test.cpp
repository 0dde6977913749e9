// Double actions: a second choice made while the first is still under way does not change
// what the first one started.
#include "game/ads/FullScreenAdHold.h"
#include "game/driving/GameController.h"
#include "game/driving/GameUIController.h"
#include "game/headless/InputScript.h"
#include "game/menu/MenuController.h"
#include "game/menu/TerminalView.h"
#include "game/player/GlobalData.h"
#include "packages/ads/AdNetwork.h"
#include "tests/scenes/FaultFixture.h"

using namespace citybus::test;
using game::GlobalData;
using game::MenuController;

namespace {

TEST_F(FaultFlowTest, TheRouteChoiceHoldsWhileItsSceneLoads) {
    KnownPlayer known = SignedInOnce(10);
    ASSERT_TRUE(Play("tap MenuCanvas/Modes/Career\nuntil-text \"XP:\"\ntap MenuCanvas/CareerPanel/Play\n")) << transcript;
    MenuController* hub = MenuController::instance.get();
    ASSERT_TRUE(hub && hub->RouteLoading());
    const int terminal = GlobalData::SELECTED_TERMINAL, route = GlobalData::SELECTED_ROUTE;
    const std::string routeId = GlobalData::SELECTED_ROUTE_ID, mother = GlobalData::SELECTED_MOTHER_SCENE_NAME;
    const std::string section = GlobalData::CURRENT_SUBSCENE;
    const int distance = GlobalData::DISTANCE_BTW_TERMINAL_ROUTE;

    // What Back, another terminal, another route and Play again do while the load runs.
    hub->FreeRoamMode();
    hub->CareerMode();
    for (auto* view : engine::FindObjectsOfType<game::TerminalView>()) view->OnButton();
    const int other = terminal == 0 ? 1 : 0;
    hub->SelectStartTerminal(other);
    hub->SelectEndTerminal(0);
    hub->SetTerminalInfoToGlobalDataAndLoad(other, 0);

    EXPECT_EQ(GlobalData::GAME_MODE_TYPE, game::GameMode::Career);
    EXPECT_EQ(GlobalData::SELECTED_TERMINAL, terminal);
    EXPECT_EQ(GlobalData::SELECTED_ROUTE, route);
    EXPECT_EQ(GlobalData::SELECTED_ROUTE_ID, routeId);
    EXPECT_EQ(GlobalData::SELECTED_MOTHER_SCENE_NAME, mother);
    EXPECT_EQ(GlobalData::CURRENT_SUBSCENE, section);
    EXPECT_EQ(GlobalData::DISTANCE_BTW_TERMINAL_ROUTE, distance) << "the trip would pay for another route";

    // The route chosen first is the one that comes up, with its own section.
    ASSERT_TRUE(Play("until-scene " + mother + " 30\n")) << transcript;
    EXPECT_EQ(GlobalData::SELECTED_ROUTE_ID, routeId);
    EXPECT_EQ(GlobalData::DISTANCE_BTW_TERMINAL_ROUTE, distance);
}

// MENU, then x2 while the trip's statistics are on their way: the menu comes up while the ad
// plays, and the ad watched to its end still pays the trip's coins once more.
TEST_F(FaultFlowTest, TheDoubleCoinAdWatchedWhileMenuLoadsStillPays) {
    engine::PlayerPrefs::SetString("bs", "bus2");
    ServeAdClips();
    KnownPlayer known = SignedInOnce(5000);
    const std::string coins = "users/" + known.uid + "/coins";
    DriveToThePopup();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Play("wait 2\n")) << transcript;  // the popup's coin payment settles
    const float paid = Stored(coins).get<float>();
    auto* ui = game::GameController::instance->gameUIController.get();
    const int total = ui->shownTotal();
    ASSERT_GT(total, 0);
    const size_t adsBefore = ads::AdNetwork::Shows().size();

    // The trip's write answers a moment late: the x2 tap lands while MENU's write is out.
    proxy->Add({.method = "PUT", .path = "/statistics.json", .delay = std::chrono::milliseconds(250), .holdAnswer = true,
                .times = 1});
    ASSERT_TRUE(Play("tap GameUI/Popups/MissionWinPopup/MenuButton\ntap GameUI/Popups/MissionWinPopup/DoubleCoinsButton\n"
                     "until-scene Menu 60\n"))
        << transcript;
    ASSERT_TRUE(ads::AdNetwork::Showing()) << "the ad ended before the menu came up";
    ASSERT_TRUE(Play("close-ad 30\n")) << transcript;
    EXPECT_TRUE(PumpUntil([&] { return Stored(coins).get<float>() == paid + static_cast<float>(total); }))
        << "the watched ad paid nothing: " << Stored(coins) << " against " << paid << " + " << total;
    Settle();
    EXPECT_EQ(Stored(coins).get<float>(), paid + static_cast<float>(total)) << "paid more than once";
    EXPECT_EQ(ads::AdNetwork::Shows().size(), adsBefore + 1);
    EXPECT_FALSE(game::FullScreenAdHold::IsHeld());
    EXPECT_EQ(engine::Time::timeScale, 1.f);
}

}  // namespace
