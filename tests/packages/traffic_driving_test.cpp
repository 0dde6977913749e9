#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "tests/packages/traffic_fixture.h"

using namespace engine;
using traffic::TrafficCar;

namespace citybus::test {
namespace {

class TrafficDrivingTest : public TrafficTest {};

TEST_F(TrafficDrivingTest, CarsKeepToTheirLanesAndTheirDistance) {
    // A loop of 80 m radius that runs on into itself, and the straight road beside it.
    auto graph = Road();
    std::vector<Vector3> ring;
    for (int i = 0; i <= 48; ++i) {
        float a = i * 2.f * Mathf::PI / 48.f;
        ring.push_back({100.f + 80.f * std::cos(a), 0, 300.f + 80.f * std::sin(a)});
    }
    int loop = graph->AddLane(ring, 40.f);
    graph->Connect(loop, loop);
    Random::InitState(21);
    Ground();
    Traffic(graph, 24, {0, 0, 300});
    MainLoop::RunFor(5.0);
    float worstLane = 0.f, closest = 1e9f, travelled = 0.f;
    std::vector<Vector3> before;
    for (TrafficCar* c : spawner->ActiveCars()) before.push_back(c->transform()->position());
    for (int step = 0; step < 60 * 40; ++step) {
        MainLoop::Step();
        std::vector<TrafficCar*> cars = spawner->ActiveCars();
        for (TrafficCar* c : cars) {
            Vector3 p = c->transform()->position();
            const vehicle::DrivePath& path = graph->lane(c->lane()).path;
            Vector3 q = path.PointAt(path.Project(p, std::max(0.f, c->meters() - 5.f), 20.f));
            worstLane = std::max(worstLane, Vector3(p.x - q.x, 0, p.z - q.z).magnitude());
            for (TrafficCar* o : cars)
                if (o != c && o->lane() == c->lane())
                    closest = std::min(closest, (o->transform()->position() - p).magnitude());
        }
    }
    std::vector<TrafficCar*> cars = spawner->ActiveCars();
    for (size_t i = 0; i < std::min(before.size(), cars.size()); ++i)
        travelled += (cars[i]->transform()->position() - before[i]).magnitude();
    EXPECT_LT(worstLane, 1.0f);
    // Middle to middle: one car length and more than a metre between bumpers.
    EXPECT_GT(closest, 4.4f + 1.0f);
    EXPECT_GT(travelled / static_cast<float>(cars.size()), 100.f) << "the cars drove";
}

struct BlockCase {
    std::string what;
    // Puts something in the way of a car coming up lane 0 from z = 0, ahead at z = 80.
    std::function<void(TrafficTest&, traffic::LaneGraph&, int&)> block;
    std::function<void(traffic::LaneGraph&, int)> open;
    float stopLine;  // z the car's nose must stay short of
};

GameObject* parkedBus = nullptr;

TEST_F(TrafficDrivingTest, ACarStopsForWhatBlocksItsLaneAndDrivesOnWhenItClears) {
    const BlockCase cases[] = {
        {"a standing bus",
         [](TrafficTest&, traffic::LaneGraph&, int&) {
             parkedBus = GameObject::Create("bus");
             parkedBus->layer = vehicle::Vehicle::BodyLayer;
             parkedBus->transform()->set_position({kLaneOffset, 0, 80.f + 5.5f});
             parkedBus->AddComponent<Rigidbody>()->isKinematic = true;
             GameObject* body = GameObject::Create("body", parkedBus->transform());
             body->layer = vehicle::Vehicle::BodyLayer;
             body->tag = vehicle::Vehicle::BodyTag;
             auto* box = body->AddComponent<BoxCollider>();
             box->size = {2.5f, 3.f, 11.f};
             box->center = {0, 1.5f, 0};
         },
         [](traffic::LaneGraph&, int) { parkedBus->transform()->set_position({kLaneOffset + 40.f, 0, 85.5f}); }, 80.f},
        {"a closed stretch",
         [](TrafficTest&, traffic::LaneGraph& g, int& stretch) { stretch = g.AddStretch(0, 80.f - kRoadStart, 90.f - kRoadStart, true); },
         [](traffic::LaneGraph& g, int stretch) { g.SetStretchClosed(stretch, false); }, 80.f},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.what);
        MainLoop::Reset();
        Ground();
        auto graph = Road();
        Traffic(graph, 1);
        int stretch = -1;
        c.block(*this, *graph, stretch);
        TrafficCar* car = CarAt(0, 0.f - kRoadStart);
        MainLoop::RunFor(25.0);
        float nose = car->transform()->position().z + car->length * 0.5f;
        EXPECT_LT(nose, c.stopLine);
        EXPECT_GT(nose, c.stopLine - 8.f) << "it drove up to it";
        EXPECT_LT(car->vehicle()->speed(), 0.5f);
        c.open(*graph, stretch);
        MainLoop::RunFor(15.0);
        EXPECT_GT(car->transform()->position().z, c.stopLine + 30.f);
        EXPECT_GT(car->vehicle()->speed(), 10.f);
    }
}

// The drivers look ahead on shared steps; a car that has just been placed, or has just switched
// between its wheels and the coarse run, must not wait for the next of them to see what stands
// in front of it, and a car must see what came into its way by the next shared step.
TEST_F(TrafficDrivingTest, ACarSeesWhatIsInItsWayAtOnceWhenPlacedAndByTheNextSharedLook) {
    struct Case {
        const char* what;
        bool coarse;
    };
    const Case cases[] = {{"a full car", false}, {"a coarse car", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainLoop::Reset();
        Ground();
        auto graph = Road();
        Traffic(graph, 1);
        TrafficCar* car = CarAt(0, 0.f - kRoadStart);
        car->SetDriving(true);
        if (c.coarse) {
            ASSERT_TRUE(car->SetCoarse(*graph, true));
        }
        const int period = c.coarse ? car->coarseLookSteps : car->lookSteps;
        ASSERT_GT(period, 2);
        // One driver step; true when the car holds where it stands.
        auto holds = [&](std::uint64_t step) {
            if (c.coarse) {
                float before = car->meters();
                car->PlanCoarse(*graph, 1e9f, 0.f, step);
                EXPECT_TRUE(car->MoveCoarse(*graph, Time::fixedDeltaTime));
                return car->meters() == before;
            }
            EXPECT_TRUE(car->Drive(*graph, 1e9f, 0.f, step));
            return car->vehicle()->inputs.throttle == 0.f;
        };
        auto block = [&] {
            GameObject* box = GameObject::Create("in the way");
            box->layer = traffic::TrafficSpawner::VehicleLayer;
            box->transform()->set_position({kLaneOffset, 1.f, car->length * 0.5f + 1.f});
            box->AddComponent<BoxCollider>()->size = {2.f, 2.f, 1.f};
            return box;
        };

        // Nothing ahead, off the shared steps: it sets off.
        EXPECT_FALSE(holds(1));
        // Something comes into its way: seen by the next shared step at the latest.
        GameObject* box = block();
        bool held = false;
        for (int step = 2; step <= period; ++step) held = holds(static_cast<std::uint64_t>(step));
        EXPECT_TRUE(held) << "still going at the shared step " << period;

        // Placed again (and switched, for the coarse car), off the shared steps: with the way
        // clear, then with something before it.
        box->SetActive(false);
        car->Place(*graph, 0, 0.f - kRoadStart);
        if (c.coarse) {
            ASSERT_TRUE(car->SetCoarse(*graph, false));
            ASSERT_TRUE(car->SetCoarse(*graph, true));
        }
        EXPECT_FALSE(holds(static_cast<std::uint64_t>(period) + 1)) << "looked at once and saw the way clear";
        block();
        car->Place(*graph, 0, 0.f - kRoadStart);
        if (c.coarse) {
            ASSERT_TRUE(car->SetCoarse(*graph, false));
            ASSERT_TRUE(car->SetCoarse(*graph, true));
        }
        EXPECT_TRUE(holds(static_cast<std::uint64_t>(period) + 2)) << "it did not wait for the shared step to look";
    }
}

// The driver keeps its car's vehicle at hand; a vehicle replaced on the car must be the one driven.
TEST_F(TrafficDrivingTest, TheDriverDrivesTheVehicleItsCarHasNow) {
    Ground();
    auto graph = Road();
    Traffic(graph, 1);
    TrafficCar* car = CarAt(0, 0.f - kRoadStart);
    MainLoop::Step(2);
    vehicle::Vehicle* first = car->vehicle();
    ASSERT_NE(first, nullptr);
    EXPECT_GT(first->inputs.throttle, 0.f);
    // Both live at once for the frame, so the new one cannot take the old one's place in memory.
    Object::Destroy(first);
    auto* second = car->gameObject()->AddComponent<vehicle::Vehicle>();
    second->registerAsPlayerVehicle = false;
    second->wheels = first->wheels;
    MainLoop::Step(3);
    EXPECT_EQ(car->vehicle(), second);
    EXPECT_GT(second->inputs.throttle, 0.f) << "the new vehicle is driven";
}

TEST_F(TrafficDrivingTest, ACarAlreadyInsideAStretchThatClosesDrivesOut) {
    Ground();
    auto graph = Road();
    Traffic(graph, 1);
    int stretch = graph->AddStretch(0, 80.f - kRoadStart, 90.f - kRoadStart);
    TrafficCar* car = CarAt(0, 84.f - kRoadStart);
    MainLoop::RunFor(1.0);
    graph->SetStretchClosed(stretch, true);
    MainLoop::RunFor(10.0);
    EXPECT_GT(car->transform()->position().z, 120.f);
}

TEST_F(TrafficDrivingTest, ACarBehindAStandingCarStopsAtItsGap) {
    Ground();
    auto graph = Road();
    Traffic(graph, 2);
    TrafficCar* front = CarAt(0, 60.f - kRoadStart);
    TrafficCar* back = CarAt(0, 0.f - kRoadStart);
    MainLoop::RunFor(1.0);
    front->SetDriving(false);  // standing on the handbrake, as a car at a closed stretch would
    MainLoop::RunFor(20.0);
    float gap = front->transform()->position().z - back->transform()->position().z - 4.4f;
    EXPECT_GT(gap, 1.f);
    EXPECT_LT(gap, 8.f);
    EXPECT_LT(back->vehicle()->speed(), 0.5f);
}

}  // namespace
}  // namespace citybus::test
