// The coin hunt and the parking cup as a player meets them: reached from their scenes' data, the
// bus driven through a coin and parked in the bay with the on-screen controls.
#include "engine/ui/EventSystem.h"
#include "engine/ui/Finger.h"
#include "engine/ui/UITree.h"
#include "game/menu/events/CoinEventManager.h"
#include "game/menu/events/EventWorld.h"
#include "game/menu/events/ParkingCupManager.h"
#include "packages/vehicle/Autopilot.h"
#include "packages/vehicle/MobileControls.h"
#include "packages/vehicle/Vehicle.h"
#include "scenes/EventScenes.h"
#include "tests/scenes/drive_fixture.h"

namespace citybus::test {
namespace {

using namespace engine;
using namespace game;

class EventScenesTest : public DriveTest {
protected:
    vehicle::Vehicle* Load(const char* scene) {
        SceneManager::LoadScene(scene);
        EXPECT_TRUE(MainLoop::RunUntil([] { return vehicle::VehicleManager::activePlayerVehicle() != nullptr; }, 30));
        MainLoop::RunFor(2.0);
        return vehicle::VehicleManager::activePlayerVehicle();
    }
    static bool Tap(GameObject* root, const std::string& path) {
        GameObject* go = root ? FindChild(root, path) : nullptr;
        std::string why;
        bool ok = go && Finger::Tap(go, &why);
        EXPECT_TRUE(ok) << path << ": " << why;
        MainLoop::Step();
        return ok;
    }
    // The autopilot's hands on the controls, to a halt at `to`.
    static vehicle::Autopilot* DriveTo(vehicle::Vehicle* bus, Vector3 to) {
        auto* pilot = bus->gameObject()->AddComponent<vehicle::Autopilot>();
        pilot->controls = FindObjectOfType<vehicle::MobileControls>();
        pilot->vehicle = bus;
        vehicle::DrivePath path;
        Vector3 from = bus->transform()->position();
        path.points.push_back({Vector3(from.x, 0, from.z), 20.f, false});
        path.points.push_back({Vector3(to.x, 0, to.z), 20.f, false});
        pilot->Begin(path);
        return pilot;
    }
};

TEST_F(EventScenesTest, DrivingThroughACoinOfTheHuntCountsIt) {
    vehicle::Vehicle* bus = Load(scenes::kCoinEventScene);
    ASSERT_NE(bus, nullptr);
    auto* hunt = CoinEventManager::Instance.get();
    ASSERT_NE(hunt, nullptr);
    auto world = EventWorld::Named("coin-event");
    ASSERT_EQ(hunt->coinPool.size(), static_cast<size_t>(world->totalCoins));
    EXPECT_EQ(hunt->targetPosition.get(), bus->transform());
    // The coin nearest the bus, driven to.
    GameObject* nearest = nullptr;
    for (const auto& c : hunt->coinPool)
        if (!nearest || Vector3::Distance(c->transform()->position(), bus->transform()->position()) <
                            Vector3::Distance(nearest->transform()->position(), bus->transform()->position()))
            nearest = c.get();
    ASSERT_TRUE(nearest);
    Vector3 coin = nearest->transform()->position();
    // Pointed straight at it first, as a player would turn towards it.
    Vector3 d = coin - bus->transform()->position();
    bus->transform()->set_rotation(Quaternion::Euler(0, std::atan2(d.x, d.z) * Mathf::Rad2Deg, 0));
    ASSERT_TRUE(Tap(GameObject::Find("CoinEventUI"), "DrivingControls/Engine"));
    EXPECT_TRUE(bus->engineRunning());
    DriveTo(bus, coin + d.normalized() * 12.f);
    ASSERT_TRUE(MainLoop::RunUntil([&] { return hunt->coinCollected >= 1.f; }, 120)) << "the bus never reached the coin";
    MainLoop::RunFor(1.0);
    EXPECT_GE(hunt->coinPool.size(), static_cast<size_t>(world->totalCoins) - 2);
    EXPECT_EQ(hunt->coinCollectText->text, "Coins: " + std::to_string(static_cast<int>(hunt->coinCollected)));
}

TEST_F(EventScenesTest, TheParkingCupScoresTheBusParkedInTheBay) {
    vehicle::Vehicle* bus = Load(scenes::kParkingCupScene);
    ASSERT_NE(bus, nullptr);
    auto* cup = ParkingCupManager::Instance.get();
    ASSERT_NE(cup, nullptr);
    GameObject* ui = GameObject::Find("ParkingCupUI");
    ASSERT_TRUE(FindChild(ui, "Result"));
    EXPECT_FALSE(FindChild(ui, "Result")->activeSelf()) << "the result waits for the attempt";
    ASSERT_TRUE(Tap(ui, "DrivingControls/Engine"));
    auto world = EventWorld::Named("parking-cup");
    auto* pilot = DriveTo(bus, world->bay.center);
    ASSERT_TRUE(MainLoop::RunUntil([&] { return pilot->phase() == vehicle::Autopilot::Phase::Finished; }, 120));
    MainLoop::RunFor(1.0);
    EXPECT_GT(cup->elapsedTime, 5.f);
    ASSERT_TRUE(Tap(ui, "DrivingControls/Engine"));  // the engine off ends the attempt
    MainLoop::RunFor(0.2);
    EXPECT_TRUE(FindChild(ui, "Result")->activeSelf());
    EXPECT_FALSE(bus->canControl);
    EXPECT_GT(cup->distance, 0.f);
    EXPECT_GT(cup->percentDist, 90.f) << cup->distance;
    EXPECT_GT(cup->percentAngle, 90.f) << cup->angle;
    EXPECT_EQ(cup->hitCount, 0);
    EXPECT_EQ(FindChildComponent<Text>(ui, "Result/Hits")->text, "0 hits");
    EXPECT_EQ(FindChildComponent<Text>(ui, "Result/Distance")->text.rfind("Distance Percentage: ", 0), 0u);
    EXPECT_EQ(FindChildComponent<Text>(ui, "Result/Time")->text, "Time: " + ParkingCupManager::FormatTime(cup->elapsedTime));
}

}  // namespace
}  // namespace citybus::test
