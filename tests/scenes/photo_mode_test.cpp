// Photo mode on the driving screen: the free camera near the bus, the picture taken and saved to
// the gallery, and the HUD and the bus as they were afterwards.
#include <ctime>
#include <filesystem>

#include "engine/media/Camera.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Finger.h"
#include "engine/ui/UI.h"
#include "engine/ui/UITree.h"
#include "game/ads/AdManager.h"
#include "game/menu/photo/DragAndRotate.h"
#include "game/menu/photo/ScreenShotTaker.h"
#include "packages/gallery/PhotoGallery.h"
#include "packages/vehicle/Vehicle.h"
#include "tests/scenes/drive_fixture.h"

namespace citybus::test {
namespace {

using namespace engine;
using namespace game;

class PhotoModeTest : public DriveTest {
protected:
    ScreenShotTaker* Begin() {
        PlayerPrefs::SetString("bs", "bus1");
        Select(1, 1);
        SceneManager::LoadScene(GlobalData::SELECTED_MOTHER_SCENE_NAME);
        EXPECT_TRUE(MainLoop::RunUntil([] { return vehicle::VehicleManager::activePlayerVehicle() != nullptr; }, 30));
        MainLoop::RunFor(3.0);
        return FindObjectOfType<ScreenShotTaker>();
    }
    static GameObject* At(const std::string& path) { return InputScriptFind(path); }
    static GameObject* InputScriptFind(const std::string& path) {
        auto slash = path.find('/');
        GameObject* root = GameObject::Find(path.substr(0, slash));
        return root && slash != std::string::npos ? FindChild(root, path.substr(slash + 1)) : root;
    }
    static bool Tap(const std::string& path) {
        GameObject* go = At(path);
        std::string why;
        bool ok = go && Finger::Tap(go, &why);
        EXPECT_TRUE(ok) << path << ": " << why;
        MainLoop::RunFor(0.1);
        return ok;
    }
};

TEST_F(PhotoModeTest, APictureTakenNearTheBusIsSavedToTheGallery) {
    Global::hasSeasonPass = true;  // no ad in the way
    ScreenShotTaker* taker = Begin();
    ASSERT_NE(taker, nullptr);
    vehicle::Vehicle* bus = vehicle::VehicleManager::activePlayerVehicle();
    bus->StartEngine();
    bus->canControl = true;
    GameObject* minimap = At("GameUI/Minimap");
    ASSERT_NE(minimap, nullptr);
    minimap->SetActive(false);  // hidden before: it stays hidden afterwards

    ASSERT_TRUE(Tap("GameUI/PhotoButton"));
    EXPECT_TRUE(taker->photoModeOn());
    EXPECT_FALSE(At("GameUI")) << "the HUD is put away";
    EXPECT_TRUE(At("PhotoUI/PhotoPanel"));
    EXPECT_FALSE(bus->engineRunning());
    EXPECT_FALSE(bus->canControl);
    Transform* cam = taker->screenShotCameraObj.get();
    EXPECT_EQ(cam->parent(), bus->transform());
    EXPECT_LT(Vector3::Distance(cam->localPosition(), taker->setPos), 1e-4f);

    // A finger dragged over the picture turns the camera; the forward button held moves it.
    auto* drag = cam->GetComponent<DragAndRotate>();
    GameObject* area = At("PhotoUI/PhotoPanel/DragArea");
    ASSERT_TRUE(area);
    EventSystem* es = EventSystem::current();
    ASSERT_NE(es, nullptr);
    // Drags turn on from the pose photo mode opened with.
    EXPECT_NEAR(drag->x, taker->setRot.x, 0.1f);
    EXPECT_NEAR(drag->y, taker->setRot.y, 0.1f);
    float yawBefore = drag->y;
    Vector2 p(900, 400);
    GameObject* down = Finger::Down(area, p);
    ASSERT_EQ(down, area);
    for (int i = 0; i < 10; ++i) {
        p.x += 12;
        es->Drag(area, p);
        MainLoop::Step();
    }
    Finger::Up(area, p);
    MainLoop::RunFor(0.5);
    EXPECT_GT(drag->y, yawBefore);
    EXPECT_FALSE(drag->screenTouch.has_value());
    Vector3 before = cam->localPosition();
    GameObject* forward = At("PhotoUI/PhotoPanel/Options/Forward");
    GameObject* held = Finger::Down(forward);
    ASSERT_EQ(held, forward);
    MainLoop::RunFor(1.0);
    Finger::Up(held, *CanvasLayout::TouchPoint(forward));
    MainLoop::RunFor(0.2);
    EXPECT_NEAR(Vector3::Distance(before, cam->localPosition()), drag->moveSpeed * 1.0f, 0.2f);

    ASSERT_TRUE(Tap("PhotoUI/PhotoPanel/Options/TakePicture"));
    MainLoop::RunFor(0.5);
    ASSERT_FALSE(taker->byteArrayForSS.empty());
    EXPECT_TRUE(std::filesystem::exists(Application::persistentDataPath() + "/orva-main-ss.jpg"));
    ASSERT_TRUE(At("PhotoUI/PhotoPreview/Picture"));
    auto* shown = taker->ssDisplayImg.get();
    ASSERT_TRUE(shown->texture);
    EXPECT_EQ(shown->texture->width(), Screen::width);
    EXPECT_EQ(shown->rectTransform()->sizeDelta(), ScreenShotTaker::PreviewSize(Screen::width, Screen::height));

    ASSERT_TRUE(Tap("PhotoUI/PhotoPreview/Save"));
    EXPECT_EQ(FindChildComponent<Text>(At("PhotoUI/PhotoPreview"), "Save/Text")->text, "Saved");
    EXPECT_FALSE(taker->saveBtn->interactable);
    const std::string saved = taker->savedPath();
    ASSERT_FALSE(saved.empty());
    EXPECT_NE(saved.find("/ORVA-Main/ORVA_Main_SS"), std::string::npos) << saved;
    EXPECT_EQ(saved.substr(saved.size() - 4), ".jpg");
    auto decoded = gallery::PhotoGallery::LoadImageAtPath(saved, 0);
    ASSERT_TRUE(decoded) << "the saved file decodes";
    EXPECT_EQ(decoded->width(), Screen::width);
    EXPECT_EQ(decoded->height(), Screen::height);

    ASSERT_TRUE(Tap("PhotoUI/PhotoPreview/Back"));
    EXPECT_FALSE(taker->ssSavePanel->activeSelf());
    EXPECT_EQ(taker->saveBtn->GetComponentInChildren<Text>(true)->text, "Save");
    EXPECT_TRUE(taker->saveBtn->interactable);
    ASSERT_TRUE(Tap("PhotoUI/PhotoPanel/Options/Close"));
    EXPECT_FALSE(taker->photoModeOn());
    EXPECT_TRUE(At("GameUI"));
    EXPECT_FALSE(minimap->activeSelf());
    EXPECT_TRUE(bus->engineRunning());
    EXPECT_TRUE(bus->canControl);
    EXPECT_EQ(cam->parent(), nullptr);
}

TEST_F(PhotoModeTest, SavedShowsOnlyWhenTheGalleryTookThePicture) {
    Global::hasSeasonPass = true;
    ScreenShotTaker* taker = Begin();
    ASSERT_NE(taker, nullptr);
    ASSERT_TRUE(Tap("GameUI/PhotoButton"));
    ASSERT_TRUE(Tap("PhotoUI/PhotoPanel/Options/TakePicture"));
    MainLoop::RunFor(0.5);
    taker->fileName = "../outside";  // a name the gallery refuses
    ASSERT_TRUE(Tap("PhotoUI/PhotoPreview/Save"));
    EXPECT_EQ(taker->saveBtn->GetComponentInChildren<Text>(true)->text, "Save");
    EXPECT_TRUE(taker->saveBtn->interactable);
    EXPECT_TRUE(taker->savedPath().empty());
    taker->fileName = "ORVA_Main_SS";
    ASSERT_TRUE(Tap("PhotoUI/PhotoPreview/Save"));
    EXPECT_EQ(taker->saveBtn->GetComponentInChildren<Text>(true)->text, "Saved");
    EXPECT_TRUE(std::filesystem::exists(taker->savedPath()));
}

TEST_F(PhotoModeTest, WithoutTheSeasonPassPhotoModeWaitsForTheRewardedAd) {
    Global::hasSeasonPass = false;
    ScreenShotTaker* taker = Begin();
    ASSERT_NE(taker, nullptr);
    ASSERT_TRUE(Tap("GameUI/PhotoButton"));
    // No ad service to ask: nothing is granted, nothing opens.
    EXPECT_FALSE(taker->photoModeOn());
    EXPECT_TRUE(At("GameUI"));
    // The ad facade with no network behind it pays a rewarded request at once: the grant opens it.
    GameObject::Create("Ads")->AddComponent<AdManager>();
    MainLoop::Step(2);
    ASSERT_TRUE(Tap("GameUI/PhotoButton"));
    EXPECT_TRUE(taker->photoModeOn());
    EXPECT_FALSE(At("GameUI"));
}

TEST(PhotoPreviewSize, ShrinksWidePicturesByTheirWidth) {
    struct Case {
        int w, h;
        Vector2 size;
    } cases[] = {
        {2400, 1080, {1680, 756}}, {1280, 720, {1152, 648}}, {1000, 500, {1000, 500}},
        {2600, 1200, {1560, 720}}, {1101, 600, {990.9f, 540}}, {1100, 600, {1100, 600}},
    };
    for (const Case& c : cases) {
        Vector2 got = ScreenShotTaker::PreviewSize(c.w, c.h);
        EXPECT_NEAR(got.x, c.size.x, 0.01f) << c.w;
        EXPECT_NEAR(got.y, c.size.y, 0.01f) << c.w;
    }
}

TEST(PhotoFileStamp, DayMonthNameYearAndClockWithoutSeparators) {
    // 2026-08-18 14:32:07 in the machine's own time zone.
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 7;
    t.tm_mday = 18;
    t.tm_hour = 14;
    t.tm_min = 32;
    t.tm_sec = 7;
    t.tm_isdst = -1;
    EXPECT_EQ(ScreenShotTaker::StampOf(static_cast<std::int64_t>(std::mktime(&t))), "18-August-2026 143207");
}

}  // namespace
}  // namespace citybus::test
