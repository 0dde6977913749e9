// A real route scene in the window: what the player sees of the bus (its skin, its wheels, its
// doors) and of the road (the lane markings on the asphalt), sampled from the drawn frame.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/media/Animator.h"
#include "engine/media/Camera.h"
#include "engine/media/Material.h"
#include "engine/media/Mesh.h"
#include "engine/media/MeshFilter.h"
#include "engine/media/MeshRenderer.h"
#include "engine/media/Texture2D.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/Finger.h"
#include "engine/ui/KeyBindings.h"
#include "engine/ui/UI.h"
#include "engine/ui/UITree.h"
#include "engine/window/GameWindow.h"
#include "game/driving/BusController.h"
#include "game/driving/RouteWorld.h"
#include "game/player/catalog/CatalogLoader.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleManager.h"
#include "tests/scenes/drive_fixture.h"

using namespace engine;

namespace {

using Pixel = std::array<int, 3>;

constexpr int kWidth = 640, kHeight = 360;  // asked for; the game's graphics level may choose another

class WindowRouteSceneTest : public citybus::test::DriveTest {
protected:
    void SetUp() override {
        DriveTest::SetUp();
        std::string why;
        window = GameWindow::Open({.width = kWidth, .height = kHeight, .title = "test", .pace = false}, &why);
        if (!window) GTEST_SKIP() << "no window can be made here: " << why;
        PlayerPrefs::SetString("bs", "bus1");
        Select(0, 0);
        SceneManager::LoadScene(game::GlobalData::SELECTED_MOTHER_SCENE_NAME);
        ASSERT_TRUE(MainLoop::RunUntil([] { return vehicle::VehicleManager::activePlayerVehicle() != nullptr; }, 30));
        // Until the loading panel has gone, as the player waits before the drive.
        ASSERT_TRUE(MainLoop::RunUntil([] {
            GameObject* panel = FindChild(GameObject::Find("GameUI"), "SceneLoadingPanel");
            return panel && !panel->activeInHierarchy();
        }, 30));
        bus = vehicle::VehicleManager::activePlayerVehicle();
    }
    void TearDown() override {
        KeyBindings::Release("Up");
        KeyBindings::Release("Right");
        window.reset();
        DriveTest::TearDown();
    }

    // A camera of our own, riding with the bus at `at` (the bus's space) and looking at `target`,
    // drawn over the player's camera.
    void Eye(Vector3 at, Vector3 target) {
        GameObject* go = GameObject::Create("TestEye", bus->transform());
        go->transform()->set_localPosition(at);
        go->transform()->LookAt(bus->transform()->TransformPoint(target));
        auto* cam = go->AddComponent<Camera>();
        cam->depth = 50;
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->backgroundColor = {1, 0, 1, 1};
        cam->cullingMask = ~(1 << 30);
        cam->fieldOfView = 40;
    }
    // A camera looking straight down at a world point from `height` above it.
    void EyeAbove(Vector3 point, float height) {
        GameObject* go = GameObject::Create("TestEye");
        go->transform()->set_position(point + Vector3(0, height, 0));
        go->transform()->set_eulerAngles({90, 0, 0});
        auto* cam = go->AddComponent<Camera>();
        cam->depth = 50;
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->backgroundColor = {1, 0, 1, 1};
        cam->cullingMask = ~(1 << 30);
        cam->fieldOfView = 40;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) window->Frame();
    }
    void Draw() {
        window->Draw();
        int w = 0, h = 0;
        pixels = window->ReadPixels(w, h);
    }
    Pixel Read(int x, int y) const {
        std::size_t i = (static_cast<std::size_t>(y) * window->width() + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    // A finger on a control, where the window's mouse would land on it.
    static void Tap(GameObject* control) {
        ASSERT_NE(control, nullptr);
        std::string why;
        ASSERT_TRUE(Finger::Tap(control, &why)) << why;
    }
    // The start button, pressed with its key: the driving controls take taps from then on.
    void StartTheBus() {
        Key(SDL_KEYDOWN, SDLK_RETURN);
        window->PumpEvents();
        Key(SDL_KEYUP, SDLK_RETURN);
        Frames(30);
        ASSERT_TRUE(bus->engineRunning());
    }
    static void Key(Uint32 type, SDL_Keycode key) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }

    std::unique_ptr<GameWindow> window;
    std::vector<std::uint8_t> pixels;
    vehicle::Vehicle* bus = nullptr;
};

TEST_F(WindowRouteSceneTest, TheBusBodyWearsItsSkinTexture) {
    // The side away from the doors, low on the body, well clear of wheels and windows.
    Eye({-8.f, 0.5f, -1.5f}, {-1.25f, 0.5f, -1.5f});
    // A white card on the body's side, facing the same way, shows what the light does to white.
    GameObject* card = GameObject::Create("WhiteCard", bus->transform());
    card->transform()->set_localPosition({-1.3f, 0.5f, -1.5f});
    card->AddComponent<MeshFilter>()->sharedMesh = Mesh::Box({0.04f, 0.5f, 0.5f});
    card->AddComponent<MeshRenderer>()->set_sharedMaterials({std::make_shared<Material>("Standard")});
    Frames(2);
    Draw();
    const Pixel white = Read(window->width() / 2, window->height() / 2);
    card->SetActive(false);

    auto buses = game::CatalogLoader::Buses();
    const auto& skins = buses->normalBusSO->buses.at(0).skins;
    ASSERT_GE(skins.size(), 2u);
    auto first = std::dynamic_pointer_cast<Texture2D>(skins[0].skinTexture);
    auto second = std::dynamic_pointer_cast<Texture2D>(skins[1].skinTexture);
    ASSERT_TRUE(first && second);
    auto expectSkin = [&](const Texture2D& skin, const char* what) {
        Draw();
        const Pixel got = Read(window->width() / 2, window->height() / 2);
        const Color paint = skin.GetPixel(0, 0);
        const float want[3] = {paint.r * white[0], paint.g * white[1], paint.b * white[2]};
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 12.f) << what << " channel " << c;
    };
    expectSkin(*first, "the default skin");
    // Another skin on the same bus: the same pixel takes its colour.
    bus->GetComponent<game::BusController>()->AddSkinBody(second);
    Frames(1);
    expectSkin(*second, "the second skin");
}

TEST_F(WindowRouteSceneTest, LaneMarkingsAreWhiteOnTheAsphalt) {
    auto world = game::RouteWorld::ForMotherScene(game::GlobalData::SELECTED_MOTHER_SCENE_NAME);
    // Out on the road past the terminal, above the edge line on the bus's right.
    Vector3 edge = world->LanePoint(6, 3.6f), lane = world->LanePoint(6, 1.75f);
    EyeAbove(edge, 5.f);
    Frames(1);
    Draw();
    Pixel mark = Read(window->width() / 2, window->height() / 2);
    for (int c = 0; c < 3; ++c) EXPECT_GT(mark[c], 200) << "the edge line, channel " << c;
    // Two metres in from the line, the middle of the lane: dark grey asphalt.
    GameObject::Find("TestEye")->transform()->set_position(lane + Vector3(0, 5.f, 0));
    Draw();
    Pixel asphalt = Read(window->width() / 2, window->height() / 2);
    for (int c = 0; c < 3; ++c) EXPECT_LT(asphalt[c], 110) << "the lane, channel " << c;
    EXPECT_LT(std::abs(asphalt[0] - asphalt[2]), 30) << "asphalt is grey";
}

TEST_F(WindowRouteSceneTest, TheRoadCarriesOnAcrossTheRailsAtALevelCrossing) {
    auto world = game::RouteWorld::ForMotherScene(game::GlobalData::SELECTED_MOTHER_SCENE_NAME);
    ASSERT_FALSE(world->crossings.empty()) << "the first route crosses a railway";
    const game::RouteCrossing& c = world->crossings.front();
    // In the crossing's frame the road runs along z, the track along x; the bus's lane is 1.75 m right.
    const Quaternion turn = Quaternion::Euler(Vector3(0, c.yaw, 0));
    auto seen = [&](float along) {
        const Vector3 at = c.center + turn * Vector3(1.75f, 0, along);
        GameObject* eye = GameObject::Find("TestEye");
        if (!eye) EyeAbove(at, 5.f);
        else eye->transform()->set_position(at + Vector3(0, 5.f, 0));
        Frames(1);
        Draw();
        return Read(window->width() / 2, window->height() / 2);
    };
    const Pixel before = seen(-12.f), after = seen(12.f);
    for (float along : {-1.f, 0.f, 1.f}) {  // over the track's bed, outside the rails and between them
        const Pixel p = seen(along);
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_NEAR(p[ch], before[ch], 12) << "the road's surface " << along << " m along, channel " << ch;
            EXPECT_NEAR(p[ch], after[ch], 12) << "the road's surface " << along << " m along, channel " << ch;
        }
    }
}

// How many pixels of a square around (x, y) differ between two frames.
int Changed(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int width, int x, int y, int half) {
    int n = 0;
    for (int j = y - half; j <= y + half; ++j)
        for (int i = x - half; i <= x + half; ++i) {
            std::size_t k = (static_cast<std::size_t>(j) * width + i) * 4;
            if (std::abs(a[k] - b[k]) + std::abs(a[k + 1] - b[k + 1]) + std::abs(a[k + 2] - b[k + 2]) > 90) ++n;
        }
    return n;
}

TEST_F(WindowRouteSceneTest, AWheelTurnsAsTheBusRollsAndSteersWithTheSteering) {
    // Square on to the near front wheel's hub, from the kerb side.
    const Vector3 hub = bus->wheels[1].connection - Vector3(0, 0.3f, 0);
    Eye(hub + Vector3(4.f, 0, 0), hub);
    StartTheBus();
    Key(SDL_KEYDOWN, SDLK_UP);  // the gas pedal held
    window->PumpEvents();
    ASSERT_TRUE(MainLoop::RunUntil([this] { return bus->speed() > 8.f; }, 20));
    Frames(1);
    Draw();
    const auto before = pixels;
    Frames(4);
    Draw();
    // The hub's spoke has moved round: part of the hub's picture changed while the bus stood
    // still in the camera's view.
    EXPECT_GT(Changed(before, pixels, window->width(), window->width() / 2, window->height() / 2, 16), 30);

    // The steering turns the axle of a front wheel about the upright; the rear axle stays square.
    auto steer = [this](const char* wheel) {
        Vector3 axle = FindChild(bus->gameObject(), wheel)->transform()->localRotation() * Vector3::right();
        return std::atan2(-axle.z, axle.x) * Mathf::Rad2Deg;
    };
    const float straight = steer("Wheel1");
    Key(SDL_KEYDOWN, SDLK_RIGHT);
    window->PumpEvents();
    Frames(30);
    EXPECT_GT(std::abs(steer("Wheel1") - straight), 5.f) << "the front wheel steers";
    EXPECT_NEAR(steer("Wheel3"), 0.f, 0.5f) << "the rear wheel does not";
    Key(SDL_KEYUP, SDLK_RIGHT);
    window->PumpEvents();
}

TEST_F(WindowRouteSceneTest, TheFrontDoorOpensWithTheDoorSwitch) {
    // From the kerb, at the front door's pane.
    Eye({6.f, 1.6f, 4.5f}, {1.25f, 1.6f, 4.5f});
    StartTheBus();
    // The switch works at a stop: the bus stands at the source stop.
    auto world = game::RouteWorld::ForMotherScene(game::GlobalData::SELECTED_MOTHER_SCENE_NAME);
    const game::RouteBox& stop = world->sourceStop.volume;
    bus->transform()->set_position({stop.center.x, 1.f, stop.center.z});
    bus->transform()->set_rotation(Quaternion::Euler(Vector3(0, stop.yaw, 0)));
    Frames(120);
    Draw();
    const Pixel shut = Read(window->width() / 2, window->height() / 2);
    Transform* leaf = FindChild(bus->gameObject(), "Body/Shell/FrontDoorLeaf")->transform();
    const Vector3 closed = leaf->localPosition();

    Tap(FindChild(GameObject::Find("GameUI"), "Dashboard/DoorSwitch"));
    Frames(90);
    Draw();
    const Pixel open = Read(window->width() / 2, window->height() / 2);
    EXPECT_GT(Vector3::Distance(leaf->localPosition(), closed), 0.8f) << "the leaf slid back";
    EXPECT_GT(std::abs(open[0] - shut[0]) + std::abs(open[1] - shut[1]) + std::abs(open[2] - shut[2]), 40)
        << "the opening shows where the pane was";

    MainLoop::RunFor(12.0);  // the passengers board before the doors may shut
    Tap(FindChild(GameObject::Find("GameUI"), "Dashboard/DoorSwitch"));
    Frames(90);
    EXPECT_LT(Vector3::Distance(leaf->localPosition(), closed), 0.01f) << "and shut again";
}

}  // namespace
