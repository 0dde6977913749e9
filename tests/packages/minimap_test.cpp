/*
 * Checks the minimap package from plain road data up to components in a running loop. RoadGraph is
 * tested alone on a small town, and the same town feeds MinimapRoute, which joins two moving
 * transforms by road and recalculates as the loop runs. The camera draws into a texture that the
 * renderer hands on, and the renderer also keeps the list of highlighted items. The scanner turns
 * colliders into a grid of lit and dark cells. Expected lengths and cell numbers can be worked out
 * by hand from the coordinates.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/MainLoop.h"
#include "engine/media/Camera.h"
#include "engine/media/RenderTexture.h"
#include "engine/physics/BoxCollider.h"
#include "packages/minimap/MapScanner.h"
#include "packages/minimap/MinimapCamera.h"
#include "packages/minimap/MinimapItem.h"
#include "packages/minimap/MinimapRenderer.h"
#include "packages/minimap/MinimapRoute.h"
#include "packages/minimap/RoadGraph.h"
#include "tests/support/EngineTest.h"

using namespace engine;
using minimap::RoadGraph;

namespace {

// Three streets north to south (x = 0, 100, 200) joined at z = 0 and z = 100; the middle street
// is one way southwards, and a lone node off to the side connects to nothing.
//   n3 ---- n4 ---- n5      (z = 100)
//   |       v       |
//   n0 ---- n1 ---- n2      (z = 0)
std::shared_ptr<RoadGraph> Town(int* lone = nullptr) {
    auto g = std::make_shared<RoadGraph>();
    // The order of the loops fixes the node numbers: z outside and x inside gives 0 to 2 along z =
    // 0 and 3 to 5 along z = 100. The edges below and the expected paths depend on it.
    for (float z : {0.f, 100.f})
        for (float x : {0.f, 100.f, 200.f}) g->AddNode({x, 0, z});
    g->AddEdge(0, 1);
    g->AddEdge(1, 2);
    g->AddEdge(3, 4);
    g->AddEdge(4, 5);
    g->AddEdge(0, 3);
    g->AddEdge(2, 5);
    // One way from 4 to 1, so the order of the arguments matters here.
    g->AddEdge(4, 1, true);
    int n = g->AddNode({500, 0, 500});
    if (lone) *lone = n;
    return g;
}

TEST(RoadGraph, ShortestDriveFollowsTheRoadsAndTheirDirections) {
    int lone = -1;
    auto g = Town(&lone);
    // By way of node 0 the drive is also 200 m, so this result depends on how FindPath settles a
    // tie as well as on the one-way street being open downwards.
    EXPECT_EQ(g->FindPath(3, 1), (std::vector<int>{3, 4, 1})) << "down the one-way street";
    // Against the one-way street 1-4-3 would be just as long, 200 m; the other legal way,
    // 1-2-5-4-3, is 400 m.
    EXPECT_EQ(g->FindPath(1, 3), (std::vector<int>{1, 0, 3})) << "not up it";
    EXPECT_EQ(g->FindPath(2, 2), (std::vector<int>{2}));
    EXPECT_TRUE(g->FindPath(0, lone).empty());
    // Path searches answer an unknown node with an empty path, while AddEdge throws for one.
    EXPECT_TRUE(g->FindPath(0, 99).empty());
    EXPECT_TRUE(g->FindPath(-1, 0).empty());
    EXPECT_THROW(g->AddEdge(0, 42), std::out_of_range);

    EXPECT_EQ(g->NearestNode({90, 0, 95}), 4);
    EXPECT_EQ(RoadGraph().NearestNode({0, 0, 0}), -1);
    std::vector<Vector3> line = g->FindRoute({95, 0, 110}, {105, 0, -8});
    ASSERT_EQ(line.size(), 4u) << "the place, its node, the destination's node, the destination";
    EXPECT_EQ(line.front(), Vector3(95, 0, 110));
    EXPECT_EQ(line[1], g->position(4));
    EXPECT_EQ(line[2], g->position(1));
    EXPECT_EQ(line.back(), Vector3(105, 0, -8));
    // From (95, 110) to node 4 is sqrt(25 + 100) = 11.18, the street is 100, and from node 1 to
    // (105, -8) is sqrt(25 + 64) = 9.43.
    EXPECT_NEAR(RoadGraph::Length(line), 11.18f + 100.f + 9.43f, 0.05f);
}

TEST(RoadGraph, ALongerGivenLengthSteersTheDriveAway) {
    RoadGraph g;
    int a = g.AddNode({0, 0, 0}), b = g.AddNode({100, 0, 0}), c = g.AddNode({50, 0, 30});
    g.AddEdge(a, b, false, 500.f);  // a slow road
    // Edges without a given length count as the straight distance: a-c and c-b are sqrt(50 * 50 +
    // 30 * 30) = 58.3 each, so the detour costs 116.6 against 500.
    g.AddEdge(a, c);
    g.AddEdge(c, b);
    EXPECT_EQ(g.FindPath(a, b), (std::vector<int>{a, c, b}));
    RoadGraph h;
    int p = h.AddNode({0, 0, 0}), q = h.AddNode({100, 0, 0}), r = h.AddNode({50, 0, 30});
    h.AddEdge(p, q, false, 1.f);  // shorter than the straight line cannot be: it counts as 100
    h.AddEdge(p, r);
    h.AddEdge(r, q);
    // Counted as 100, the direct road still beats the 116.6 of the detour.
    EXPECT_EQ(h.FindPath(p, q), (std::vector<int>{p, q}));
}

class Minimap : public citybus::test::EngineTest {};

TEST_F(Minimap, RouteLineFollowsTheBusWhileCalculatingAndGoesWhenStopped) {
    GameObject* bus = GameObject::Create("bus");
    bus->transform()->set_position({0, 0, 10});
    GameObject* stop = GameObject::Create("destination");
    stop->transform()->set_position({200, 0, 90});
    auto* route = GameObject::Create("minimap")->AddComponent<minimap::MinimapRoute>();
    route->roadGraph = Town();
    route->startingPoint = bus->transform();
    EXPECT_FALSE(route->isCalculating());
    // Starting before both ends are known is allowed; the route stays empty until a destination is
    // set, without another start call.
    route->StartCalculation();
    EXPECT_TRUE(route->route().empty()) << "no destination yet";
    EXPECT_FALSE(route->isShown());
    route->destinationPoint = stop->transform();
    // Long enough to include at least one recalculation.
    MainLoop::RunFor(0.6);
    ASSERT_TRUE(route->isShown());
    EXPECT_EQ(route->route().front(), Vector3(0, 0, 10));
    EXPECT_EQ(route->route().back(), Vector3(200, 0, 90));
    // Bus to node 0 is 10, the drive to node 5 is 300, and node 5 to the stop is 10. Going by
    // nodes 1 and 2 or by 3 and 4 is equally long, so the length is compared and not the nodes
    // between.
    EXPECT_NEAR(route->routeLength(), 10.f + 200.f + 100.f + 10.f, 0.1f);

    bus->transform()->set_position({100, 0, 95});
    MainLoop::RunFor(0.6);
    EXPECT_EQ(route->route().front(), Vector3(100, 0, 95)) << "recalculated from where the bus is";
    // The nearest node is now 4, 5 m away; then 100 to node 5 and 10 to the stop.
    EXPECT_NEAR(route->routeLength(), 5.f + 100.f + 10.f, 0.1f);

    route->StopCalculation();
    // Taken after stopping, so any later recalculation would raise the counter.
    int count = route->calculations();
    MainLoop::RunFor(2.0);
    EXPECT_TRUE(route->route().empty());
    EXPECT_EQ(route->calculations(), count);
}

TEST_F(Minimap, CameraLooksDownOnTheBusTurnedWithThePlayerCamera) {
    GameObject* bus = GameObject::Create("bus");
    bus->transform()->set_position({30, 1, -20});
    GameObject* view = GameObject::Create("player camera");
    view->transform()->set_rotation(Quaternion::Euler(15, 90, 0));
    auto* cam = GameObject::Create("minimap camera")->AddComponent<minimap::MinimapCamera>();
    cam->followTarget = bus->transform();
    cam->rotationTarget = view->transform();
    MainLoop::Step();
    Vector3 p = cam->transform()->position();
    EXPECT_EQ(p, Vector3(30, 1 + cam->height, -20));
    Vector3 e = cam->transform()->rotation().eulerAngles();
    // Looking straight down, yaw and roll turn about the same axis and Euler angles cannot tell
    // them apart, so the pitch alone is compared.
    EXPECT_NEAR(e.x, 90.f, 0.1f);
    ASSERT_TRUE(cam->camera());
    EXPECT_TRUE(cam->camera()->orthographic);
    ASSERT_TRUE(cam->targetTexture());
    EXPECT_EQ(cam->camera()->targetTexture, cam->targetTexture()) << "it draws into the minimap's texture";
    EXPECT_EQ(cam->targetTexture()->width(), 256);

    auto* renderer = GameObject::Create("renderer")->AddComponent<minimap::MinimapRenderer>();
    // Without a camera the renderer has no texture and gives null.
    EXPECT_EQ(renderer->texture(), nullptr);
    renderer->minimapCamera = cam;
    EXPECT_EQ(renderer->texture(), cam->targetTexture());
}

TEST_F(Minimap, HighlightedItemsAreKeptOnceAndLeaveWithTheirObject) {
    auto* renderer = GameObject::Create("renderer")->AddComponent<minimap::MinimapRenderer>();
    auto* pump = GameObject::Create("fuel pump")->AddComponent<minimap::MinimapItem>();
    auto* stop = GameObject::Create("stop")->AddComponent<minimap::MinimapItem>();
    renderer->AddHighlightItem(pump);
    renderer->AddHighlightItem(stop);
    // Neither a repeated item nor a null adds an entry, and the order of first adding is kept.
    renderer->AddHighlightItem(pump);
    renderer->AddHighlightItem(nullptr);
    EXPECT_EQ(renderer->highlightedItems(), (std::vector<minimap::MinimapItem*>{pump, stop}));
    renderer->RemoveHighlightItem(pump);
    EXPECT_EQ(renderer->highlightedItems(), (std::vector<minimap::MinimapItem*>{stop}));
    Object::Destroy(stop->gameObject());
    MainLoop::Step();
    EXPECT_TRUE(renderer->highlightedItems().empty());
}

TEST_F(Minimap, ScannerLightsTheCellsOverGround) {
    GameObject* road = GameObject::Create("road");
    // The box is 0.2 high and centred at -0.1, so its top lies at y = 0. It covers x 0 to 10 and z
    // -2 to 2.
    road->transform()->set_position({5, -0.1f, 0});
    road->AddComponent<BoxCollider>()->size = {10, 0.2f, 4};
    GameObject* zone = GameObject::Create("trigger");
    zone->transform()->set_position({-5, 0, 0});
    auto* box = zone->AddComponent<BoxCollider>();
    // The trigger covers x -10 to 0 over the full depth, 50 cells, so counting it would be plain
    // in the total.
    box->isTrigger = true;
    box->size = {10, 2, 20};
    auto* scanner = GameObject::Create("scanner")->AddComponent<minimap::MapScanner>();
    scanner->scanArea = {20, 20};
    scanner->resolution = 2.f;
    scanner->Scan();
    ASSERT_TRUE(scanner->scanned());
    ASSERT_EQ(scanner->width(), 10);
    ASSERT_EQ(scanner->depth(), 10);
    int lit = 0;
    for (auto c : scanner->cells()) lit += c ? 1 : 0;
    EXPECT_EQ(lit, 5 * 2) << "the road's 10 x 4 m, and not the trigger volume";
    // Cells are stored row by row from the lowest z, and the area is centred on the scanner at the
    // origin: row 4 starts at -10 + 4 * 2 = -2, column 7 at -10 + 7 * 2 = 4.
    EXPECT_EQ(scanner->cells()[4 * 10 + 7], 255) << "row z in -2..0, column x in 4..6";
    EXPECT_EQ(scanner->cells()[4 * 10 + 2], 0);
}

}  // namespace
