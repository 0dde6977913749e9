// A route's world file read once: the road services come with the world from the same read, a
// file without them has none, and a damaged section names the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "game/GameSettings.h"
#include "game/driving/RoadServicesLayout.h"
#include "game/driving/RouteWorld.h"
#include "game/player/catalog/CatalogLoader.h"
#include "tests/support/EngineTest.h"

using namespace game;
namespace fs = std::filesystem;

namespace citybus::test {
namespace {

// A data folder of its own holding a shipped route's world under another name (the worlds are
// kept for the run, so each case reads a name of its own).
class RouteWorldFile : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        dir = fs::temp_directory_path() / ("citybus-routes-" + std::to_string(::getpid()));
        fs::create_directories(dir / "routes");
        std::ifstream in(CatalogLoader::DataDirectory() + "/routes/ArdenmoorToCostavel.json");
        shipped = nlohmann::json::parse(in);
        GameSettings::Set("catalogDir", dir.string());
    }
    void TearDown() override {
        GameSettings::Reload();
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
    std::string Write(const std::string& name, const nlohmann::json& world) {
        const fs::path path = dir / "routes" / (name + ".json");
        std::ofstream(path) << world.dump();
        return path.string();
    }
    static std::string Unique(const char* name) { return std::string(name) + std::to_string(::getpid()); }

    fs::path dir;
    nlohmann::json shipped;
};

TEST_F(RouteWorldFile, TheRoadServicesComeFromTheWorldsOneRead) {
    const std::string name = Unique("OneRead");
    const std::string path = Write(name, shipped);
    auto world = RouteWorld::ForMotherScene(name);
    fs::remove(path);  // a second read would find nothing now
    auto layout = RoadServicesLayout::ForMotherScene(name);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->prices.emergencyFuelCost, 2000);
    EXPECT_EQ(layout->prices.specialWashCost, 2500);
    ASSERT_EQ(layout->tollPlazas.size(), 1u);
    EXPECT_EQ(layout->tollPlazas[0].name, "Ardenmoor Ring");
    EXPECT_EQ(layout->tollPlazas[0].fee, 1200);
    EXPECT_FLOAT_EQ(layout->tollPlazas[0].volume.center.z, 179.731f);
    EXPECT_FLOAT_EQ(layout->tollPlazas[0].pole.x, 28.f);
    ASSERT_EQ(layout->fuelPumps.size(), 1u);
    EXPECT_EQ(layout->fuelPumps[0].subScene, "ArdenmoorToCostavel_Part1");
    ASSERT_EQ(layout->carWashes.size(), 1u);
    EXPECT_EQ(layout->carWashes[0].normalWashCost, 600);
}

TEST_F(RouteWorldFile, AWorldWithoutRoadServicesHasNoneAndADamagedSectionNamesTheFile) {
    nlohmann::json bare = shipped;
    bare.erase("roadServices");
    Write(Unique("Bare"), bare);
    auto layout = RoadServicesLayout::ForMotherScene(Unique("Bare"));
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->prices.trafficRestCost, 0);
    EXPECT_TRUE(layout->tollPlazas.empty() && layout->fuelPumps.empty() && layout->carWashes.empty());

    for (const char* damage : {"fee", "volume"}) {
        SCOPED_TRACE(damage);
        nlohmann::json broken = shipped;
        broken["roadServices"]["tollPlazas"][0][damage] = "lots";
        const std::string name = Unique(damage);
        const std::string path = Write(name, broken);
        try {
            RoadServicesLayout::ForMotherScene(name);
            ADD_FAILURE() << "a damaged toll plaza was taken";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace citybus::test
