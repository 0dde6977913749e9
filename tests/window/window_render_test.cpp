#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/media/Camera.h"
#include "engine/media/Light.h"
#include "engine/media/Mesh.h"
#include "engine/media/MeshFilter.h"
#include "engine/media/MeshRenderer.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/KeyBindings.h"
#include "engine/ui/UI.h"
#include "engine/window/GameWindow.h"
#include "tests/support/EngineTest.h"
#include "tests/support/UiBoxes.h"

using namespace engine;

namespace {

using Pixel = std::array<int, 3>;

class WindowTest : public citybus::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::string why;
        window = GameWindow::Open({.width = 320, .height = 240, .title = "test", .pace = false}, &why);
        // The skip returns from SetUp at once and the test body does not run, but TearDown still
        // does. It must therefore cope with a null window.
        if (!window) GTEST_SKIP() << "no window can be made here: " << why;
        // Bindings are static state shared by the whole process, so they are emptied on both sides
        // of a test to keep one test's keys out of the next.
        KeyBindings::Clear();
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    }
    void TearDown() override {
        KeyBindings::Clear();
        // The window goes before the base fixture is torn down, the reverse of the order in SetUp.
        window.reset();
        EngineTest::TearDown();
    }

    // What the player sees at (x, y), counted from the window's top-left corner.
    Pixel At(int x, int y) {
        // Scene changes made since the last call show up only after this draw. Further points of
        // the same frame can be taken with Read, which costs no new draw or readback.
        window->Draw();
        int w = 0, h = 0;
        pixels = window->ReadPixels(w, h);
        return Read(x, y);
    }
    Pixel Read(int x, int y) const {
        // Rows are stored top first with four bytes per pixel, and the fourth is left out of the
        // result. The stride is the window's current width, so after a resize the buffer must be
        // refilled through At before reading. At width 320, pixel (25, 215) starts at byte (215 *
        // 320 + 25) * 4 = 275300.
        std::size_t i = (static_cast<std::size_t>(y) * window->width() + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }

    static void ExpectNear(Pixel got, Pixel want, const char* what) {
        // Each channel may be off by up to 6 out of 255, which leaves room for rounding in
        // blending and colour conversion.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 6) << what << " channel " << c;
    }

    Camera* MakeCamera(Color background) {
        auto* go = GameObject::Create("Main Camera");
        go->transform()->set_position({0, 0, -10});
        auto* cam = go->AddComponent<Camera>();
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->backgroundColor = background;
        cam->fieldOfView = 60;
        return cam;
    }
    GameObject* MakeBox(Color color, Vector3 at, float size) {
        auto* go = GameObject::Create("Box");
        go->transform()->set_position(at);
        go->transform()->set_localScale({size, size, size});
        go->AddComponent<MeshFilter>()->sharedMesh = Mesh::Primitive(PrimitiveType::Cube);
        auto mat = std::make_shared<Material>("Unlit/Color");
        mat->set_color(color);
        go->AddComponent<MeshRenderer>()->set_sharedMaterial(mat);
        return go;
    }
    GameObject* MakeCanvas(const std::string& name, int order) { return citybus::test::MakeCanvas(name, order); }
    // A box anchored, pivoted and placed at a corner of its parent.
    template <class G>
    G* Widget(const std::string& name, GameObject* parent, Vector2 corner, Vector2 offset, Vector2 size) {
        return citybus::test::CornerBox(name, parent, corner, offset, size)->gameObject()->AddComponent<G>();
    }
    static void PushMouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    static void PushKey(Uint32 type, SDL_Keycode key) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
    void Click(int x, int y) {
        PushMouse(SDL_MOUSEMOTION, x, y);
        PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
        PushMouse(SDL_MOUSEBUTTONUP, x, y);
        window->PumpEvents();
    }

    std::unique_ptr<GameWindow> window;
    std::vector<std::uint8_t> pixels;
};

TEST_F(WindowTest, CameraBoxImageAndButtonStandWhereTheSceneSays) {
    MakeCamera({0, 0, 1, 1});
    MakeBox({1, 0, 0, 1}, {0, 0, 0}, 2.f);
    auto* canvas = MakeCanvas("Hud", 0);
    Widget<Image>("Fuel", canvas, {0, 0}, {10, 10}, {40, 30})->color = {0, 1, 0, 1};
    auto* button = Widget<Image>("Pause", canvas, {1, 1}, {-10, -10}, {50, 40});
    button->color = {1, 1, 0, 1};
    button->gameObject()->AddComponent<Button>();

    ExpectNear(At(160, 120), {255, 0, 0}, "the box in the middle");
    ExpectNear(Read(100, 60), {0, 0, 255}, "the background beside it");
    ExpectNear(Read(25, 215), {0, 255, 0}, "the image at the lower left");
    ExpectNear(Read(5, 235), {0, 0, 255}, "outside the image");
    ExpectNear(Read(285, 30), {255, 255, 0}, "the button at the upper right");

    // A disabled button takes its disabled tint over the world behind it.
    button->GetComponent<Button>()->interactable = false;
    // A second draw is needed here, since the stored frame predates the change to interactable.
    Pixel dim = At(285, 30);
    EXPECT_LT(dim[0], 230);
    EXPECT_GT(dim[2], 40);  // half transparent: the blue shows through
}

TEST_F(WindowTest, CameraOrderViewportAndCullingMask) {
    auto* back = MakeCamera({0, 0, 0, 1});
    back->depth = 0;
    auto* box = MakeBox({1, 1, 1, 1}, {0, 0, 0}, 2.f);
    box->layer = 9;
    auto* inset = MakeCamera({1, 0, 1, 1});
    inset->depth = 1;
    // In window pixels this covers x 160..320 and y 0..120 from the top. The point (160, 120) sits
    // on the first row below it, so it still shows the back camera.
    inset->rect = {0.5f, 0.5f, 0.5f, 0.5f};  // upper right quarter
    // Every layer bit is set except bit 9, the box's layer.
    inset->cullingMask = ~(1 << 9);          // does not see the box

    ExpectNear(At(160, 120), {255, 255, 255}, "the back camera sees the box");
    ExpectNear(Read(300, 20), {255, 0, 255}, "the inset camera's clear colour");
    back->cullingMask = 0;
    ExpectNear(At(160, 130), {0, 0, 0}, "a camera that sees no layer shows only its clear colour");
}

TEST_F(WindowTest, RenderTextureTargetIsReadBackForEngineCode) {
    auto* cam = MakeCamera({0, 1, 0, 1});
    cam->targetTexture = std::make_shared<RenderTexture>(64, 32);
    // This camera has no target texture and clears the window to black, so green seen in the
    // window must have come through the RawImage.
    MakeCamera({0, 0, 0, 1})->depth = 5;
    auto* canvas = MakeCanvas("Map", 0);
    auto* raw = Widget<RawImage>("Minimap", canvas, {0, 0}, {0, 0}, {64, 32});
    raw->texture = cam->targetTexture;

    ExpectNear(At(10, 230), {0, 255, 0}, "the minimap picture on the canvas");
    // The texture is read after At, because the draw inside it is what renders the camera into the
    // texture.
    const auto& px = cam->targetTexture->DevicePixels();
    ASSERT_EQ(px.size(), 64u * 32u * 4u);
    EXPECT_EQ(px[1], 255);
    EXPECT_EQ(px[0], 0);
}

TEST_F(WindowTest, TextDrawsGlyphsInsideItsRectAndNothingOutside) {
    MakeCamera({0, 0, 0, 1});
    auto* canvas = MakeCanvas("Hud", 0);
    auto* label = Widget<Text>("Speed", canvas, {0, 1}, {20, -20}, {120, 40});
    label->text = "88 km/h WWWWWWWWWWWWWWWWWWWW";  // longer than the rect: wraps and is cut
    label->fontSize = 24;
    label->color = Color::white();

    // Called to fill the pixel buffer for the scan below; the returned pixel is of no interest.
    At(0, 0);
    int inside = 0, outside = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            bool lit = Read(x, y)[0] > 40;
            // The label's rect in window pixels: offset {20, -20} from the upper left corner and
            // size {120, 40} give x 20..140 and y 20..60.
            bool in = x >= 20 && x < 140 && y >= 20 && y < 60;
            (in ? inside : outside) += lit;
        }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
}

TEST_F(WindowTest, MouseClickReachesTheButtonOnceAndNotThroughAPanelInFront) {
    MakeCamera({0, 0, 0, 1});
    auto* canvas = MakeCanvas("Menu", 0);
    auto* play = Widget<Image>("Play", canvas, {0.5f, 0.5f}, {0, 0}, {100, 50})->gameObject()->AddComponent<Button>();
    int clicks = 0;
    play->onClick.AddListener([&] { ++clicks; });

    // The button spans x 110..210 and y 95..145. The test has drawn no frame before this click, so
    // hitting the button must not depend on an earlier Draw call here.
    Click(160, 120);
    EXPECT_EQ(clicks, 1);
    Click(10, 10);  // beside it
    EXPECT_EQ(clicks, 1);

    // Pressed on the button, released elsewhere: no click.
    PushMouse(SDL_MOUSEBUTTONDOWN, 160, 120);
    PushMouse(SDL_MOUSEBUTTONUP, 300, 200);
    window->PumpEvents();
    EXPECT_EQ(clicks, 1);

    auto* popup = MakeCanvas("Popup", 10);
    // The cover fills the whole window on a canvas with a higher sorting order, so it takes the
    // click even though it is half transparent and has no handler of its own.
    auto* cover = Widget<Image>("Cover", popup, {0, 0}, {0, 0}, {320, 240});
    cover->color = {0, 0, 0, 0.5f};
    Click(160, 120);
    EXPECT_EQ(clicks, 1);
    cover->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    Click(160, 120);
    EXPECT_EQ(clicks, 2);
}

// Keeps the latest pointer callback as a flag, so that press and release can be checked
// separately, which a click counter could not do.
struct Pedal : MonoBehaviour, IPointerDownHandler, IPointerUpHandler {
    bool held = false;
    void OnPointerDown(PointerEventData&) override { held = true; }
    void OnPointerUp(PointerEventData&) override { held = false; }
};

TEST_F(WindowTest, KeyPressHoldsTheOnScreenThrottleAsAFingerWould) {
    auto* canvas = MakeCanvas("GameUI", 0);
    // The pedal spans x 240..300 and, from the top, y 130..220, so the press at (280, 200) further
    // down lands inside it.
    auto* pedal = Widget<Image>("Gas", canvas, {1, 0}, {-20, 20}, {60, 90})->gameObject()->AddComponent<Pedal>();
    // The target is a path of object names, canvas first, and must match the names given to
    // MakeCanvas and Widget above.
    KeyBindings::Bind("Up", "GameUI/Gas");

    PushKey(SDL_KEYDOWN, SDLK_UP);
    // Press and release are pumped separately; handled in a single pump, they would leave held
    // false again before it could be checked.
    window->PumpEvents();
    EXPECT_TRUE(pedal->held);
    PushKey(SDL_KEYUP, SDLK_UP);
    window->PumpEvents();
    EXPECT_FALSE(pedal->held);

    // The same finger on the screen does the same.
    PushMouse(SDL_MOUSEBUTTONDOWN, 300 - 20, 240 - 40);
    window->PumpEvents();
    EXPECT_TRUE(pedal->held);
    PushMouse(SDL_MOUSEBUTTONUP, 300 - 20, 240 - 40);
    window->PumpEvents();
    EXPECT_FALSE(pedal->held);
}

TEST_F(WindowTest, TypingGoesToTheSelectedField) {
    auto* canvas = MakeCanvas("Login", 0);
    auto* field = Widget<Image>("Email", canvas, {0.5f, 0.5f}, {0, 0}, {200, 30})->gameObject()->AddComponent<InputField>();
    // The click selects the field, which has to happen before the text event arrives.
    Click(160, 120);
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", "ab\xC3\xA9");
    SDL_PushEvent(&e);
    // Queued behind the text and handled in the same pump, so it acts on letters already entered.
    PushKey(SDL_KEYDOWN, SDLK_BACKSPACE);
    window->PumpEvents();
    EXPECT_EQ(field->text(), "ab");  // the backspace took the whole two-byte letter
}

TEST_F(WindowTest, DropdownOpensOnATapAndARowChooses) {
    MakeCamera({0, 0, 0, 1});
    auto* canvas = MakeCanvas("Settings", 0);
    auto* quality = Widget<Image>("Quality", canvas, {0, 1}, {10, -10}, {120, 30})->gameObject()->AddComponent<Dropdown>();
    quality->AddOptions(std::vector<std::string>{"Low", "Medium", "High"});
    // Starts at a value that is no option's index, so a callback that never came cannot pass for a
    // choice.
    int chosen = -1;
    quality->onValueChanged.AddListener([&](int v) { chosen = v; });

    Click(50, 25);
    // Stops the test here if the list is closed, since the row positions below mean nothing
    // without it.
    ASSERT_TRUE(quality->IsExpanded());
    ExpectNear(At(50, 115), {255, 255, 255}, "the third row of the open list");
    Click(50, 115);  // rows are 30 high below the dropdown: y 40..70, 70..100, 100..130
    EXPECT_EQ(chosen, 2);
    EXPECT_FALSE(quality->IsExpanded());

    Click(50, 25);
    Click(300, 200);  // anywhere else closes it and chooses nothing
    EXPECT_FALSE(quality->IsExpanded());
    EXPECT_EQ(quality->value(), 2);
}

TEST_F(WindowTest, DraggingMovesSlidersAndScrollViews) {
    MakeCamera({0, 0, 0, 1});
    auto* canvas = MakeCanvas("Settings", 0);
    auto* volume = GameObject::Create("Volume", canvas->transform());
    auto* rt = volume->AddComponent<RectTransform>();
    rt->set_sizeDelta({200, 20});
    rt->set_anchoredPosition({0, 60});  // spans x 60..260 at the window's centre line + 60
    volume->AddComponent<Image>()->color = {0, 0, 0, 0};  // what the finger touches
    auto* slider = volume->AddComponent<Slider>();
    PushMouse(SDL_MOUSEBUTTONDOWN, 110, 60);
    PushMouse(SDL_MOUSEMOTION, 210, 60);
    PushMouse(SDL_MOUSEBUTTONUP, 210, 60);
    window->PumpEvents();
    EXPECT_NEAR(slider->value(), 0.75f, 0.01f);
    ExpectNear(At(150, 60), {242, 191, 51}, "the filled part of the plain slider");
    // A panel opened over it in the same canvas covers it, knob and all.
    auto* cover = Widget<Image>("Cover", canvas, {0.5f, 0.5f}, {0, 60}, {240, 40});
    cover->color = {0.2f, 0.4f, 0.8f, 1};
    ExpectNear(At(150, 60), {51, 102, 204}, "the panel over the slider's bar");
    ExpectNear(At(210, 60), {51, 102, 204}, "the panel over the slider's knob");
    cover->gameObject()->SetActive(false);

    auto* list = Widget<Image>("List", canvas, {0, 0}, {0, 0}, {100, 100});
    auto* scroll = list->gameObject()->AddComponent<ScrollRect>();
    auto* content = Widget<Image>("Rows", list->gameObject(), {0, 1}, {0, 0}, {100, 300});
    scroll->content = content->rectTransform();
    scroll->horizontal = false;
    PushMouse(SDL_MOUSEBUTTONDOWN, 50, 230);
    PushMouse(SDL_MOUSEMOTION, 50, 200);
    PushMouse(SDL_MOUSEMOTION, 50, 130);  // 100 pixels up in all
    PushMouse(SDL_MOUSEBUTTONUP, 50, 130);
    window->PumpEvents();
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 0.01f);
    EXPECT_EQ(CanvasLayout::ScreenRect(content->rectTransform()), Rect(0, -100, 100, 300));
}

TEST_F(WindowTest, ResizeReflowsAnchoredWidgets) {
    MakeCamera({0, 0, 0, 1});
    auto* canvas = MakeCanvas("Hud", 0);
    auto* coins = Widget<Image>("Coins", canvas, {1, 1}, {-10, -10}, {40, 20});
    coins->color = {1, 1, 1, 1};
    ExpectNear(At(300, 20), {255, 255, 255}, "upper right before");

    Screen::SetResolution(480, 320, false);  // as the settings page does
    // Waits for the new size for at most 500 rounds of 10 ms, about five seconds, pumping so that
    // the resize events get handled.
    for (int i = 0; i < 500 && window->width() != 480; ++i) {  // the display server may be busy
        window->PumpEvents();
        SDL_Delay(10);
    }
    ASSERT_EQ(window->width(), 480);
    ASSERT_EQ(window->height(), 320);
    window->Draw();
    window->Present();  // the driver takes the new drawable size at a swap
    // Measured from the lower left: x is 480 - 10 - 40 = 430 and y is 320 - 10 - 20 = 290. From
    // the top that is rows 10..30, which the pixel check at y 20 hits.
    EXPECT_EQ(CanvasLayout::ScreenRect(coins->rectTransform()), Rect(430, 290, 40, 20));
    ExpectNear(At(460, 20), {255, 255, 255}, "upper right after");
    ExpectNear(Read(300, 20), {0, 0, 0}, "where it stood before");
}

}  // namespace

// Grey lit shapes under a light shining the way the camera looks: a face towards the camera is
// lit (0.5 x (0.2 ambient + 1) = 153), a face turned away shows the ambient alone (26), so what
// the camera sees tells the near side of a shape from the inside of its far side.
class WindowShapeTest : public WindowTest {
protected:
    static constexpr int kNear = 153, kInside = 26;
    void SetUp() override {
        WindowTest::SetUp();
        if (!window) return;
        camera = MakeCamera({0, 0, 1, 1});
        GameObject::Create("Sun")->AddComponent<Light>();
        grey = std::make_shared<Material>();
        grey->set_color({0.5f, 0.5f, 0.5f, 1});
    }
    GameObject* Shape(std::shared_ptr<const Mesh> mesh, Vector3 at, Vector3 scale) {
        auto* go = GameObject::Create("Shape");
        go->transform()->set_position(at);
        go->transform()->set_localScale(scale);
        go->AddComponent<MeshFilter>()->sharedMesh = std::move(mesh);
        go->AddComponent<MeshRenderer>()->set_sharedMaterial(grey);
        return go;
    }
    Camera* camera = nullptr;
    std::shared_ptr<Material> grey;
};

TEST_F(WindowShapeTest, ClosedShapesShowTheirNearSide) {
    struct Case {
        const char* what;
        PrimitiveType type;
        Vector3 scale;
    };
    const Case cases[] = {
        {"a box", PrimitiveType::Cube, {2, 2, 2}},
        {"a box mirrored by its scale", PrimitiveType::Cube, {-2, 2, 2}},
        {"a box mirrored on two axes", PrimitiveType::Cube, {-2, -2, 2}},
        {"a ball", PrimitiveType::Sphere, {3, 3, 3}},
        {"a cylinder", PrimitiveType::Cylinder, {3, 2, 3}},
    };
    for (const Case& c : cases) {
        auto* go = Shape(Mesh::Primitive(c.type), {0, 0, 0}, c.scale);
        Pixel p = At(160, 120);
        EXPECT_GT(p[0], 120) << c.what << ": the lit side facing the camera";
        EXPECT_EQ(p[0], p[2]) << c.what << ": grey, not the background";
        go->SetActive(false);
    }
}

TEST_F(WindowShapeTest, FromInsideAClosedShapeItsWallsShow) {
    // The camera stands at z = -10 inside a box 30 wide, then just in front of a box's face
    // with its near plane already inside it.
    Shape(Mesh::Primitive(PrimitiveType::Cube), {0, 0, 0}, {30, 30, 30});
    ExpectNear(At(160, 120), {kInside, kInside, kInside}, "the far wall seen from inside");
    ExpectNear(Read(5, 5), {kInside, kInside, kInside}, "the walls all round");
}

TEST_F(WindowShapeTest, ANearPlaneCuttingIntoAShapeShowsItsInside) {
    Shape(Mesh::Primitive(PrimitiveType::Cube), {0, 0, -8.85f}, {2, 2, 2});  // its face 0.15 before the camera
    ExpectNear(At(160, 120), {kInside, kInside, kInside}, "the inside of the box's far side");
}

TEST_F(WindowShapeTest, AShapeWhoseMiddleIsOutOfViewStillShowsItsPart) {
    // At the slab's distance the view reaches 7.6 either side; the slab spans 7 to 11.
    Shape(Mesh::Primitive(PrimitiveType::Cube), {9, 0, 0}, {4, 4, 0.2f});
    ExpectNear(At(318, 120), {kNear, kNear, kNear}, "the slab's edge at the right of the view");
    ExpectNear(Read(280, 120), {0, 0, 255}, "the background left of it");
}

TEST_F(WindowShapeTest, FacesWithNoAreaLeaveEachSlotItsOwnFaces) {
    // Slot 0 starts with a face whose corners meet at one point; slot 1 is the right half.
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{-2, -1, 0}, {0, -1, 0}, {0, 1, 0}, {-2, 1, 0}, {0, -1, 0}, {2, -1, 0}, {2, 1, 0}, {0, 1, 0}};
    mesh->normals.assign(8, Vector3{0, 0, -1});
    mesh->triangles = {0, 0, 0, 0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6};
    mesh->subMeshStarts = {0, 9};
    auto* go = Shape(mesh, {0, 0, 0}, {1, 1, 1});
    auto red = std::make_shared<Material>("Unlit/Color");
    red->set_color({1, 0, 0, 1});
    auto green = std::make_shared<Material>("Unlit/Color");
    green->set_color({0, 1, 0, 1});
    go->GetComponent<MeshRenderer>()->set_sharedMaterials({red, green});
    ExpectNear(At(130, 120), {255, 0, 0}, "the left half in the first slot's colour");
    ExpectNear(Read(190, 120), {0, 255, 0}, "the right half in the second slot's colour");
}

// A 320 x 240 view with a 60 degree field shows 120 / tan(30) = 207.8 pixels per unit of size at
// unit depth. Round shapes drawn small take fewer corners; these say what that may not change.
TEST_F(WindowShapeTest, SmallFarRoundShapesShowAtTheirPlacesWithFewerFaces) {
    const PrimitiveType types[] = {PrimitiveType::Sphere, PrimitiveType::Capsule, PrimitiveType::Cylinder};
    for (PrimitiveType type : types) {
        // 100 away and 2 wide: about 2 pixels in radius, at 160 + 207.8 x 10 / 100 = 181 across.
        auto* go = Shape(Mesh::Primitive(type), {10, 0, 90}, {2, 2, 2});
        Pixel p = At(181, 120);
        EXPECT_GT(p[0], 100) << static_cast<int>(type) << ": the lit grey at its place";
        EXPECT_EQ(p[0], p[2]) << static_cast<int>(type);
        ExpectNear(Read(187, 120), {0, 0, 255}, "the background beside it");
        ExpectNear(Read(175, 120), {0, 0, 255}, "the background on its other side");
        const long long far = window->worldFacesDrawn();
        // A copy of the shape is the game's own mesh, drawn as it is wherever it stands.
        auto* copy = Shape(std::make_shared<Mesh>(*Mesh::Primitive(type)), {10, 0, 90}, {2, 2, 2});
        go->SetActive(false);
        At(181, 120);
        const long long full = window->worldFacesDrawn();
        EXPECT_LT(far * 3, full) << static_cast<int>(type);

        // Near and large, it draws every face of its own.
        copy->SetActive(false);
        go->SetActive(true);
        go->transform()->set_position({0, 0, 0});
        go->transform()->set_localScale({6, 6, 6});
        At(160, 120);
        EXPECT_EQ(window->worldFacesDrawn(), full) << static_cast<int>(type);
        go->SetActive(false);
    }
}

TEST_F(WindowShapeTest, ANearBallKeepsItsRoundOutline) {
    // Seen along its axis the ball's outline is its equator: 100 pixels in radius, under a camera
    // in perspective (4.336 wide at 10 deep: 207.8 x r / sqrt(10^2 - r^2)) and one that is not.
    struct Case {
        const char* what;
        bool orthographic;
        float scale;
    };
    const Case cases[] = {{"in perspective", false, 2 * 4.336f}, {"orthographic", true, 2.f}};
    Camera* cam = camera;
    cam->orthographicSize = 1.2f;  // 100 pixels a unit
    for (const Case& c : cases) {
        cam->orthographic = c.orthographic;
        auto* ball = Shape(Mesh::Primitive(PrimitiveType::Sphere), {0, 0, 0}, {c.scale, c.scale, c.scale});
        ball->transform()->set_eulerAngles({90, 0, 0});
        window->Draw();
        int w = 0, h = 0;
        pixels = window->ReadPixels(w, h);
        // Every 7.5 degrees meets the middle of a side of any outline of 6, 8, 12 or 24 corners:
        // one of 12 would stand 96.6 from the centre there.
        for (int step = 0; step < 48; ++step) {
            const float a = static_cast<float>(step) * 7.5f * Mathf::Deg2Rad;
            auto at = [&](float radius) {
                return Read(static_cast<int>(std::lround(160 + radius * std::cos(a))),
                            static_cast<int>(std::lround(120 + radius * std::sin(a))));
            };
            EXPECT_LT(at(97.5f)[2], 128) << c.what << ": the ball just inside its outline at " << step * 7.5f << " degrees";
            EXPECT_GT(at(103.f)[2], 200) << c.what << ": the background just outside at " << step * 7.5f << " degrees";
        }
        ball->SetActive(false);
    }
}

TEST_F(WindowShapeTest, RenderersOfOneMeshAndMaterialEachStandAtTheirOwnPlace) {
    // One material, two meshes, the balls at different distances (so in different levels of
    // detail): each stands where its own transform puts it, with background between them.
    struct Prop {
        PrimitiveType type;
        Vector3 at;
        float size;
        int x, y;  // where it shows
    };
    const Prop props[] = {
        {PrimitiveType::Cube, {-4, 2, 0}, 1.f, 77, 78},      {PrimitiveType::Cube, {4, -2, 0}, 1.f, 243, 162},
        {PrimitiveType::Cube, {0, 3, 10}, 2.f, 160, 89},     {PrimitiveType::Sphere, {-3, -2, 0}, 1.5f, 98, 162},
        {PrimitiveType::Sphere, {3, 2, 0}, 1.5f, 222, 78},   {PrimitiveType::Sphere, {20, 0, 90}, 2.f, 202, 120},
        {PrimitiveType::Sphere, {-20, -10, 90}, 2.f, 118, 141},
    };
    for (const Prop& p : props) Shape(Mesh::Primitive(p.type), p.at, {p.size, p.size, p.size});
    window->Draw();
    int w = 0, h = 0;
    pixels = window->ReadPixels(w, h);
    for (const Prop& p : props) {
        Pixel got = Read(p.x, p.y);
        EXPECT_GT(got[0], 100) << "the prop at " << p.x << ", " << p.y;
        EXPECT_EQ(got[0], got[2]) << "the prop at " << p.x << ", " << p.y;
    }
    for (auto [x, y] : {std::pair{160, 120}, {120, 120}, {200, 160}, {40, 200}, {290, 40}})
        ExpectNear(Read(x, y), {0, 0, 255}, "between the props");
}
