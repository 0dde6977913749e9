// Double actions: a second choice made while the first is still under way does not change
// what the first one started.
#include "game/headless/InputScript.h"
#include "game/menu/MenuController.h"
#include "game/menu/TerminalView.h"
#include "game/player/GlobalData.h"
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

}  // namespace
