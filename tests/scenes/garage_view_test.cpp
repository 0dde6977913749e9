// The garage stage on its own: the swipe turns the camera's pivot, the charm page moves the
// camera close and the back button takes it home.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "engine/Engine.h"
#include "engine/ui/EventSystem.h"
#include "game/headless/InputScript.h"
#include "game/menu/ControllerGarage.h"
#include "game/menu/GarageViewController.h"
#include "scenes/InputCommands.h"
#include "scenes/StartupScene.h"
#include "tests/game/player_support.h"

namespace citybus::test {
namespace {

using namespace engine;

// The signed difference b - a of two headings, in (-180, 180].
float Turned(float a, float b) {
    float d = std::fmod(b - a, 360.f);
    if (d > 180.f) d -= 360.f;
    if (d <= -180.f) d += 360.f;
    return d;
}

class GarageView : public PlayerStateTest {
protected:
    void SetUp() override {
        PlayerStateTest::SetUp();
        scenes::RegisterScenes();
        scenes::RegisterInputCommands();
        Object::DontDestroyOnLoad(GameObject::Create("EventSystem")->AddComponent<EventSystem>()->gameObject());
        SceneManager::LoadScene("Garage");
        MainLoop::Step(2);
    }
    bool Play(const std::string& text) {
        std::ostringstream out;
        game::InputScript s(out);
        s.Load(text);
        bool ok = s.Run();
        transcript += out.str();
        return ok;
    }
    game::GarageViewController* View() const { return game::ControllerGarage::self->cameraRelatedStuff.get(); }
    float Yaw() const { return View()->camHolder->rotation().eulerAngles().y; }
    std::string transcript;
};

TEST_F(GarageView, ASwipeTurnsThePivotBySmoothnessDegreesPerPixel) {
    ASSERT_TRUE(game::ControllerGarage::self);
    const float before = Yaw();
    ASSERT_TRUE(Play("swipe GarageCanvas/SwipeArea 100\n")) << transcript;
    EXPECT_NEAR(Turned(before, Yaw()), View()->smoothness * 100.f, 0.5f);
    EXPECT_FLOAT_EQ(View()->swipeDir.x, 100.f - 12.f * 8) << "the last frame's movement";
    ASSERT_TRUE(Play("swipe GarageCanvas/SwipeArea -100\n")) << transcript;
    EXPECT_NEAR(Turned(before, Yaw()), 0.f, 0.5f);
}

TEST_F(GarageView, ASwipeUnderAPopupDoesNotReachTheArea) {
    game::InputScript::widgetLimitSeconds = 0.5;
    game::ControllerGarage::self->ShowConfirmationPanel("Fuzzy Dice");
    const float before = Yaw();
    EXPECT_FALSE(Play("swipe GarageCanvas/SwipeArea 100\n"));
    EXPECT_NE(transcript.find("ConfirmPopup"), std::string::npos) << transcript;
    EXPECT_FLOAT_EQ(Yaw(), before);
    game::InputScript::widgetLimitSeconds = game::InputScript::kDefaultLimitSeconds;
}

TEST_F(GarageView, TheCharmPageTakesTheCameraCloseAndHidesTheSwipeArea) {
    Transform* cam = View()->mainCam->transform();
    ASSERT_TRUE(Play("tap GarageCanvas/Dashboard/Charms\nwait 1\n")) << transcript;
    EXPECT_LT(Vector3::Distance(cam->position(), View()->cameraPosCharm->position()), 0.01f);
    EXPECT_FALSE(View()->inputArea->activeSelf());
    ASSERT_TRUE(Play("tap GarageCanvas/Top/Back\nwait 1\n")) << transcript;
    EXPECT_LT(Vector3::Distance(cam->position(), View()->cameraPosDefault->position()), 0.01f);
    EXPECT_TRUE(View()->inputArea->activeSelf());
}

}  // namespace
}  // namespace citybus::test
