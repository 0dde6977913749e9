#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Time.h"
#include "packages/vehicle/Autopilot.h"
#include "packages/vehicle/MobileControls.h"
#include "packages/vehicle/SteeringWheel.h"
#include "packages/vehicle/TouchButton.h"
#include "tests/packages/vehicle_fixture.h"

using namespace engine;
using vehicle::Autopilot;
using vehicle::DrivePath;
using vehicle::VehicleManager;

namespace {

class VehicleAutopilot : public citybus::test::VehicleTest {
protected:
    void Build() {
        Ground();
        bus = SpawnBus();
        GameObject* hud = GameObject::Create("controls");
        controls = hud->AddComponent<vehicle::MobileControls>();
        auto button = [&](const char* name) {
            return GameObject::Create(name, hud->transform())->AddComponent<vehicle::TouchButton>();
        };
        controls->gasButton = button("gas");
        controls->brakeButton = button("brake");
        controls->leftButton = button("left");
        controls->rightButton = button("right");
        controls->handbrakeButton = button("handbrake");
        controls->leftButton->useButtonSensitivity = controls->rightButton->useButtonSensitivity = true;
        controls->steeringWheel = GameObject::Create("wheel", hud->transform())->AddComponent<vehicle::SteeringWheel>();
        pilot = hud->AddComponent<Autopilot>();
        pilot->controls = controls;
        pilot->setDoor = [this](bool open) {
            doors.push_back(open);
            doorAt.push_back(bus->transform()->position());
            doorSpeed.push_back(bus->speed());
            if (open) openedAt = Time::time;
        };
        pilot->passengersDone = [this] { return Time::time - openedAt >= 3.0; };
        Settle();
    }

    // Straight ahead 80 m with a stop at 50 m, then a right-hand bend at a lower limit.
    static DrivePath Route() {
        DrivePath p;
        p.points.push_back({{0, 0, 0}, 40.f, false});
        p.points.push_back({{0, 0, 50}, 40.f, true});
        p.points.push_back({{0, 0, 80}, 25.f, false});
        for (int i = 1; i <= 9; ++i) {
            float a = i * 10.f * Mathf::Deg2Rad;  // a 30 m radius quarter turn to the right
            p.points.push_back({{30.f - 30.f * std::cos(a), 0, 80.f + 30.f * std::sin(a)}, 25.f, false});
        }
        p.points.push_back({{60, 0, 110}, 40.f, false});
        p.points.push_back({{100, 0, 110}, 40.f, false});
        return p;
    }

    // Plays until the pilot finishes or the time runs out; records the largest lane error and speed.
    void Drive(double seconds) {
        DrivePath route = pilot->path();
        double end = Time::time + seconds;
        while (Time::time < end && pilot->phase() != Autopilot::Phase::Finished) {
            MainLoop::Step();
            Vector3 p = bus->transform()->position();
            float along = route.Project(p, std::max(0.f, pilot->progress() - 5.f), 60.f);
            Vector3 q = route.PointAt(along);
            laneError = std::max(laneError, Vector3(p.x - q.x, 0, p.z - q.z).magnitude());
            maxSpeed = std::max(maxSpeed, bus->speed());
        }
    }

    vehicle::Vehicle* bus = nullptr;
    vehicle::MobileControls* controls = nullptr;
    Autopilot* pilot = nullptr;
    std::vector<bool> doors;
    std::vector<Vector3> doorAt;
    std::vector<float> doorSpeed;
    double openedAt = 0;
    float laneError = 0.f;
    float maxSpeed = 0.f;
};

TEST_F(VehicleAutopilot, DrivesTheLaneStopsAtTheStopAndWaitsForThePassengers) {
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        MainLoop::Reset();
        VehicleManager::SetMobileController(mode);
        doors.clear();
        doorAt.clear();
        laneError = maxSpeed = 0.f;
        Build();
        bool finished = false;
        pilot->onFinished = [&] { finished = true; };
        pilot->Begin(Route());
        Drive(120.0);
        ASSERT_EQ(doors, (std::vector<bool>{true, false})) << "opened once at the stop and closed again";
        EXPECT_NEAR(doorAt[0].z, 50.f, pilot->stopTolerance + 0.3f);
        EXPECT_LT(doorSpeed[0], 0.5f) << "the door opens on a standing bus";
        EXPECT_NEAR(doorAt[1].z, doorAt[0].z, 0.05f) << "it waited there for the passengers";
        EXPECT_TRUE(finished);
        EXPECT_EQ(pilot->phase(), Autopilot::Phase::Finished);
        EXPECT_EQ(pilot->stopsServed(), 1);
        EXPECT_NEAR(bus->transform()->position().x, 100.f, 1.5f) << "at the end of the path";
        EXPECT_NEAR(bus->transform()->position().z, 110.f, 1.5f);
        EXPECT_LT(laneError, 1.f) << "kept to the lane, the bend included";
        EXPECT_LE(maxSpeed, 40.f) << "never above the limit";
    }
}

TEST_F(VehicleAutopilot, PressesOnlyTheControlsSoALockedBusStaysPut) {
    Build();
    bus->canControl = false;
    pilot->Begin(Route());
    MainLoop::RunFor(5.0);
    EXPECT_TRUE(controls->gasButton->pressing()) << "it asks for gas";
    EXPECT_LT(bus->transform()->position().z, 0.1f) << "the bus does not move while locked";
    EXPECT_TRUE(doors.empty());
    bus->canControl = true;
    Drive(30.0);
    EXPECT_EQ(doors.size(), 2u) << "released, it drives to the stop";
}

TEST_F(VehicleAutopilot, ABusPutBackFarAlongThePathStartsWhereItStands) {
    Build();
    // In the bend, well past the stop: a ride continued from where it was saved.
    bus->transform()->set_position({30.f - 30.f * std::cos(60.f * Mathf::Deg2Rad), 0.5f, 80.f + 30.f * std::sin(60.f * Mathf::Deg2Rad)});
    pilot->Begin(Route());
    EXPECT_GT(pilot->progress(), 100.f) << "not the first stretch of the path";
    EXPECT_EQ(pilot->stopsServed(), 1) << "the stop behind it is not driven back to";
    Drive(60.0);
    EXPECT_EQ(pilot->phase(), Autopilot::Phase::Finished);
    EXPECT_TRUE(doors.empty());
}

TEST_F(VehicleAutopilot, TheSameTripEndsTheSame) {
    auto trip = [this] {
        MainLoop::Reset();
        doors.clear();
        doorAt.clear();
        Build();
        pilot->Begin(Route());
        Drive(120.0);
        Vector3 p = bus->transform()->position();
        return std::vector<float>{p.x, p.y, p.z, static_cast<float>(Time::time), bus->fuelTank};
    };
    EXPECT_EQ(trip(), trip());
}

}  // namespace
