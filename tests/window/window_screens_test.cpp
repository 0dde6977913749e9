// The screens as a player sees them in the window: the driving controls' icons, an empty field's
// hint, and the menu's buttons on the screen at a desktop's and at a phone's size.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/media/Camera.h"
#include "engine/media/Mesh.h"
#include "engine/media/MeshFilter.h"
#include "engine/media/Sprite.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/UI.h"
#include "engine/ui/UITree.h"
#include "engine/window/GameWindow.h"
#include "game/GameSettings.h"
#include "game/driving/GameController.h"
#include "game/driving/InfoView.h"
#include "game/menu/MenuBusSpawner.h"
#include "game/multiplayer/ChatManager.h"
#include "scenes/UiBuild.h"
#include "scenes/EventScenes.h"
#include "scenes/GarageScene.h"
#include "scenes/MenuScene.h"
#include "scenes/StartupScene.h"
#include "scenes/UiIcons.h"
#include "tests/scenes/drive_fixture.h"
#include "tests/support/Pump.h"
#include "tests/window/ScreenLayout.h"

namespace citybus::test {
namespace {

using namespace engine;

struct Pixel {
    int r, g, b;
    bool White() const { return r > 215 && g > 215 && b > 215; }
};

class ScreensTest : public DriveTest {
public:
    // The pixel at (x, y) counted from the window's lower-left corner, as screen rects are.
    Pixel At(int x, int y) const {
        const int row = window->height() - 1 - y;
        std::size_t i = (static_cast<std::size_t>(row) * window->width() + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }

protected:
    void SetUp() override {
        DriveTest::SetUp();
        // The scenes' requests get no answer, every run alike.
        const std::string nowhere = "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort());
        for (const char* key : {"gameDatabaseUrl", "houseAdVideoUrl"}) game::GameSettings::Set(key, nowhere);
        game::GameSettings::Set("analyticsEndpointUrl", nowhere + "/mp/collect");
        game::GameSettings::Set("adNetworkClipUrls", "");
        std::string why;
        window = GameWindow::Open({.width = 1280, .height = 720, .title = "test", .pace = false}, &why);
        if (!window) GTEST_SKIP() << "no window can be made here: " << why;
    }
    void TearDown() override {
        window.reset();
        game::GameSettings::Reload();
        DriveTest::TearDown();
    }

    void Resize(int w, int h) {
        Screen::SetResolution(w, h, false);
        for (int i = 0; i < 500 && (window->width() != w || window->height() != h); ++i) {
            window->PumpEvents();
            SDL_Delay(10);
        }
        ASSERT_EQ(window->width(), w);
        ASSERT_EQ(window->height(), h);
        window->Draw();
        window->Present();  // the driver takes the new drawable size at a swap
        MainLoop::Step(2);  // the canvases scale and their layouts settle
    }
    // The pixels of an empty field's hint in what was rendered last: a bluish grey on the
    // field's white, counted inside its edge (black text's edges are grey without the blue).
    int HintPixels(const InputField* field) const {
        const Rect r = CanvasLayout::ScreenRect(field->GetComponent<RectTransform>());
        int n = 0;
        for (int y = static_cast<int>(r.yMin()) + 6; y < static_cast<int>(r.yMax()) - 6; ++y)
            for (int x = static_cast<int>(r.xMin()) + 12; x < static_cast<int>(r.xMax()) - 12; ++x) {
                Pixel p = At(x, y);
                n += p.r < 200 && p.b - p.r >= 8;
            }
        return n;
    }
    void Render() {
        window->Draw();
        int w = 0, h = 0;
        pixels = window->ReadPixels(w, h);
    }
public:
    std::unique_ptr<GameWindow> window;
    std::vector<std::uint8_t> pixels;
};

// The icon's own shape, read from its picture, is what the window shows over the control's
// plate: white where the picture is solid, the plate's colour where it is empty (and the plate
// is under it).
void ExpectIconDrawn(const ScreensTest& t, GameObject* control, const std::string& name, scenes::ui::IconShape shape,
                     Pixel (ScreensTest::*at)(int, int) const) {
    auto* icon = FindChildComponent<Image>(control, "Icon");
    ASSERT_TRUE(icon) << name << " has an icon";
    const auto texture = scenes::ui::Icon(shape)->texture();
    const Rect r = CanvasLayout::ScreenRect(icon->rectTransform());
    const Rect c = CanvasLayout::ScreenRect(control->GetComponent<RectTransform>());
    auto* plate = control->GetComponent<Image>();
    ASSERT_TRUE(plate && plate->sprite) << name << " has a plate";
    auto onPlate = [&](float x, float y) {
        const auto& pt = plate->sprite->texture();
        return pt->GetPixel(static_cast<int>((x - c.xMin()) / c.width * static_cast<float>(pt->width())),
                            static_cast<int>((y - c.yMin()) / c.height * static_cast<float>(pt->height())))
                   .a > 0.95f;
    };
    EXPECT_TRUE(c.xMin() <= r.xMin() && r.xMax() <= c.xMax() && c.yMin() <= r.yMin() && r.yMax() <= c.yMax())
        << name << ": the icon stands inside its control: " << r.xMin() << "," << r.yMin() << " " << r.width << "x"
        << r.height << " in " << c.xMin() << "," << c.yMin() << " " << c.width << "x" << c.height;
    ASSERT_TRUE(c.xMin() >= 0 && c.yMin() >= 0 && c.xMax() <= static_cast<float>(t.window->width()) &&
                c.yMax() <= static_cast<float>(t.window->height()))
        << name << " stands on the screen";
    // A sample counts where the picture is solid or empty over the span of a few screen pixels
    // around it; nearer an edge the window blends either way.
    const int reach = static_cast<int>(std::ceil(static_cast<float>(texture->width()) / r.width));
    auto uniform = [&](int tx, int ty, bool solidWanted) {
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                const float a = texture->GetPixel(tx + dx, ty + dy).a;
                if (solidWanted ? a < 0.95f : a > 0.05f) return false;
            }
        return true;
    };
    int solid = 0, empty = 0;
    constexpr int kSteps = 32;
    for (int i = 0; i < kSteps; ++i)
        for (int j = 0; j < kSteps; ++j) {
            const float u = (static_cast<float>(i) + 0.5f) / kSteps, v = (static_cast<float>(j) + 0.5f) / kSteps;
            const int tx = static_cast<int>(u * static_cast<float>(texture->width()));
            const int ty = static_cast<int>(v * static_cast<float>(texture->height()));
            const float x = r.xMin() + u * r.width, y = r.yMin() + v * r.height;
            const bool isSolid = uniform(tx, ty, true), isEmpty = !isSolid && uniform(tx, ty, false) && onPlate(x, y);
            if (!isSolid && !isEmpty) continue;
            const Pixel p = (t.*at)(static_cast<int>(x), static_cast<int>(y));
            if (isSolid) {
                ++solid;
                EXPECT_TRUE(p.White()) << name << " solid at " << u << "," << v << ": " << p.r << " " << p.g << " " << p.b;
            } else {
                ++empty;
                EXPECT_FALSE(p.White()) << name << " empty at " << u << "," << v;
            }
        }
    EXPECT_GT(solid, 3) << name;
    EXPECT_GT(empty, 10) << name;
}

TEST_F(ScreensTest, EveryDrivingControlShowsItsIconInsideIt) {
    using scenes::ui::IconShape;
    using Controls = std::vector<std::pair<std::string, IconShape>>;
    struct Case {
        int controlType;  // as the pause panel stores it: 0 the arrows, 2 the wheel
        Controls controls;
    };
    const Controls always = {{"DrivingControls/Gas", IconShape::Gas},         {"DrivingControls/Brake", IconShape::Brake},
                             {"DrivingControls/Handbrake", IconShape::Handbrake}, {"Horn", IconShape::Horn},
                             {"HighBeam", IconShape::HighBeam},                {"CameraButton", IconShape::Camera},
                             {"PauseButton", IconShape::Pause}};
    for (const Case& c :
         {Case{0, {{"DrivingControls/Left", IconShape::SteerLeft}, {"DrivingControls/Right", IconShape::SteerRight}}},
          Case{2, {{"DrivingControls/SteeringWheel", IconShape::SteeringWheel}}}}) {
        PlayerPrefs::SetInt("_ctrl", c.controlType);
        Select(0, 0);
        SceneManager::LoadScene(game::GlobalData::SELECTED_MOTHER_SCENE_NAME);
        MainLoop::Step(180);
        GameObject* hud = GameObject::Find("GameUI");
        ASSERT_TRUE(hud);
        Render();
        Controls shown = always;
        shown.insert(shown.end(), c.controls.begin(), c.controls.end());
        for (const auto& [path, shape] : shown) {
            GameObject* control = FindChild(hud, path);
            ASSERT_TRUE(control && control->activeInHierarchy()) << path;
            ExpectIconDrawn(*this, control, path, shape, &ScreensTest::At);
        }
    }
}

TEST_F(ScreensTest, NoTwoDrivingControlsOverlapAtADesktopsAndAPhonesSize) {
    PlayerPrefs::SetInt("_ctrl", 0);
    Select(0, 0);
    SceneManager::LoadScene(game::GlobalData::SELECTED_MOTHER_SCENE_NAME);
    MainLoop::Step(180);
    GameObject* hud = GameObject::Find("GameUI");
    ASSERT_TRUE(hud);
    auto* info = FindObjectOfType<game::InfoView>();
    ASSERT_TRUE(info);
    // The message bar shows its line as a trip's events do out on the road, under the hint of
    // what to do next.
    ASSERT_TRUE(game::GameController::instance);
    game::GameController::instance->insideTerminal = false;
    info->ShowInfo("Passengers are waiting at the stop", game::InfoType::Normal, false, 60.f);
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{2400, 1080}}) {
        Resize(w, h);
        ExpectLaidOut({hud}, w, h, "the driving screen");
        std::vector<std::string> names;
        for (const auto& [name, r] : VisibleControls(hud, w, h)) names.push_back(name);
        // The ones a player must see to drive are among them.
        for (const char* wanted : {"Minimap", "Dashboard", "Horn", "HighBeam", "CameraButton", "Stopwatch", "MessageBar",
                                   "HintBox", "DrivingControls/Handbrake", "DrivingControls/Gas", "StartButton"})
            EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << wanted << " shows on " << w << "x" << h;
    }
}

// The screens a player reaches, as they stand at a desktop's and at a phone's size. A popup
// over a screen (the menu's opaque screens, the pause panel, the trip result) is a layer of its
// own and is checked alone.
struct ScreenCase {
    std::string screen;
    std::string scene;  // loaded first
    std::function<std::vector<GameObject*>()> open;  // puts the screen up; its layer's roots
};

// An object by its path from a root object, as the input scripts name it.
GameObject* ByPath(const std::string& path) {
    const auto slash = path.find('/');
    GameObject* go = GameObject::Find(path.substr(0, slash));
    return go && slash != std::string::npos ? FindChild(go, path.substr(slash + 1)) : go;
}

void Tap(const std::string& path) {
    GameObject* go = ByPath(path);
    auto* b = go ? go->GetComponent<Button>() : nullptr;
    EXPECT_TRUE(b && b->gameObject()->activeInHierarchy()) << path << " is there to tap";
    if (b) b->onClick.Invoke();
    MainLoop::Step(60);  // panels slide in
}

std::vector<GameObject*> Roots(std::initializer_list<const char*> paths) {
    std::vector<GameObject*> out;
    for (const char* p : paths) {
        GameObject* go = ByPath(p);
        EXPECT_TRUE(go && go->activeInHierarchy()) << p << " is up";
        if (go) out.push_back(go);
    }
    return out;
}

// A panel put up by hand, as the game does once its answer is in (a room list, a lobby).
std::vector<GameObject*> Opened(const std::string& path) {
    GameObject* go = ByPath(path);
    EXPECT_TRUE(go) << path;
    if (!go) return {};
    for (Transform* t = go->transform(); t; t = t->parent()) t->gameObject()->SetActive(true);
    MainLoop::Step(2);
    return {go};
}

// A line in a room's chat, as another driver's message comes in.
void SayHello(const std::string& chat) {
    auto* cm = ByPath(chat) ? ByPath(chat)->GetComponent<game::ChatManager>() : nullptr;
    ASSERT_TRUE(cm) << chat;
    cm->SendTextMessage("Robin", 2, "See you at the finish", true);
    MainLoop::Step(2);
}

TEST_F(ScreensTest, TheScreensKeepTheirControlsApartAndOnTheScreenAtADesktopsAndAPhonesSize) {
    Select(0, 0);
    const std::string route = game::GlobalData::SELECTED_MOTHER_SCENE_NAME;
    auto menu = [](std::initializer_list<const char*> taps, std::vector<GameObject*> (*roots)()) {
        return [taps = std::vector<const char*>(taps), roots] {
            // The version check finds no server here; its notice is a layer of its own, put away
            // once it is up.
            GameObject* notice = ByPath("MenuCanvas/VersionReadError");
            for (int i = 0; i < 600 && notice && !notice->activeSelf(); ++i) MainLoop::Step();
            EXPECT_TRUE(notice && notice->activeSelf()) << "the version check has given up";
            if (notice) notice->SetActive(false);
            auto* spawner = FindObjectOfType<game::MenuBusSpawner>();
            if (spawner) spawner->SpawnBus();  // as the menu does once the player's records are in
            for (const char* t : taps) Tap(t);
            return roots();
        };
    };
    const std::vector<ScreenCase> cases = {
        {"new version's notice", scenes::kLoginScene, [] { return Roots({"LoginCanvas/ClearPanel"}); }},
        {"sign-in", scenes::kLoginScene,
         [] {
             ByPath("LoginCanvas/ClearPanel")->SetActive(false);  // pressed, as every start after the first
             return Roots({"LoginCanvas"});
         }},
        {"sign-up", scenes::kLoginScene,
         [] {
             ByPath("LoginCanvas/ClearPanel")->SetActive(false);
             Tap("LoginCanvas/SignInPanel/EmailPass/CreateAccount");
             return Roots({"LoginCanvas"});
         }},
        // The form and the card as the first drive's end brings them up.
        {"licence card", scenes::kTutorialScene,
         [] {
             Opened("TutorialCanvas/Form");
             Opened("TutorialCanvas/Licence");
             return Roots({"TutorialCanvas"});
         }},
        {"version check's notice", "Menu",
         [] {
             GameObject* notice = ByPath("MenuCanvas/VersionReadError");
             for (int i = 0; i < 600 && notice && !notice->activeSelf(); ++i) MainLoop::Step();
             return Roots({"MenuCanvas/VersionReadError"});
         }},
        {"menu", "Menu", menu({}, [] { return Roots({"MenuCanvas"}); })},
        {"career route list", "Menu", menu({"MenuCanvas/Modes/Career"}, [] { return Roots({"MenuCanvas"}); })},
        {"free roam", "Menu", menu({"MenuCanvas/Modes/FreeRoam"}, [] { return Roots({"MenuCanvas"}); })},
        {"spin wheel", "Menu", menu({"MenuCanvas/Modes/SpinWheel"}, [] { return Roots({"MenuCanvas/SpinPanel"}); })},
        {"online entry", "Menu", menu({"MenuCanvas/PlayerStrip/Multiplayer"}, [] { return Roots({"MenuCanvas"}); })},
        {"room creation", "Menu", menu({}, [] { return Opened("MenuCanvas/MultiplayerPanel/RoomCreation"); })},
        {"season pass", "Menu",
         menu({"MenuCanvas/Modes/SeasonTiers"}, [] { return Roots({"MenuCanvas/SeasonTiersPanel"}); })},
        {"shop", "Menu", menu({"MenuCanvas/Modes/Shop"}, [] { return Roots({"MenuCanvas/ShopPanel"}); })},
        {"events", "Menu", menu({"MenuCanvas/Modes/Events"}, [] { return Roots({"MenuCanvas/EventsPanel"}); })},
        {"mystery box", "Menu",
         menu({"MenuCanvas/Modes/MysteryBox"}, [] { return Roots({"MenuCanvas/MysteryBoxPanel"}); })},
        {"room browser", "Menu",
         menu({}, [] {
             if (GameObject* select = ByPath("MenuCanvas/MultiplayerPanel/ServerSelect")) select->SetActive(false);
             return Opened("MenuCanvas/MultiplayerPanel/RoomBrowser");
         })},
        {"garage", scenes::kGarageScene, [] { return Roots({"GarageCanvas"}); }},
        {"race", route + " MP",
         [] {
             // Every driver is in: the waiting screen is put away.
             if (GameObject* waiting = ByPath("RaceCanvas/Waiting")) waiting->SetActive(false);
             // With no room to race in, the race ends at once: its result is a layer of its own.
             if (GameObject* result = ByPath("RaceCanvas/RaceFinished")) result->SetActive(false);
             SayHello("RaceCanvas/Chat");
             MainLoop::Step(2);
             return Roots({"GameUI", "RaceCanvas"});
         }},
        {"trip result", route, [] { return Opened("GameUI/Popups/MissionWinPopup"); }},
        {"pause panel", route,
         [] {
             // A career drive's pause tells where the trip goes, how long it takes and how far.
             game::GlobalData::GAME_MODE_TYPE = game::GameMode::Career;
             Tap("GameUI/PauseButton");
             GameObject* city = ByPath("GameUI/PausePanel/JourneyDetail/CurrentCity");
             EXPECT_TRUE(city && city->activeInHierarchy() && !city->GetComponent<Text>()->text.empty());
             return Roots({"GameUI/PausePanel"});
         }},
        {"coin hunt", scenes::kCoinEventScene, [] { return Roots({"CoinEventUI"}); }},
        {"parking cup", scenes::kParkingCupScene, [] { return Roots({"ParkingCupUI"}); }},
    };
    scenes::RegisterScenes();  // the real menu, not the drive tests' stand-in
    game::Global::zarvoUser->UID = "uid-screens";
    PlayerPrefs::SetString("bs", "bus1");
    PlayerPrefs::SetInt("pp", 1);  // a returning player: the privacy notice was accepted before
    PlayerPrefs::SetInt("VDO", 3);  // the finest picture: the settings keep the screen's own size
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(c.screen);
        Resize(1280, 720);
        SceneManager::LoadScene(c.scene);
        MainLoop::Step(120);
        const std::vector<GameObject*> roots = c.open();
        ASSERT_FALSE(roots.empty()) << c.screen;
        for (auto [w, h] : {std::pair{1280, 720}, std::pair{2400, 1080}}) {
            Resize(w, h);
            ExpectLaidOut(roots, w, h, c.screen);
        }
    }
}

// The forms' and the chats' fields, empty as a player first sees them, each with its hint.
TEST_F(ScreensTest, EveryFieldOfTheFormsAndTheChatsShowsItsHintWhileEmpty) {
    Select(0, 0);
    const std::string route = game::GlobalData::SELECTED_MOTHER_SCENE_NAME;
    struct Form {
        std::string scene;
        std::function<void()> open;
        std::vector<std::string> fields;
    };
    const std::vector<Form> forms = {
        {scenes::kLoginScene, [] { ByPath("LoginCanvas/ClearPanel")->SetActive(false); }, {"LoginCanvas/SignInPanel/EmailPass/Email", "LoginCanvas/SignInPanel/EmailPass/Password"}},
        {scenes::kLoginScene,
         [] {
             ByPath("LoginCanvas/ClearPanel")->SetActive(false);
             Tap("LoginCanvas/SignInPanel/EmailPass/CreateAccount");
         },
         {"LoginCanvas/SignUpPanel/Email", "LoginCanvas/SignUpPanel/Name", "LoginCanvas/SignUpPanel/Password"}},
        {scenes::kTutorialScene, [] { Opened("TutorialCanvas/Form"); }, {"TutorialCanvas/Form/Name"}},
        {"Menu", [] { Opened("MenuCanvas/MultiplayerPanel/Lobby"); }, {"MenuCanvas/MultiplayerPanel/Lobby/Chat/Send/Input"}},
        {route + " MP",
         [] {
             if (GameObject* waiting = ByPath("RaceCanvas/Waiting")) waiting->SetActive(false);
         },
         {"RaceCanvas/Chat/Send/Input"}},
    };
    scenes::RegisterScenes();
    game::Global::zarvoUser->UID = "uid-fields";
    PlayerPrefs::SetInt("pp", 1);
    for (const Form& f : forms) {
        SceneManager::LoadScene(f.scene);
        MainLoop::Step(120);
        f.open();
        MainLoop::Step(2);
        Render();
        for (const std::string& path : f.fields) {
            GameObject* go = ByPath(path);
            auto* field = go ? go->GetComponent<InputField>() : nullptr;
            ASSERT_TRUE(field && go->activeInHierarchy()) << path;
            ASSERT_TRUE(field->text().empty()) << path;
            EXPECT_GT(HintPixels(field), 20) << path << " shows its hint while empty";
        }
    }
}

// The menu's show bus as the window draws it, against the shape its own camera sees of it.
struct ShowBusMeasure {
    float seen = 0;      // height over width of the bus's pixels on the screen
    float modelled = 0;  // the same, of the model's vertices as the show camera looks at them
    bool inside = false;  // the bus stands clear of the picture's edges
};

ShowBusMeasure MeasureShowBus(ScreensTest& t, GameObject* shown) {
    ShowBusMeasure m;
    GameObject* rig = FindChild(shown, "ShowStage");
    auto* view = FindChildComponent<RawImage>(shown, "View");
    auto* eye = FindChildComponent<Camera>(shown, "ShowStage/ShowCamera");
    EXPECT_TRUE(rig && view && eye);
    if (!rig || !view || !eye) return m;
    // The bus alone on its camera's clear colour: the floor and the caption put away.
    if (GameObject* floor = FindChild(rig, "Floor")) floor->SetActive(false);
    if (GameObject* caption = FindChild(shown, "Caption")) caption->SetActive(false);
    // And the player's strip beside it, whose buttons reach over the stage's edge.
    if (GameObject* strip = GameObject::Find("PlayerStrip")) strip->SetActive(false);
    MainLoop::Step(2);
    t.window->Draw();
    t.window->Draw();  // the picture of the frame before is what the panel shows
    int w = 0, h = 0;
    t.pixels = t.window->ReadPixels(w, h);

    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
    for (MeshFilter* f : rig->GetComponentsInChildren<MeshFilter>()) {
        if (!f->gameObject()->activeInHierarchy() || !f->sharedMesh) continue;
        for (const Vector3& v : f->sharedMesh->vertices) {
            const Vector3 p = eye->transform()->InverseTransformPoint(f->transform()->TransformPoint(v));
            if (p.z <= 0.01f) continue;
            const float s[2] = {p.x / p.z, p.y / p.z};
            for (int k = 0; k < 2; ++k) lo[k] = std::min(lo[k], s[k]), hi[k] = std::max(hi[k], s[k]);
        }
    }
    m.modelled = (hi[1] - lo[1]) / (hi[0] - lo[0]);

    const Rect r = CanvasLayout::ScreenRect(view->rectTransform());
    const Color bg = eye->backgroundColor;
    const int bgc[3] = {static_cast<int>(bg.r * 255), static_cast<int>(bg.g * 255), static_cast<int>(bg.b * 255)};
    const int x0 = static_cast<int>(std::ceil(r.xMin())) + 3, x1 = static_cast<int>(r.xMax()) - 4;
    const int y0 = static_cast<int>(std::ceil(r.yMin())) + 3, y1 = static_cast<int>(r.yMax()) - 4;
    int bx0 = x1, bx1 = x0, by0 = y1, by1 = y0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const Pixel p = t.At(x, y);
            if (std::abs(p.r - bgc[0]) + std::abs(p.g - bgc[1]) + std::abs(p.b - bgc[2]) < 24) continue;
            bx0 = std::min(bx0, x), bx1 = std::max(bx1, x), by0 = std::min(by0, y), by1 = std::max(by1, y);
        }
    EXPECT_LT(bx0, bx1) << "the bus shows in the picture";
    m.seen = static_cast<float>(by1 - by0 + 1) / static_cast<float>(bx1 - bx0 + 1);
    m.inside = bx0 > x0 + 1 && bx1 < x1 - 1 && by0 > y0 + 1 && by1 < y1 - 1;
    return m;
}

TEST_F(ScreensTest, TheMenusShowBusKeepsItsShapeAndEachBusItsOwn) {
    scenes::RegisterScenes();
    PlayerPrefs::SetString("bs", "bus1");
    PlayerPrefs::SetInt("pp", 1);  // a returning player: the privacy notice was accepted before
    SceneManager::LoadScene("Menu");
    MainLoop::Step(10);
    auto* spawner = FindObjectOfType<game::MenuBusSpawner>();
    ASSERT_TRUE(spawner);
    spawner->SpawnBus();  // as the menu does once the player's records are in
    ASSERT_TRUE(spawner->spawnedBus);
    // A stretched picture puts the bus's height against its width out by the picture's stretch.
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{2400, 1080}}) {
        Resize(w, h);
        const ShowBusMeasure m = MeasureShowBus(*this, spawner->spawnedBus.get());
        EXPECT_NEAR(m.seen / m.modelled, 1.f, 0.06f) << "on " << w << "x" << h << ": " << m.seen << " seen, "
                                                     << m.modelled << " modelled";
        EXPECT_TRUE(m.inside) << "the whole bus is in the picture on " << w << "x" << h;
    }
    // Two catalogue buses of other measures: each drawn to its own, and not alike.
    Resize(1280, 720);
    std::vector<float> seen;
    for (const char* id : {"bus7x", "prem2P"}) {
        PlayerPrefs::SetString("bs", id);
        spawner->SpawnBus();
        ASSERT_TRUE(spawner->spawnedBus);
        ASSERT_EQ(spawner->spawnedBus->name, id);
        const ShowBusMeasure m = MeasureShowBus(*this, spawner->spawnedBus.get());
        EXPECT_NEAR(m.seen / m.modelled, 1.f, 0.06f) << id;
        EXPECT_TRUE(m.inside) << id;
        seen.push_back(m.seen);
    }
    EXPECT_GT(seen[0] / seen[1], 1.12f) << "the short trainer stands taller for its length than the long articulated bus";
}

TEST_F(ScreensTest, AnEmptyFieldShowsItsHintUntilSomethingIsTyped) {
    GameObject* canvas = scenes::ui::Canvas("Form");
    GameObject* panel = scenes::ui::Panel("Panel", canvas);
    InputField* field = scenes::ui::Field("Email", panel, InputField::ContentType::EmailAddress);
    scenes::ui::Placeholder(field, "E-mail address");
    MainLoop::Step(2);
    auto grey = [&] {
        Render();
        return HintPixels(field);
    };
    EXPECT_GT(grey(), 40) << "the hint shows in the empty field";
    field->set_text("robin@example.com");
    MainLoop::Step();
    EXPECT_EQ(grey(), 0) << "typed text is black and the hint is gone";
    field->SetTextWithoutNotify("");
    MainLoop::Step();
    EXPECT_GT(grey(), 40) << "emptied again, the hint is back";
}

TEST_F(ScreensTest, EveryMenuButtonLiesWithinTheScreenAtADesktopsAndAPhonesSize) {
    scenes::RegisterScenes();  // the real menu, not the drive tests' stand-in
    SceneManager::LoadScene("Menu");
    MainLoop::Step(10);
    GameObject* menu = GameObject::Find("MenuCanvas");
    ASSERT_TRUE(menu);
    GameObject* modes = FindChild(menu, "Modes");
    ASSERT_TRUE(modes);
    modes->SetActive(true);
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{2400, 1080}}) {
        Resize(w, h);
        int buttons = 0;
        for (Button* b : menu->GetComponentsInChildren<Button>()) {
            if (!b->gameObject()->activeInHierarchy()) continue;
            ++buttons;
            const Rect r = CanvasLayout::ScreenRect(b->GetComponent<RectTransform>());
            EXPECT_TRUE(r.xMin() >= 0 && r.yMin() >= 0 && r.xMax() <= static_cast<float>(w) && r.yMax() <= static_cast<float>(h))
                << b->gameObject()->name << " at " << r.xMin() << "," << r.yMin() << " " << r.width << "x" << r.height
                << " on " << w << "x" << h;
        }
        // No mode's button stands over another's.
        std::vector<std::pair<std::string, Rect>> placed;
        for (Transform* item : modes->transform()->children()) {
            if (!item->gameObject()->activeSelf() || !item->gameObject()->GetComponent<Button>()) continue;
            const Rect r = CanvasLayout::ScreenRect(item->gameObject()->GetComponent<RectTransform>());
            for (const auto& [other, o] : placed)
                EXPECT_FALSE(r.xMin() < o.xMax() && o.xMin() < r.xMax() && r.yMin() < o.yMax() && o.yMin() < r.yMax())
                    << item->gameObject()->name << " over " << other << " on " << w << "x" << h;
            placed.emplace_back(item->gameObject()->name, r);
        }
        EXPECT_GE(buttons, 15) << "the modes column at least";
    }
}

}  // namespace
}  // namespace citybus::test
