#include <gtest/gtest.h>

#include "game/driving/GameUIController.h"
#include "game/driving/PassengerHandler.h"
#include "game/driving/TripDriver.h"
#include "packages/vehicle/Vehicle.h"
#include "tests/scenes/drive_fixture.h"

using namespace engine;
using namespace game;

namespace {

class CareerTrip : public citybus::test::DriveTest {};

TEST_F(CareerTrip, AutopilotDrivesAWholeTripToTheMenu) {
    Select(6, 1);
    PlayerPrefs::SetString("bs", "bus5");
    SceneManager::LoadScene(GlobalData::SELECTED_MOTHER_SCENE_NAME);
    MainLoop::Step(5);
    TripDriver* driver = TripDriver::Attach();
    ASSERT_NE(driver, nullptr);
    bool done = MainLoop::RunUntil([&] { return SceneManager::GetActiveScene().name() == "Menu"; }, 3000);
    if (!done) ADD_FAILURE() << TripDriver::Progress();
    EXPECT_TRUE(done);
}

}  // namespace
