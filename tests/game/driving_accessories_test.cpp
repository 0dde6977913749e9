// The garage accessories fitted on a driven bus when it starts, from the selected items.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/media/AudioSource.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/UITree.h"
#include "game/driving/BusController.h"
#include "game/player/GlobalData.h"
#include "game/player/catalog/CatalogLoader.h"
#include "packages/vehicle/Vehicle.h"
#include "tests/game/player_support.h"

namespace citybus::test {
namespace {

using engine::PlayerPrefs;

class BusAccessories : public PlayerStateTest {
protected:
    engine::GameObject* bus = nullptr;
    game::BusSystem* system = nullptr;
    vehicle::Vehicle* tank = nullptr;

    // A bus of model `busId` with its mounts; started by the next frame.
    void MakeBus(const std::string& busId) {
        auto garage = game::CatalogLoader::Garage();
        bus = engine::GameObject::Create("Bus");
        bus->AddComponent<engine::Rigidbody>();
        tank = bus->AddComponent<vehicle::Vehicle>();
        tank->fuelTankCapacity = 60;
        tank->fuelTank = 60;
        bus->AddComponent<engine::AudioSource>();
        system = bus->AddComponent<game::BusSystem>();
        system->controller = tank;
        system->hornSO = garage->horn;
        system->charmSO = garage->charm;
        system->bumperSO = garage->bumper;
        system->lightSO = garage->light;
        system->fuelSO = garage->fuel;
        system->bumperData = garage->BumpersOf(busId);
        system->charmSpawnPos = engine::GameObject::Create("CharmMount", bus->transform())->transform();
        system->bumperSpawnPos = engine::GameObject::Create("BumperMount", bus->transform())->transform();
        system->lightPos = engine::GameObject::Create("HeadlightMount", bus->transform())->transform();
        system->horn = engine::AudioClip::Create("factory horn", 1);
        engine::MainLoop::Step(1);
    }
};

TEST_F(BusAccessories, EachSelectedItemIsFittedAndWhatFitsNothingLeavesTheBusAsItIs) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> prefs;
        const char* busId;
        const char* fitted;  // path under the bus, or "" for nothing fitted
        float fuel;
        const char* horn;
    };
    for (const Case& c : {
             Case{"nothing selected", {}, "bus1", "", 60, "factory horn"},
             Case{"a charm", {{"charm", "charm2"}}, "bus1", "CharmMount/charm2", 60, "factory horn"},
             Case{"the no-charm entry", {{"charm", "charm0"}}, "bus1", "", 60, "factory horn"},
             Case{"a headlight", {{"headlight", "headlight2"}}, "bus1", "HeadlightMount/headlight2", 60, "factory horn"},
             Case{"an id the catalogue lacks", {{"headlight", "headlight9"}}, "bus1", "", 60, "factory horn"},
             Case{"a tank above the capacity", {{"fuel", "fuel2"}}, "bus1", "", 120, "factory horn"},
             Case{"a tank of size 0", {{"fuel", "fuel3"}}, "bus1", "", 60, "factory horn"},
             Case{"a horn", {{"horn", "horn3"}}, "bus1", "", 60, "horn_ferry"},
             Case{"the no-horn entry", {{"horn", "horn0"}}, "bus1", "", 60, "factory horn"},
             Case{"a bumper", {{"bumper", "bumper3"}}, "bus2", "BumperMount/bumper3", 60, "factory horn"},
         }) {
        SCOPED_TRACE(c.name);
        PlayerPrefs::DeleteAll();
        for (auto [key, value] : c.prefs) PlayerPrefs::SetString(key, value);
        MakeBus(c.busId);
        if (*c.fitted) {
            EXPECT_NE(engine::FindChild(bus, c.fitted), nullptr);
        }
        for (const char* mount : {"CharmMount", "BumperMount", "HeadlightMount"}) {
            int expected = std::string(c.fitted).rfind(mount, 0) == 0 ? 1 : 0;
            EXPECT_EQ(engine::FindChild(bus, mount)->transform()->childCount(), expected) << mount;
        }
        EXPECT_NEAR(tank->fuelTank, c.fuel, 0.01) << "an idling engine burns a little";
        EXPECT_FLOAT_EQ(tank->fuelTankCapacity, 60) << "the capacity stays";
        system->Horn(true);
        ASSERT_NE(system->audioSource->clip, nullptr);
        EXPECT_EQ(system->audioSource->clip->name, c.horn);
        engine::Object::Destroy(bus);
        engine::MainLoop::Step(1);
    }
}

TEST_F(BusAccessories, ABumperTakesItsModelsPoseOrKeepsItsOwnWithoutOne) {
    auto garage = game::CatalogLoader::Garage();
    PlayerPrefs::SetString("bumper", "bumper3");
    MakeBus("bus2");
    const auto* pose = garage->BumpersOf("bus2")->Find("bumper3");
    ASSERT_NE(pose, nullptr);
    engine::Transform* fitted = engine::FindChild(bus, "BumperMount/bumper3")->transform();
    EXPECT_EQ(fitted->localPosition(), pose->pos);
    EXPECT_EQ(fitted->localScale(), pose->size);
    EXPECT_EQ(fitted->localRotation(), engine::Quaternion::Euler(engine::Vector3(-90, 90, 0)));
    engine::Object::Destroy(bus);
    engine::MainLoop::Step(1);

    // This model's table has no pose for the bull bar.
    ASSERT_EQ(garage->BumpersOf("bus6")->Find("bumper3"), nullptr);
    MakeBus("bus6");
    fitted = engine::FindChild(bus, "BumperMount/bumper3")->transform();
    EXPECT_EQ(fitted->localPosition(), engine::Vector3());
    EXPECT_EQ(fitted->localScale(), engine::Vector3(1, 1, 1));
}

TEST_F(BusAccessories, InARaceOnlyTheHornIsFitted) {
    game::GlobalData::GAME_MODE_TYPE = game::GameMode::Multiplayer;
    PlayerPrefs::SetString("charm", "charm2");
    PlayerPrefs::SetString("fuel", "fuel2");
    PlayerPrefs::SetString("horn", "horn2");
    MakeBus("bus1");
    EXPECT_EQ(engine::FindChild(bus, "CharmMount")->transform()->childCount(), 0);
    EXPECT_NEAR(tank->fuelTank, 60, 0.01);
    EXPECT_EQ(system->horn->name, "horn_dual");
}

}  // namespace
}  // namespace citybus::test
