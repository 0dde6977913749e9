// The driving-control layout editor: the first open writes the template's layout, a dragged
// control is saved and taken up by the driving canvas, a damaged or off-canvas file is ignored.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UITree.h"
#include "game/driving/ButtonLayoutFile.h"
#include "game/driving/ButtonPositionController.h"
#include "game/driving/CustomizeBtnContainer.h"
#include "game/driving/MoveButtonQIRO.h"
#include "packages/vehicle/VehicleManager.h"
#include "scenes/LayoutEditor.h"
#include "tests/support/EngineTest.h"

using namespace engine;
using namespace game;

namespace citybus::test {
namespace {

const Vector2 kGasAtStart{-30, 30};

class LayoutTest : public EngineTest {
protected:
    ButtonPositionController* editor = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetResolution(1280, 720, true);
        vehicle::VehicleManager::mobileController = vehicle::MobileController::TouchScreen;
        editor = GameObject::Create("Settings")->AddComponent<ButtonPositionController>();
        editor->canvasTemplate = scenes::DrivingControlsTemplate();
    }
    // The drive's controls: the same template, its container shown.
    CustomizeBtnContainer* DrivingCanvas() {
        GameObject* go = Instantiate(scenes::DrivingControlsTemplate());
        auto* c = go->GetComponentInChildren<CustomizeBtnContainer>(true);
        c->set_enabled(true);
        return c;
    }
    static size_t Movers(const std::vector<Ref<RectTransform>>& controls) {
        size_t n = 0;
        for (auto& b : controls)
            for (auto* m : b->gameObject()->GetComponents<MoveButtonQIRO>())
                if (!m->destroyPending()) ++n;
        return n;
    }
    static void Write(const std::string& text) { std::ofstream(ButtonLayoutFile::Path()) << text; }
    static std::vector<Vector2> Stored() {
        std::vector<Vector2> v;
        EXPECT_EQ(ButtonLayoutFile::Load(v), ButtonLayoutFile::Read::Ok);
        return v;
    }
    // A finger dragging the control to the screen point `to`.
    static void Drag(RectTransform* control, Vector2 to) {
        PointerEventData e;
        e.position = to;
        for (auto* m : control->gameObject()->GetComponents<MoveButtonQIRO>()) m->OnDrag(e);
    }
};

TEST_F(LayoutTest, TheFirstOpenWritesTheTemplateLayoutAndSavingEndsTheDragging) {
    editor->CustomizeBtn();
    ASSERT_EQ(editor->buttons.size(), 6u);
    EXPECT_EQ(editor->canvas->sortingOrder, 100);
    EXPECT_TRUE(Debug::Contains("No saved data found, saving data"));
    auto stored = Stored();
    ASSERT_EQ(stored.size(), 6u);
    EXPECT_EQ(stored[0], kGasAtStart);
    EXPECT_EQ(Movers(editor->buttons), 6u) << "every control draggable exactly once";
    MainLoop::Step();
    editor->SavePositionBtn();
    MainLoop::Step();
    EXPECT_EQ(Movers(editor->buttons), 0u);
    EXPECT_TRUE(Debug::Contains("Path: " + Application::persistentDataPath() + "/ButtonPosData.json"));
    std::ifstream in(ButtonLayoutFile::Path());
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.rfind("{\"posList\":[{\"x\":-30.0,\"y\":30.0},", 0), 0u) << text;
}

TEST_F(LayoutTest, ADraggedControlFollowsTheFingerAndTheNextDriveTakesItUp) {
    editor->CustomizeBtn();
    RectTransform* gas = editor->buttons[0].get();
    Drag(gas, {640, 360});  // the middle of the screen
    MainLoop::Step();
    // The gas pedal's pivot (its lower right corner) is now under the finger.
    EXPECT_NEAR(gas->anchoredPosition().x, -640.f, 1.f);
    EXPECT_NEAR(gas->anchoredPosition().y, 360.f, 1.f);
    const Vector2 dragged = gas->anchoredPosition();
    editor->SavePositionBtn();
    editor->ExitBtn();
    MainLoop::Step();
    EXPECT_EQ(Stored()[0], dragged);

    CustomizeBtnContainer* drive = DrivingCanvas();
    MainLoop::Step();
    EXPECT_NEAR(drive->buttons[0]->anchoredPosition().x, -640.f, 1.f);
    EXPECT_EQ(drive->buttons[1]->anchoredPosition(), Vector2(-160, 30));
    EXPECT_TRUE(Debug::Contains("Button position updated"));
}

TEST_F(LayoutTest, ADamagedOrOffCanvasFileIsIgnoredByTheDriveAndRewrittenByTheEditor) {
    const char* files[] = {
        "not json at all",
        "{}",
        "{\"posList\":\"gas\"}",
        "{\"posList\":[{\"x\":\"left\",\"y\":1}]}",
        R"({"posList":[{"x":-420.0,"y":130.5},{"x":380.0,"y":120.0}]})",  // fewer than the controls
        "{\"posList\":[{\"x\":-30,\"y\":30},{\"x\":-160,\"y\":30},{\"x\":-290,\"y\":30},{\"x\":30,\"y\":30},"
        "{\"x\":180,\"y\":30},{\"x\":90000,\"y\":-5000}]}",  // the wheel far off the screen
    };
    for (const char* text : files) {
        SCOPED_TRACE(text);
        Write(text);
        CustomizeBtnContainer* drive = DrivingCanvas();
        MainLoop::Step();
        EXPECT_EQ(drive->buttons[0]->anchoredPosition(), kGasAtStart);
        EXPECT_EQ(drive->buttons[5]->anchoredPosition(), Vector2(30, 200));
        Object::Destroy(drive->transform()->root()->gameObject());

        editor->CustomizeBtn();
        auto stored = Stored();
        ASSERT_EQ(stored.size(), 6u);
        EXPECT_EQ(stored[5], Vector2(30, 200));
        EXPECT_EQ(editor->buttons[5]->anchoredPosition(), Vector2(30, 200));
        EXPECT_EQ(Movers(editor->buttons), 6u);
        editor->ExitBtn();
        MainLoop::Step();
    }
}

TEST_F(LayoutTest, ASecondOpenReusesTheEditorsCanvas) {
    editor->CustomizeBtn();
    GameObject* first = editor->copy.get();
    editor->buttons[0]->set_anchoredPosition({-300, 300});
    editor->CustomizeBtn();
    MainLoop::Step();
    EXPECT_EQ(editor->copy.get(), first);
    size_t canvases = 0;
    for (auto* c : FindObjectsOfType<CustomizeBtnContainer>(true)) canvases += c->transform()->root()->gameObject()->name == "LayoutEditor";
    EXPECT_EQ(canvases, 1u);
    EXPECT_EQ(Movers(editor->buttons), 6u);
    EXPECT_EQ(editor->buttons[0]->anchoredPosition(), Vector2(-300, 300)) << "the edit in progress stays";
}

TEST_F(LayoutTest, AfterTheFileIsDeletedTheDriveKeepsTheTemplateLayout) {
    editor->ReaseSavedData();
    EXPECT_TRUE(Debug::Contains("No saved data found"));
    editor->CustomizeBtn();
    editor->buttons[0]->set_anchoredPosition({-500, 300});
    editor->SavePositionBtn();
    editor->ExitBtn();
    editor->ReaseSavedData();
    EXPECT_TRUE(Debug::Contains("File Deleted"));
    CustomizeBtnContainer* drive = DrivingCanvas();
    MainLoop::Step();
    EXPECT_EQ(drive->buttons[0]->anchoredPosition(), kGasAtStart);
}

TEST_F(LayoutTest, TheControlTypePicksTheWheelOrTheArrows) {
    struct Case {
        vehicle::MobileController type;
        bool wheel, arrows;
    };
    for (Case c : {Case{vehicle::MobileController::TouchScreen, false, true},
                   Case{vehicle::MobileController::SteeringWheel, true, false},
                   Case{vehicle::MobileController::Gyro, false, false}}) {
        vehicle::VehicleManager::mobileController = c.type;
        CustomizeBtnContainer* drive = DrivingCanvas();
        MainLoop::Step();
        EXPECT_EQ(drive->steeringWheel->activeSelf(), c.wheel) << static_cast<int>(c.type);
        EXPECT_EQ(drive->leftArrow->activeSelf(), c.arrows);
        EXPECT_EQ(drive->rightArrow->activeSelf(), c.arrows);
    }
}

}  // namespace
}  // namespace citybus::test
