// The layout editor as a player uses it: opened from the menu's settings, a control dragged with
// a finger and saved, then found at that place on the next drive; the reset brings it back.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Screen.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/RectTransform.h"
#include "game/driving/ButtonLayoutFile.h"
#include "game/headless/InputScript.h"
#include "tests/scenes/SignInFixture.h"

using namespace citybus::test;

namespace {

const std::string kEditorGas = "LayoutEditor/DrivingControls/Gas";
const std::string kDriveGas = "GameUI/DrivingControls/Gas";
const std::string kControlsTab = "MenuCanvas/SettingsPanel/Tab/ControlsTab/";

engine::Rect ScreenRectAt(const std::string& path) {
    engine::GameObject* go = game::InputScript::FindActive(path);
    auto* rt = go ? go->GetComponent<engine::RectTransform>() : nullptr;
    EXPECT_NE(rt, nullptr) << path;
    return rt ? engine::CanvasLayout::ScreenRect(rt) : engine::Rect{};
}

// Where on the screen, as fractions of its size: a drive may run at another resolution than the
// menu, and the canvases scale with it.
engine::Rect PlaceOf(const std::string& path) {
    engine::Rect r = ScreenRectAt(path);
    const float w = static_cast<float>(engine::Screen::width), h = static_cast<float>(engine::Screen::height);
    return {r.x / w, r.y / h, r.width / w, r.height / h};
}

void ExpectSamePlace(const engine::Rect& a, const engine::Rect& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 0.002f) << what;
    EXPECT_NEAR(a.y, b.y, 0.002f) << what;
    EXPECT_NEAR(a.width, b.width, 0.002f) << what;
    EXPECT_NEAR(a.height, b.height, 0.002f) << what;
}

class LayoutFlowTest : public GameFlowTest {
protected:
    // From the menu to the drive's start, the route the career panel chooses first.
    void Drive() {
        ASSERT_TRUE(Play("tap MenuCanvas/Modes/Career\nuntil-tappable MenuCanvas/CareerPanel/Play\n"
                         "tap MenuCanvas/CareerPanel/Play\nuntil-scene ArdenmoorToBrynhollow 60\n"
                         "until-tappable GameUI/StartButton 60\n")) << transcript;
    }
    void OpenEditor() {
        ASSERT_TRUE(Play("tap MenuCanvas/Modes/Settings\ntap MenuCanvas/SettingsPanel/Tabs/Controls\n"
                         "tap " + kControlsTab + "CustomizeControls\nuntil-tappable LayoutEditor/EditorBar/SaveLayout\n"))
            << transcript;
    }
    void CloseEditor() {
        ASSERT_TRUE(Play("tap LayoutEditor/EditorBar/ExitLayout\ntap MenuCanvas/SettingsPanel/Close\n")) << transcript;
    }
};

TEST_F(LayoutFlowTest, ADraggedControlIsWhereTheFingerLeftItOnTheNextDriveUntilTheReset) {
    KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 10);
    Boot();
    ASSERT_TRUE(Play("until-scene Menu\nuntil-text \"" + known.name + "\"\ntap MenuCanvas/PrivacyNotice/Accept\n"))
        << transcript;
    OpenEditor();
    const engine::Rect atStart = PlaceOf(kEditorGas);
    const engine::Rect brakeAtStart = PlaceOf("LayoutEditor/DrivingControls/Brake");
    auto touch = engine::CanvasLayout::TouchPoint(game::InputScript::FindActive(kEditorGas));
    ASSERT_TRUE(touch.has_value());
    ASSERT_TRUE(Play("drag " + kEditorGas + " -300 200\ntap LayoutEditor/EditorBar/SaveLayout\n")) << transcript;
    // The pedal hangs from its lower right corner, which the finger carried.
    const engine::Rect carried = ScreenRectAt(kEditorGas);
    EXPECT_NEAR(carried.x + carried.width, touch->x - 300, 1.f);
    EXPECT_NEAR(carried.y, touch->y + 200, 1.f);
    const engine::Rect dragged = PlaceOf(kEditorGas);
    CloseEditor();

    Drive();
    ExpectSamePlace(PlaceOf(kDriveGas), dragged, "the drive takes up the saved place");
    ExpectSamePlace(PlaceOf("GameUI/DrivingControls/Brake"), brakeAtStart, "the other controls keep theirs");
    ASSERT_TRUE(Play("tap GameUI/PauseButton\ntap GameUI/PausePanel/Menu\nuntil-scene Menu\nuntil-text \"" + known.name +
                     "\"\n")) << transcript;

    OpenEditor();
    ExpectSamePlace(PlaceOf(kEditorGas), dragged, "the editor opens on the saved layout");
    ASSERT_TRUE(Play("tap LayoutEditor/EditorBar/ResetLayout\n")) << transcript;
    EXPECT_FALSE(std::filesystem::exists(game::ButtonLayoutFile::Path()));
    CloseEditor();
    Drive();
    ExpectSamePlace(PlaceOf(kDriveGas), atStart, "the reset drive has the template's place");
}

}  // namespace
