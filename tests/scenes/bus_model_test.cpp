// Each catalogue bus is drawn to its own measures while every one drives on the same physics body.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/media/Mesh.h"
#include "engine/media/MeshFilter.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/UITree.h"
#include "game/player/catalog/CatalogLoader.h"
#include "scenes/RouteScenes.h"
#include "tests/support/EngineTest.h"

namespace citybus::test {
namespace {

using namespace engine;

class BusModelTest : public EngineTest {};

TEST_F(BusModelTest, TheDrivenBusWearsItsOwnBodyOnTheSamePhysicsBody) {
    auto catalogue = game::CatalogLoader::Buses();
    std::vector<game::Bus> all = catalogue->normalBusSO->buses;
    for (const auto& pack : catalogue->premiumBusSO->buses) all.push_back(pack.packBus);
    std::set<std::pair<float, float>> shapes;
    for (const game::Bus& bus : all) {
        SCOPED_TRACE(bus.busID);
        GameObject* go = Instantiate(scenes::DrivenBusTemplate(bus));
        auto* shell = FindChildComponent<MeshFilter>(go, "Body/Shell");
        ASSERT_TRUE(shell && shell->sharedMesh);
        const Bounds b = shell->sharedMesh->bounds();
        EXPECT_NEAR(b.size().x, bus.width, 0.03f);  // the window pillars stand just proud
        EXPECT_NEAR(b.size().z, bus.length, 0.01f);
        EXPECT_NEAR(b.min().y, -0.2f, 0.01f) << "every body sits at one height over the wheels";
        EXPECT_GE(b.size().y, bus.height - 0.01f);
        EXPECT_LE(b.size().y, bus.height + 0.31f) << "the roof's air unit at most";
        auto* box = FindChildComponent<BoxCollider>(go, "Body");
        ASSERT_TRUE(box);
        EXPECT_EQ(box->size, Vector3(2.5f, 3.f, 11.5f)) << "the physics body is every bus's";
        shapes.insert({b.size().z, b.size().y});
        Object::Destroy(go);
    }
    EXPECT_GT(shapes.size(), 3u);
}

}  // namespace
}  // namespace citybus::test
