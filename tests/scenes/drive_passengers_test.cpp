// Passengers walk on their navigation agents over the stop's walkable ground: round what stands
// in their way to the bus door, then into the bus.
#include <gtest/gtest.h>

#include "engine/ai/NavMeshAgent.h"
#include "engine/ai/NavMeshSurface.h"
#include "engine/physics/BoxCollider.h"
#include "game/driving/PassengerHandler.h"
#include "game/driving/Passengers.h"
#include "game/driving/RouteWorld.h"
#include "game/driving/TripDriver.h"
#include "game/player/catalog/CatalogLoader.h"
#include "tests/scenes/drive_fixture.h"

using namespace engine;
using namespace game;

namespace {

class DrivePassengers : public citybus::test::DriveTest {
protected:
    void WalkToTheDoor(bool obstacle);
};

// Whether the segment from a to b passes through the box (on the ground plane).
bool Crosses(Vector3 a, Vector3 b, const Bounds& box) {
    for (int i = 0; i <= 200; ++i) {
        Vector3 p = a + (b - a) * (static_cast<float>(i) / 200.f);
        if (box.Contains(Vector3(p.x, box.center.y, p.z))) return true;
    }
    return false;
}

// The third waiting passenger walks to the bus door, with or without a kiosk on the straight
// way, and steps in.
void DrivePassengers::WalkToTheDoor(bool obstacle) {
    {
        PlayerPrefs::SetString("bs", "bus1");
        Select(1, 1);
        SceneManager::LoadScene(GlobalData::SELECTED_MOTHER_SCENE_NAME);
        MainLoop::Step(10);
        auto* gc = GameController::instance.get();
        ASSERT_NE(gc, nullptr);
        auto world = RouteWorld::ForMotherScene(GlobalData::SELECTED_MOTHER_SCENE_NAME);
        const RouteStop& stop = world->sourceStop;

        // The third of the six waits straight across the kerb from where the door will stand.
        const size_t walker = 2;
        Vector3 from = stop.passengers[walker];
        Vector3 lane = stop.volume.center;
        lane.y = 0.f;
        Vector3 mid = (stop.passengers[2] + stop.passengers[3]) * 0.5f;
        Vector3 block = mid + (lane - mid) * 0.5f;
        Bounds kiosk(Vector3(block.x, 0.75f, block.z), Vector3(1.6f, 1.5f, 5.f));

        TripDriver* driver = TripDriver::Attach();
        driver->pressMenuAtEnd = false;
        ASSERT_TRUE(MainLoop::RunUntil([&] { return gc->passengerHandler && gc->passengerHandler->currentBusStop; }, 120))
            << TripDriver::Progress();
        BusStop* source = gc->passengerHandler->currentBusStop;
        ASSERT_EQ(source->passengers.size(), stop.passengers.size());
        Passengers* p = source->passengers[walker].get();
        ASSERT_NE(p->nav, nullptr);
        if (obstacle) {
            GameObject* go = GameObject::Create("Kiosk");
            go->transform()->set_position(kiosk.center);
            go->AddComponent<BoxCollider>()->size = kiosk.size();
            auto* area = source->transform()->parent()->gameObject()->GetComponentInChildren<NavMeshSurface>();
            ASSERT_NE(area, nullptr);
            ASSERT_TRUE(area->BuildNavMesh());
        }

        // The door opens once the bus stands; from then on the walk is watched frame by frame.
        ASSERT_TRUE(MainLoop::RunUntil([&] { return gc->passengerHandler->processingPassengers; }, 60));
        Vector3 door = gc->passengerHandler->busDoorPos->position();
        EXPECT_TRUE(Crosses(from, door, kiosk)) << "the kiosk's place is on the straight way";
        MainLoop::Step(1);
        std::vector<Vector3> path = p->nav->path();
        ASSERT_FALSE(path.empty()) << "the agent found a way to the door";
        float nearest = 1e9f;
        bool hit = false;
        bool boarded = MainLoop::RunUntil([&] {
            if (p->gameObject()->activeSelf()) {
                Vector3 at = p->transform()->position();
                if (p->nav->enabled()) hit = hit || kiosk.Contains(Vector3(at.x, kiosk.center.y, at.z));
                nearest = std::min(nearest, Vector3::Distance(Vector3(at.x, 0, at.z), Vector3(door.x, 0, door.z)));
            }
            return !p->gameObject()->activeSelf();
        }, 60);
        ASSERT_TRUE(boarded);
        if (obstacle) {
            EXPECT_GE(path.size(), 2u) << "the way turns round the kiosk";
            EXPECT_FALSE(hit) << "never through it";
        } else {
            EXPECT_EQ(path.size(), 1u) << "nothing in the way: straight to the door";
        }
        EXPECT_LT(nearest, 0.6f) << "it reached the door before stepping in";
        auto& riders = gc->passengerHandler->allPassengers;
        EXPECT_NE(std::find_if(riders.begin(), riders.end(), [&](const Ref<Passengers>& r) { return r.get() == p; }),
                  riders.end());
        EXPECT_EQ(p->transform()->parent(), gc->passengerHandler->transform()) << "it rides with the bus";
        EXPECT_FALSE(p->nav->enabled());
    }
}

TEST_F(DrivePassengers, AWaitingPassengerWalksStraightToTheDoorOverAnOpenKerbAndBoards) { WalkToTheDoor(false); }

TEST_F(DrivePassengers, AWaitingPassengerWalksRoundAnObstacleToTheDoorAndBoards) { WalkToTheDoor(true); }

TEST_F(DrivePassengers, EveryStopsPassengersAndDropPointsStandOnGroundJoinedToTheRoad) {
    auto catalogue = CatalogLoader::Terminals();
    for (size_t t = 0; t < catalogue->terminals.size(); ++t)
        for (size_t r = 0; r < catalogue->terminals[t].availableRoutes.size(); ++r) {
            MainLoop::Reset();
            citybus::test::ResetPlayerState();
            scenes::RegisterScenes();
            const Route& route = Select(static_cast<int>(t), static_cast<int>(r));
            SCOPED_TRACE(route.motherSceneName);
            SceneManager::LoadScene(route.motherSceneName);
            MainLoop::Step(2);
            const std::string last = route.subScenesNames.back();
            SceneManager::LoadScene(last, LoadSceneMode::Additive);
            ASSERT_TRUE(MainLoop::RunUntil([&] { return SceneManager::GetSceneByName(last).isLoaded(); }, 10));
            MainLoop::Step(1);
            auto world = RouteWorld::ForMotherScene(route.motherSceneName);
            for (const RouteStop* stop : {&world->sourceStop, &world->destinationStop}) {
                SCOPED_TRACE(stop->id);
                // Where the bus's door stands when it waits in the stop's volume, on the road.
                Vector3 lane = stop->volume.center;
                lane.y = 0.f;
                std::vector<Vector3> corners;
                std::vector<Vector3> places = stop->passengers;
                places.insert(places.end(), stop->dropPoints.begin(), stop->dropPoints.end());
                for (Vector3 p : places) {
                    bool walked = false;
                    for (NavMeshSurface* s : NavMeshSurface::ActiveSurfaces()) {
                        Vector3 on;
                        if (!s->SamplePosition(p, on, 0.3f)) continue;
                        walked = s->CalculatePath(p, lane, corners, 0.3f);
                        if (walked) break;
                    }
                    EXPECT_TRUE(walked) << p.x << " " << p.z;
                }
            }
        }
}

}  // namespace
