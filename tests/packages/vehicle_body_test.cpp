#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/Time.h"
#include "packages/vehicle/VehicleCamera.h"
#include "packages/vehicle/VehicleDouble.h"
#include "tests/packages/vehicle_fixture.h"

using namespace engine;
using vehicle::Vehicle;
using vehicle::VehicleManager;

namespace {

class VehicleBody : public citybus::test::VehicleTest {};

TEST_F(VehicleBody, TemplateBusIsThePlayersAndKeepsWhatTheSpawnerWroteBeforeStart) {
    Ground();
    GameObject* go = Instantiate(&VehicleTest::Bus, {0, 1, 0}, Quaternion::identity());
    auto* v = go->GetComponent<Vehicle>();
    EXPECT_EQ(VehicleManager::activePlayerVehicle(), v) << "registered as soon as it exists";
    EXPECT_TRUE(v->engineRunning()) << "the template's engine runs from creation";
    EXPECT_EQ(v->fuelTank, v->fuelTankCapacity) << "a template without a fuel amount starts full";
    // What the spawner does in the same frame, before the bus's Start.
    v->KillEngine();
    v->canControl = false;
    v->fuelTank = 12.5f;
    MainLoop::Step(3);
    EXPECT_FALSE(v->engineRunning());
    EXPECT_FALSE(v->canControl);
    EXPECT_EQ(v->fuelTank, 12.5f) << "no fuel used with the engine off";

    Object::Destroy(go);
    MainLoop::Step();
    EXPECT_EQ(VehicleManager::activePlayerVehicle(), nullptr) << "a destroyed bus counts as none";
}

struct Case {
    const char* name;
    bool engine;
    bool control;
    float fuel;
    bool moves;
    bool burns;
};

TEST_F(VehicleBody, FullThrottleMovesOnlyWithEngineControlAndFuel) {
    const Case cases[] = {
        {"running, controllable", true, true, 50.f, true, true},
        {"engine off", false, true, 50.f, false, false},
        {"locked", true, false, 50.f, false, true},
        {"empty tank", true, true, 0.f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainLoop::Reset();
        Ground();
        Vehicle* v = SpawnBus();
        Settle();
        if (!c.engine) v->KillEngine();
        v->canControl = c.control;
        v->fuelTank = c.fuel;
        Vector3 start = v->transform()->position();
        v->inputs.throttle = 1.f;
        MainLoop::RunFor(4.0);
        float moved = (v->transform()->position() - start).magnitude();
        if (c.moves) {
            EXPECT_GT(moved, 5.f);
            EXPECT_GT(v->forwardSpeed(), 10.f) << "forward is the body's +Z";
            EXPECT_GT(v->transform()->position().z, start.z + 5.f);
        } else {
            EXPECT_LT(moved, 0.05f);
            EXPECT_LT(v->speed(), 0.5f);
        }
        if (c.burns) {
            EXPECT_LT(v->fuelTank, c.fuel);
        } else {
            EXPECT_EQ(v->fuelTank, c.fuel);
        }
    }
}

TEST_F(VehicleBody, SteersRightForPositiveInputAndHoldsTheTopSpeed) {
    Ground();
    Vehicle* v = SpawnBus();
    v->maximumSpeed = 30.f;
    Settle();
    v->inputs.throttle = 1.f;
    MainLoop::RunFor(25.0);
    EXPECT_LT(v->speed(), 32.f);
    EXPECT_GT(v->speed(), 27.f);
    float x0 = v->transform()->position().x;
    v->inputs.steer = 0.5f;
    MainLoop::RunFor(2.0);
    EXPECT_GT(v->transform()->position().x, x0 + 1.f) << "turning right drifts towards +X";
    float yaw = v->transform()->rotation().eulerAngles().y;
    EXPECT_GT(yaw, 5.f);
    EXPECT_LT(yaw, 180.f);
    EXPECT_GT(v->wheelStates()[0].steerDegrees, 1.f);
    EXPECT_TRUE(v->wheelStates()[0].grounded);
}

TEST_F(VehicleBody, BrakeAtAStandstillReversesAndTellsOnce) {
    Ground();
    Vehicle* v = SpawnBus();
    std::vector<bool> told;
    v->onReversing.Add([&](bool r) { told.push_back(r); });
    Settle();
    float z0 = v->transform()->position().z;
    v->inputs.brake = 1.f;
    MainLoop::RunFor(3.0);
    EXPECT_LT(v->transform()->position().z, z0 - 1.f);
    EXPECT_LT(v->forwardSpeed(), -2.f);
    EXPECT_TRUE(v->reversing());
    EXPECT_EQ(v->appliedInputs().brake, 1.f) << "applied inputs read as the driver pressed them";
    v->inputs.brake = 0.f;
    v->inputs.throttle = 1.f;  // forward gear: now it brakes the backward roll first
    MainLoop::RunFor(3.0);
    EXPECT_GT(v->forwardSpeed(), 0.f);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

TEST_F(VehicleBody, WheelsStandOnGroundNotOnTriggerVolumes) {
    Ground();
    GameObject* zone = GameObject::Create("stop zone");
    zone->transform()->set_position({0, 0.5f, 0});
    auto* box = zone->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {10, 1, 20};
    Vehicle* v = SpawnBus();
    Settle();
    float y = v->transform()->position().y;
    EXPECT_LT(y, 0.85f) << "resting on the wheels on the ground, not on the zone's top at 1";
    EXPECT_GT(y, 0.5f);
}

TEST_F(VehicleBody, TheSameDriveEndsBitForBitTheSame) {
    auto drive = [this] {
        MainLoop::Reset();
        Ground();
        Vehicle* v = SpawnBus({3, 1, -2}, Quaternion::Euler(0, 20, 0));
        Settle();
        for (int i = 0; i < 600; ++i) {
            v->inputs.throttle = i < 400 ? 1.f : 0.f;
            v->inputs.brake = i >= 450 ? 0.6f : 0.f;
            v->inputs.steer = (i / 60) % 2 ? 0.4f : -0.3f;
            MainLoop::Step();
        }
        Vector3 p = v->transform()->position();
        Quaternion q = v->transform()->rotation();
        return std::vector<float>{p.x, p.y, p.z, q.x, q.y, q.z, q.w, v->fuelTank, v->speed()};
    };
    std::vector<float> a = drive(), b = drive();
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    EXPECT_GT(Vector3(a[0], 0, a[2]).magnitude(), 20.f) << "it did drive somewhere";
}

TEST_F(VehicleBody, DoubleKeepsTheRulesWithoutWheels) {
    GameObject* go = Instantiate([](GameObject& g) {
        g.AddComponent<Rigidbody>();
        g.AddComponent<BoxCollider>();
        g.AddComponent<vehicle::VehicleDouble>();
    });
    auto* d = go->GetComponent<vehicle::VehicleDouble>();
    EXPECT_EQ(VehicleManager::activePlayerVehicle(), d);
    d->scriptedSpeed = 36.f;  // 10 m/s
    MainLoop::frameDelta = 0.02f;
    MainLoop::Step(50);
    EXPECT_NEAR(go->transform()->position().z, 10.f, 0.3f);
    EXPECT_NEAR(d->speed(), 36.f, 1e-4f);
    EXPECT_LT(d->fuelTank, d->fuelTankCapacity);

    d->KillEngine();
    float fuel = d->fuelTank;
    MainLoop::Step(50);
    EXPECT_NEAR(go->transform()->position().z, 10.f, 0.3f) << "engine off: no drive";
    EXPECT_EQ(d->fuelTank, fuel) << "and no fuel use";
}

}  // namespace

namespace {

class VehicleCameraTest : public citybus::test::VehicleTest {};

TEST_F(VehicleCameraTest, FollowsThePlayersBusInEachModeAndTheNetworkedOneWhenRegistered) {
    Ground();
    Vehicle* bus = SpawnBus({0, 1, 0}, Quaternion::Euler(0, 90, 0));  // facing +X
    auto* cam = GameObject::Create("player camera")->AddComponent<vehicle::VehicleCamera>();
    EXPECT_EQ(VehicleManager::activePlayerCamera(), cam);
    Settle();
    Vector3 p = cam->transform()->position(), b = bus->transform()->position();
    EXPECT_NEAR(p.x, b.x - cam->distance, 0.05f) << "third person: behind the bus";
    EXPECT_NEAR(p.y, b.y + cam->height, 0.05f);
    EXPECT_NEAR(p.z, b.z, 0.05f);

    GameObject* seat = GameObject::Create("driver seat", bus->transform());
    seat->transform()->set_localPosition({-0.8f, 2.f, 4.5f});
    cam->fpsAnchor = seat->transform();
    cam->ChangeCamera(vehicle::VehicleCamera::CameraMode::FPS);
    MainLoop::Step();
    EXPECT_EQ(cam->transform()->position(), seat->transform()->position()) << "first person: in the cab";

    cam->ChangeCamera(vehicle::VehicleCamera::CameraMode::FIXED);
    Vector3 fixedAt = cam->transform()->position();
    bus->inputs.throttle = 1.f;
    MainLoop::RunFor(2.0);
    EXPECT_EQ(cam->transform()->position(), fixedAt) << "fixed: stays where it is";
    EXPECT_EQ(static_cast<int>(vehicle::VehicleCamera::CameraMode::FIXED), 3);

    // A race's own bus is made without registering and handed over with its control.
    GameObject* other = Instantiate([](GameObject& g) {
        VehicleTest::Bus(g);
        g.GetComponent<Vehicle>()->registerAsPlayerVehicle = false;
    }, {20, 1, 20}, Quaternion::identity());
    auto* networked = other->GetComponent<Vehicle>();
    EXPECT_EQ(VehicleManager::activePlayerVehicle(), bus);
    networked->canControl = false;
    VehicleManager::RegisterPlayerVehicle(networked, true);
    EXPECT_EQ(VehicleManager::activePlayerVehicle(), networked);
    EXPECT_TRUE(networked->canControl);
    EXPECT_EQ(cam->target(), networked);
}

TEST_F(VehicleCameraTest, PlacedAgainItStaysWhereItWasPut) {
    Ground();
    Vehicle* bus = SpawnBus();
    Settle();
    bus->inputs.throttle = 1.f;
    MainLoop::RunFor(3.0);
    bus->inputs.throttle = 0.f;
    // The continued ride's pose, set on the transform as the spawner does.
    bus->transform()->SetPositionAndRotation({50, 0.75f, -30}, Quaternion::Euler(0, 180, 0));
    bus->Rigid()->set_velocity({});
    MainLoop::RunFor(3.0);
    Vector3 p = bus->transform()->position();
    EXPECT_NEAR(p.x, 50.f, 0.1f);
    EXPECT_NEAR(p.z, -30.f, 0.1f);
    EXPECT_NEAR(bus->transform()->rotation().eulerAngles().y, 180.f, 0.5f);
    EXPECT_LT(bus->speed(), 0.5f);
}

}  // namespace

namespace {

// A bus lifted by a crane or carried by a ferry: kinematic for a while, then dynamic again, then
// left standing long enough to fall asleep; the gas pedal still drives it.
TEST_F(VehicleBody, ABusMadeKinematicAndBackDrivesAfterStandingStill) {
    Ground();
    Vehicle* v = SpawnBus();
    Settle();
    v->Rigid()->isKinematic = true;
    MainLoop::RunFor(1.0);
    v->Rigid()->isKinematic = false;
    MainLoop::RunFor(4.0);
    const float z = v->transform()->position().z;
    v->inputs.throttle = 1.f;
    MainLoop::RunFor(2.0);
    EXPECT_GT(v->speed(), 5.f);
    EXPECT_GT(v->transform()->position().z, z + 2.f);
}

}  // namespace
