// The same world driven twice over a whole trip ends the same, bit for bit.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/driving/GameTimer.h"
#include "game/driving/SpeedChecker.h"
#include "game/driving/TripDriver.h"
#include "packages/vehicle/Vehicle.h"
#include "tests/scenes/drive_fixture.h"

using namespace engine;
using namespace game;

namespace {

class DriveDeterminism : public citybus::test::DriveTest {
protected:
    // The bus's pose and motion and the trip's counts when the popup opens.
    std::vector<float> DriveOnce() {
        MainLoop::Reset();
        vehicle::VehicleManager::Reset();
        TimeScaleOwner::ReleaseAll();
        citybus::test::ResetPlayerState();
        scenes::RegisterScenes();
        SceneManager::RegisterScene("Menu", [](Scene) {});
        KeepEventSystem();
        PlayerPrefs::SetString("bs", "bus5");
        Select(6, 1);
        SceneManager::LoadScene(GlobalData::SELECTED_MOTHER_SCENE_NAME);
        MainLoop::Step(2);
        TripDriver* driver = TripDriver::Attach();
        driver->pressMenuAtEnd = false;
        std::vector<float> out;
        bool paid = MainLoop::RunUntil([&] { return driver->stage() == TripDriver::Stage::AtPopup; }, 3000);
        EXPECT_TRUE(paid) << TripDriver::Progress();
        MainLoop::Step(120);
        auto* v = vehicle::VehicleManager::activePlayerVehicle();
        if (!v) return out;
        Vector3 p = v->transform()->position();
        Quaternion q = v->transform()->rotation();
        auto* gc = GameController::instance.get();
        out = {p.x, p.y, p.z, q.x, q.y, q.z, q.w, v->speed(), v->fuelTank,
               gc->gameTimer->GetTimeSinceRideStarted(), static_cast<float>(gc->speedChecker->overSpeedDriveTime),
               Global::coins, static_cast<float>(Time::frameCount)};
        return out;
    }
};

TEST_F(DriveDeterminism, ASecondIdenticalWorldEndsTheTripBitForBitTheSame) {
    std::vector<float> first = DriveOnce();
    std::vector<float> second = DriveOnce();
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << "value " << i;
    EXPECT_GT(first[2], 15000.f) << "the bus is at the far end of the route";
}

}  // namespace
