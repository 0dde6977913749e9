// The garage stage on its own: the swipe turns the camera's pivot, the charm page moves the
// camera close and the back button takes it home.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "engine/Engine.h"
#include "engine/media/AudioSource.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UITree.h"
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

// Tiles: owned premium buses first with a divider after them, no tile for an id ending in x, and
// the saved bus's tile marked; with no saved bus the first normal bus counts as selected.
TEST_F(GarageView, TheBusPageListsWhatThePlayerMayFitOrBuy) {
    struct Case {
        bool premiumOwned;
        const char* saved;  // "" for no preference
        std::vector<std::string> tiles;
        const char* fitted;
    };
    const std::vector<std::string> normal = {"bus1", "bus2", "bus3", "bus4", "bus5", "bus6"};
    std::vector<std::string> withPremium = {"prem1P", "Divider"};
    withPremium.insert(withPremium.end(), normal.begin(), normal.end());
    for (const Case& c : {Case{false, "", normal, "bus1"}, Case{true, "prem1P", withPremium, "prem1P"},
                          Case{false, "bus4", normal, "bus4"}, Case{false, "gone", normal, ""}}) {
        SCOPED_TRACE(c.saved);
        game::Global::ownedPremiumBuses.clear();
        if (c.premiumOwned) game::Global::ownedPremiumBuses.push_back({"prem1P", "prem1P_s1", "-p"});
        if (*c.saved)
            PlayerPrefs::SetString("bs", c.saved);
        else
            PlayerPrefs::DeleteKey("bs");
        ASSERT_TRUE(Play("tap GarageCanvas/Dashboard/Buses\nwait 0.1\n")) << transcript;
        std::vector<std::string> tiles;
        std::string fitted;
        for (Transform* row : FindChild(GameObject::Find("GarageCanvas"), "Page/List")->transform()->children()) {
            tiles.push_back(row->gameObject()->name);
            GameObject* mark = FindChild(row->gameObject(), "Fitted");
            if (mark && mark->activeSelf()) fitted = row->gameObject()->name;
        }
        EXPECT_EQ(tiles, c.tiles);
        EXPECT_EQ(fitted, c.fitted);
        ASSERT_TRUE(Play("tap GarageCanvas/Top/Back\n")) << transcript;
    }
}

TEST_F(GarageView, AnItemOffSaleIsListedOnlyOnceOwnedAndAHornPreviewPlaysOnlyWhatItHas) {
    for (bool owned : {false, true}) {
        game::Global::ownedLights.clear();
        if (owned) game::Global::ownedLights.push_back({"headlight3", "-h"});
        ASSERT_TRUE(Play("tap GarageCanvas/Dashboard/Headlights\n")) << transcript;
        GameObject* row = FindChild(GameObject::Find("GarageCanvas"), "Page/List/headlight3");
        EXPECT_EQ(row != nullptr, owned);
        if (row) {
            EXPECT_FALSE(FindChild(row, "Lock")->activeSelf());
        }
        ASSERT_TRUE(Play("tap GarageCanvas/Top/Back\n")) << transcript;
    }
    ASSERT_TRUE(Play("tap GarageCanvas/Dashboard/Horns\ntap GarageCanvas/Page/List/horn2\n")) << transcript;
    auto* source = GameObject::Find("GarageCanvas")->GetComponent<AudioSource>();
    ASSERT_NE(source->clip, nullptr);
    EXPECT_EQ(source->clip->name, "horn_dual");
    EXPECT_TRUE(source->isPlaying());
    source->Stop();
    ASSERT_TRUE(Play("tap GarageCanvas/Page/List/horn2\n")) << transcript;
    EXPECT_FALSE(source->isPlaying()) << "the row being viewed is not previewed again";
    ASSERT_TRUE(Play("tap GarageCanvas/Page/List/horn0\n")) << transcript;
    EXPECT_EQ(source->clip->name, "horn_dual") << "a horn with no sound keeps the last one";
    EXPECT_FALSE(source->isPlaying());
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
