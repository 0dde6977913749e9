// Cars far from the reference object run coarse along their lanes; near it they are full cars on
// their wheels. The switch between the two must not show: a car keeps its lane, its speed and its
// height, and a coarse car still keeps its distance and stops where a full one would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "tests/packages/traffic_fixture.h"

using namespace engine;
using traffic::TrafficCar;

namespace citybus::test {
namespace {

class TrafficCoarseTest : public TrafficTest {
protected:
    // Lane 1 runs back along the road, towards the reference object at the origin.
    static float BackLaneMeters(float z) { return kRoadEnd - z; }

    // A full car parked near the reference object on lane 0, out of the way of lane 1: where its
    // body rests on its wheels is the height to keep.
    TrafficCar* Parked() { return CarAt(0, -60.f - kRoadStart); }
    static float RestingHeight(TrafficCar* parked) {
        parked->SetDriving(false);
        MainLoop::RunFor(3.0);
        EXPECT_FALSE(parked->coarse());
        return parked->transform()->position().y;
    }
};

TEST_F(TrafficCoarseTest, CarsNearTheReferenceAreFullAndFarOnesCoarse) {
    Random::InitState(17);
    Ground();
    Traffic(Road(), 30);
    spawner->spawnRadius = 360.f;
    MainLoop::RunFor(2.0);
    int near = 0, far = 0;
    for (int second = 0; second < 20; ++second) {
        Vector3 p = reference->transform()->position();
        reference->transform()->set_position({p.x, p.y, p.z + 12.f});  // as the bus drives up the road
        MainLoop::RunFor(1.0);
        Vector3 at = reference->transform()->position();
        for (TrafficCar* car : spawner->ActiveCars()) {
            Vector3 c = car->transform()->position();
            float d = std::hypot(c.x - at.x, c.z - at.z);
            bool wheels = car->vehicle()->isActiveAndEnabled();
            if (d < spawner->fullDistance) {
                ++near;
                EXPECT_FALSE(car->coarse()) << "a car " << d << " m away";
                EXPECT_TRUE(wheels);
                EXPECT_FALSE(car->GetComponent<Rigidbody>()->isKinematic);
            } else if (d > spawner->coarseDistance + 1.f) {
                ++far;
                EXPECT_TRUE(car->coarse()) << "a car " << d << " m away";
                EXPECT_FALSE(wheels) << "its wheels cast no rays";
                EXPECT_TRUE(car->GetComponent<Rigidbody>()->isKinematic);
            }
        }
    }
    EXPECT_GT(near, 20);
    EXPECT_GT(far, 20);
}

TEST_F(TrafficCoarseTest, AFarCarDrivesAlongItsLaneAtTheHeightItsWheelsHoldIt) {
    Ground();
    Traffic(Road(), 2);
    TrafficCar* parked = Parked();
    TrafficCar* car = CarAt(1, BackLaneMeters(330.f));
    MainLoop::Step(2);
    float rest = RestingHeight(parked);
    ASSERT_TRUE(car->coarse());
    float z0 = car->transform()->position().z;
    float worstSide = 0.f, worstHeight = 0.f;
    for (int f = 0; f < 60 * 8; ++f) {
        MainLoop::Step();
        Vector3 p = car->transform()->position();
        worstSide = std::max(worstSide, std::fabs(p.x + kLaneOffset));
        worstHeight = std::max(worstHeight, std::fabs(p.y - rest));
        // Facing down its lane, level.
        Vector3 fwd = car->transform()->rotation() * Vector3{0, 0, 1};
        EXPECT_LT(fwd.z, -0.999f);
    }
    ASSERT_TRUE(car->coarse());
    float driven = z0 - car->transform()->position().z;
    // The lane's 50 km/h at the car's cruising share: between 10 and 13 m/s once up to speed.
    EXPECT_GT(driven, 8 * 9.f);
    EXPECT_LT(driven, 8 * 13.5f);
    EXPECT_GT(car->laneSpeed(), 9.f);
    EXPECT_LT(worstSide, 0.01f);
    EXPECT_LT(worstHeight, 0.03f);
}

TEST_F(TrafficCoarseTest, ACarThatComesNearIsOnItsWheelsOnItsLaneWithoutAJump) {
    Ground();
    Traffic(Road(), 2);
    TrafficCar* parked = Parked();
    TrafficCar* car = CarAt(1, BackLaneMeters(260.f));
    MainLoop::Step(2);
    float rest = RestingHeight(parked);
    ASSERT_TRUE(car->coarse());
    // The most a frame moved it while coarse (a frame holds one or two physics steps).
    float stride = 0.f, lastSpeed = 0.f, worstStride = 0.f;
    for (int frame = 0; frame < 60 * 20 && car->coarse(); ++frame) {
        Vector3 before = car->transform()->position();
        lastSpeed = car->laneSpeed();
        MainLoop::Step();
        float moved = (car->transform()->position() - before).magnitude();
        if (car->coarse()) stride = std::max(stride, moved);
        else worstStride = moved;  // the frame it went back on its wheels
    }
    ASSERT_FALSE(car->coarse()) << "it came within " << spawner->fullDistance << " m";
    ASSERT_GT(lastSpeed, 9.f) << "it came at speed";
    float worstSide = 0.f, worstRise = 0.f, slowest = 1e9f, fastest = 0.f;
    int grounded = 0, frames = 0;
    for (int f = 0; f < 60 * 2; ++f) {
        Vector3 before = car->transform()->position();
        MainLoop::Step();
        Vector3 p = car->transform()->position();
        worstStride = std::max(worstStride, (p - before).magnitude());
        worstSide = std::max(worstSide, std::fabs(p.x + kLaneOffset));
        worstRise = std::max(worstRise, std::fabs(p.y - rest));
        float v = car->vehicle()->forwardSpeed() / 3.6f;
        slowest = std::min(slowest, v);
        fastest = std::max(fastest, v);
        if (f >= 3) {
            ++frames;
            bool all = true;
            for (const auto& w : car->vehicle()->wheelStates()) all = all && w.grounded;
            grounded += all ? 1 : 0;
        }
    }
    EXPECT_FALSE(car->coarse());
    EXPECT_LT(worstStride, stride * 1.1f + 0.02f) << "no frame carried it further than its speed";
    EXPECT_EQ(grounded, frames) << "every wheel on the road";
    EXPECT_LT(worstSide, 0.3f) << "it keeps its lane";
    EXPECT_LT(worstRise, 0.05f) << "no bounce";
    EXPECT_GT(slowest, lastSpeed - 1.5f) << "it drives on at its speed";
    EXPECT_LT(fastest, lastSpeed + 1.5f);
    EXPECT_LT(car->airborneSeconds(), 0.01f);
}

struct CoarseBlockCase {
    std::string what;
    int cars;
    // Blocks lane 1 at z = 250 for a car coming down it from z = 330.
    std::function<void(TrafficTest&, traffic::LaneGraph&, int&)> block;
    std::function<void(traffic::LaneGraph&, int)> open;
};

constexpr float kStopLine = 250.f;
TrafficCar* standing = nullptr;
GameObject* obstacle = nullptr;

TEST_F(TrafficCoarseTest, AFarCarStopsWhereAFullOneWouldAndDrivesOnWhenTheWayClears) {
    const CoarseBlockCase cases[] = {
        {"a closed stretch", 1,
         [&](TrafficTest&, traffic::LaneGraph& g, int& s) {
             s = g.AddStretch(1, BackLaneMeters(kStopLine), BackLaneMeters(kStopLine - 10.f), true);
         },
         [](traffic::LaneGraph& g, int s) { g.SetStretchClosed(s, false); }},
        {"a car standing ahead", 2,
         [this](TrafficTest&, traffic::LaneGraph&, int&) {
             // Its rear at the line.
             standing = CarAt(1, BackLaneMeters(kStopLine - 2.2f));
         },
         [](traffic::LaneGraph&, int) { standing->SetDriving(true); }},
        {"something on the bus's layer", 1,
         [&](TrafficTest&, traffic::LaneGraph&, int&) {
             obstacle = GameObject::Create("block");
             obstacle->layer = vehicle::Vehicle::BodyLayer;
             obstacle->transform()->set_position({-kLaneOffset, 0, kStopLine - 1.f});
             auto* box = obstacle->AddComponent<BoxCollider>();
             box->size = {2.f, 2.f, 2.f};
             box->center = {0, 1.f, 0};
         },
         [](traffic::LaneGraph&, int) { obstacle->SetActive(false); }},
    };
    for (const CoarseBlockCase& c : cases) {
        SCOPED_TRACE(c.what);
        MainLoop::Reset();
        Ground();
        auto graph = Road();
        Traffic(graph, c.cars);
        standing = nullptr;
        int stretch = -1;
        c.block(*this, *graph, stretch);
        TrafficCar* car = CarAt(1, BackLaneMeters(330.f));
        MainLoop::Step(2);
        if (standing) standing->SetDriving(false);  // once the traffic has started
        MainLoop::RunFor(25.0);
        ASSERT_TRUE(car->coarse());
        float nose = car->transform()->position().z - car->length * 0.5f;
        EXPECT_GT(nose, kStopLine);
        EXPECT_LT(nose, kStopLine + 8.f) << "it drove up to it";
        EXPECT_LT(car->laneSpeed(), 0.1f);
        c.open(*graph, stretch);
        MainLoop::RunFor(8.0);
        EXPECT_LT(car->transform()->position().z, kStopLine - 20.f);
        EXPECT_GT(car->laneSpeed(), 5.f);
    }
}

TEST_F(TrafficCoarseTest, AFarCarComingNearWhereNoRoadIsLoadedIsTakenBack) {
    // The road is loaded up to 100 m ahead of the reference object; its lane goes on beyond.
    GameObject* g = GameObject::Create("ground");
    g->transform()->set_position({0, -0.5f, -1200.f});
    g->AddComponent<BoxCollider>()->size = {400.f, 1.f, 2600.f};
    auto graph = std::make_shared<traffic::LaneGraph>();
    graph->AddLane({{-kLaneOffset, 0, kRoadEnd}, {-kLaneOffset, 0, kRoadStart}}, 50.f);
    Traffic(graph, 1);
    TrafficCar* car = CarAt(0, kRoadEnd - 330.f);
    MainLoop::RunFor(1.0);
    ASSERT_TRUE(car->coarse());
    ASSERT_GT(car->laneSpeed(), 1.f);
    bool fullOffTheRoad = false, fell = false, placedAgain = false;
    for (int f = 0; f < 60 * 20; ++f) {
        Vector3 before = car->transform()->position();
        MainLoop::Step();
        Vector3 p = car->transform()->position();
        if (!car->gameObject()->activeSelf()) continue;
        if (!car->coarse() && p.z > 100.f + car->length) fullOffTheRoad = true;
        if (p.y < -1.f) fell = true;
        if ((p - before).magnitude() > 20.f) placedAgain = true;
    }
    EXPECT_FALSE(fullOffTheRoad);
    EXPECT_FALSE(fell);
    EXPECT_TRUE(placedAgain) << "taken back and placed where the road is";
}

}  // namespace
}  // namespace citybus::test
