// The cockpit: the dashboard's steppers and switches, the camera view with the GPS screen and the
// first-person anchor, horn and beeper, crash volumes, the bus's own gallery skin, the second
// spawner and the stopwatch.
#include <gtest/gtest.h>

#include "engine/media/AudioClip.h"
#include "engine/media/Texture2D.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/driving/BusController.h"
#include "game/driving/BusUiController.h"
#include "game/driving/GamePlayTimerHelper.h"
#include "game/driving/GameUIController.h"
#include "game/driving/PlayerSpawner.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleCamera.h"
#include "tests/scenes/drive_fixture.h"

using namespace engine;
using namespace game;

namespace {

class Cockpit : public citybus::test::DriveTest {
protected:
    GameController* Start(GameMode mode = GameMode::Career) {
        Select(0, 0);
        GlobalData::GAME_MODE_TYPE = mode;
        SceneManager::LoadScene(GlobalData::SELECTED_MOTHER_SCENE_NAME);
        MainLoop::Step(10);
        return GameController::instance.get();
    }
    static vehicle::Vehicle* Bus() { return vehicle::VehicleManager::activePlayerVehicle(); }
};

struct StepCase {
    int start, step, shown;
};

TEST_F(Cockpit, SteppersKeepTheirRangesAndTransparencyMovesTheAlpha) {
    GameObject* go = GameObject::Create("dash");
    auto* d = go->AddComponent<BusUiController>();
    d->acTempStatus = GameObject::Create("ac")->AddComponent<Text>();
    d->fanTempStatus = GameObject::Create("fan")->AddComponent<Text>();
    d->uiStatus = GameObject::Create("ui")->AddComponent<Text>();
    d->canvasGroup = go->AddComponent<CanvasGroup>();
    for (const StepCase& c : {StepCase{22, 1, 23}, StepCase{16, -1, 16}, StepCase{30, 1, 30}, StepCase{20, -10, 16}}) {
        d->ac = c.start;
        d->AcController(c.step);
        EXPECT_EQ(d->acTempStatus->text, std::to_string(c.shown)) << c.start << " by " << c.step;
    }
    for (const StepCase& c : {StepCase{3, 1, 3}, StepCase{1, -1, 1}, StepCase{2, -5, 1}, StepCase{1, 1, 2}}) {
        d->fan = c.start;
        d->FanController(c.step);
        EXPECT_EQ(d->fanTempStatus->text, std::to_string(c.shown)) << c.start << " by " << c.step;
    }
    struct Fade {
        float start, step;
        const char* shown;
        float alpha;
    };
    for (const Fade& c : {Fade{1.f, -0.3f, "0.7", 0.7f}, Fade{0.2f, -0.5f, "0.0", 0.f}, Fade{0.9f, 0.5f, "1.0", 1.f}}) {
        d->ui = c.start;
        d->UiTransparent(c.step);
        EXPECT_EQ(d->uiStatus->text, c.shown);
        EXPECT_FLOAT_EQ(d->canvasGroup->alpha, c.alpha);
    }
}

TEST_F(Cockpit, SwitchesSetUpTwiceActOnceAndSlideBackToWhereTheyStood) {
    GameController* gc = Start();
    ASSERT_NE(gc, nullptr);
    BusUiController* d = gc->busUiController;
    d->SetupSwitches();  // the tutorial sets them up again
    int acPresses = 0, fanPresses = 0;
    d->OnACSwitchPress.Add([&](bool) { ++acPresses; });
    d->OnFanSwitchPress.Add([&](bool) { ++fanPresses; });
    Vector2 off = d->acHandlePosition;
    EXPECT_EQ(off, Vector2(-20.f, 0.f));
    EXPECT_FALSE(d->buttons[0]->interactable) << "no temperature while the air conditioning is off";

    ASSERT_TRUE(d->acToggle->Click());
    EXPECT_EQ(acPresses, 1);
    EXPECT_EQ(d->acStatus->text, "ON");
    EXPECT_TRUE(d->buttons[0]->interactable && d->buttons[1]->interactable);
    auto* animator = Bus()->GetComponent<BusController>()->animator.get();
    EXPECT_TRUE(animator->GetBool("Fan")) << "the cab's fan turns";
    MainLoop::RunFor(1.0);
    EXPECT_EQ(d->acRectTransform->anchoredPosition(), Vector2(20.f, 0.f)) << "on: the handle at the mirror place";
    ASSERT_TRUE(d->acToggle->Click());
    MainLoop::RunFor(1.0);
    EXPECT_EQ(d->acRectTransform->anchoredPosition(), off);
    EXPECT_EQ(d->acStatus->text, "OFF");
    EXPECT_FALSE(d->buttons[0]->interactable);

    ASSERT_TRUE(d->fanToggle->Click());
    EXPECT_EQ(fanPresses, 1);
    EXPECT_TRUE(d->fButtons[0]->interactable);
    struct Text2 {
        Ref<Toggle> toggle;
        Ref<Text> status;
        const char* on;
        const char* anim;
    };
    for (const Text2& c : {Text2{d->SDooerToggle, d->SDoorStatus, "OPEN", "SideDoor"}, Text2{d->wpToggle, d->wpStatus, "ON", "Wiper"},
                           Text2{d->fpsToggle, d->fpsStatus, "CLASSIC", ""}}) {
        ASSERT_TRUE(c.toggle->Click());
        EXPECT_EQ(c.status->text, c.on);
        if (*c.anim) {
            EXPECT_TRUE(animator->GetBool(c.anim)) << c.anim;
        }
    }
}

TEST_F(Cockpit, TheCameraViewPutsTheGpsInTheCabAndTheStyleSwitchMovesTheSeat) {
    GameController* gc = Start();
    ASSERT_NE(gc, nullptr);
    auto* view = gc->GetComponent<UiController>();
    ASSERT_NE(view, nullptr);
    auto* system = Bus()->GetComponent<BusSystem>();
    auto* camera = vehicle::VehicleManager::activePlayerCamera();
    ASSERT_EQ(camera->cameraMode, vehicle::VehicleCamera::CameraMode::TPS);
    Button* cameraButton = GameObject::Find("CameraButton")->GetComponent<Button>();
    ASSERT_TRUE(cameraButton->Click());
    EXPECT_EQ(camera->cameraMode, vehicle::VehicleCamera::CameraMode::FPS);
    EXPECT_EQ(view->gpsSystemUI->transform()->parent(), system->gpsObject->transform()) << "the GPS screen in the cab";
    EXPECT_EQ(view->gpsSystemUI->anchorMax(), Vector2(1, 1));
    MainLoop::RunFor(0.5);
    EXPECT_EQ(gc->busUiController->TabUI->anchoredPosition(), Vector2(-257, -277));
    Vector3 seat = system->FPSObject->position();
    EXPECT_LT((camera->transform()->position() - seat).magnitude(), 0.01f) << "first person sits at the cab anchor";

    ASSERT_TRUE(gc->busUiController->fpsToggle->Click());  // classic
    MainLoop::RunFor(1.5);
    EXPECT_LT((system->FPSObject->localPosition() - system->classicFPS).magnitude(), 0.001f);
    ASSERT_TRUE(gc->busUiController->fpsToggle->Click());  // modern
    MainLoop::RunFor(1.5);
    EXPECT_LT((system->FPSObject->localPosition() - system->modernFPS).magnitude(), 0.001f);
    EXPECT_LT((camera->transform()->position() - system->FPSObject->position()).magnitude(), 0.01f)
        << "the camera follows the moved anchor";

    ASSERT_TRUE(cameraButton->Click());
    EXPECT_EQ(camera->cameraMode, vehicle::VehicleCamera::CameraMode::TPS);
    EXPECT_EQ(view->gpsSystemUI->transform()->parent(), view->mainParentUI->transform());
    MainLoop::RunFor(0.5);
    EXPECT_EQ(gc->busUiController->TabUI->anchoredPosition(), Vector2(257, -277));
}

TEST_F(Cockpit, HornAndBeeperShareOneSourceAndTheHighBeamLights) {
    GameController* gc = Start();
    ASSERT_NE(gc, nullptr);
    auto* system = Bus()->GetComponent<BusSystem>();
    system->horn = AudioClip::Create("horn", 1.f);
    system->revarse = AudioClip::Create("beeper", 1.f);
    auto* view = gc->GetComponent<UiController>();
    Bus()->onReversing.Invoke(true);  // the bus starts rolling backwards
    EXPECT_TRUE(system->audioSource->isPlaying());
    EXPECT_EQ(system->audioSource->clip, system->revarse);
    EXPECT_FLOAT_EQ(system->audioSource->volume, 0.5f);
    view->Horn(true);
    EXPECT_EQ(system->audioSource->clip, system->horn) << "the horn cuts the beeper off";
    view->Horn(false);
    EXPECT_FALSE(system->audioSource->isPlaying());
    Bus()->lowBeamHeadlightsOn = true;
    system->busLightOn = Color(1, 0, 0, 1);
    view->Beem(true);
    EXPECT_TRUE(system->Projector->activeSelf());
    EXPECT_TRUE(system->beemlight->enabled());
    EXPECT_EQ(system->lightMaterial->color(), Color(1, 0, 0, 1));
    view->Beem(false);
    EXPECT_FALSE(system->Projector->activeSelf());
}

TEST_F(Cockpit, CrashVolumesStopTheBusAndShowTheCrashPanel) {
    GameController* gc = Start();
    ASSERT_NE(gc, nullptr);
    auto* bus = Bus();
    auto* body = bus->GetComponentInChildren<BoxCollider>();
    GameObject* other = GameObject::Create("Crate");
    auto* crate = other->AddComponent<BoxCollider>();
    auto* crush = GameObject::Create("Hazard")->AddComponent<Crush>();
    crush->OnTriggerEnter(crate);
    EXPECT_FALSE(crush->targetedVehicles) << "not the bus's layer";
    EXPECT_FALSE(gc->gameUIController->busCrashUI->activeSelf());
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind);
        bus->StartEngine();
        gc->gameUIController->busCrashUI->SetActive(false);
        if (kind == 0)
            GameObject::Create("Wall")->AddComponent<Buscrush>()->OnTriggerEnter(body);
        else
            crush->OnTriggerEnter(body);
        EXPECT_FALSE(bus->engineRunning());
        EXPECT_EQ(bus->Rigid()->velocity(), Vector3());
        EXPECT_TRUE(gc->gameUIController->busCrashUI->activeInHierarchy());
    }
    EXPECT_EQ(crush->targetedVehicles.get(), bus);
}

TEST_F(Cockpit, AMissionBusWearsItsOwnGallerySkinNotTheSelectedOnes) {
    auto skin = [](int w) { return std::make_shared<Texture2D>(w, w); };
    auto selected = skin(2), mine = skin(4);
    PlayerPrefs::SetString("bs", "bus2");
    GlobalData::customSkins = {{"bus2", selected, nullptr}, {"bus3", mine, nullptr}};
    SpawnForwardCalls::missionRewardBus = [](int) { return std::string("bus3"); };
    GlobalData::missionIndex = 0;
    Start(GameMode::Mission);
    SpawnForwardCalls::missionRewardBus = [](int) { return std::string(); };
    ASSERT_NE(Bus(), nullptr);
    auto* look = Bus()->GetComponent<BusController>();
    EXPECT_EQ(look->busID, "bus3");
    EXPECT_EQ(look->backup->mainTexture(), mine);
    ASSERT_EQ(GlobalData::customSkins.size(), 1u) << "only the worn skin is used up";
    EXPECT_EQ(GlobalData::customSkins[0].cutsomSkinBusId, "bus2");
}

TEST_F(Cockpit, TheSecondSpawnerPlacesTheSavedPoseAndHidesThePanelsAtOnce) {
    GameController* gc = Start(GameMode::Multiplayer);  // a scene whose own spawner places nothing
    ASSERT_NE(gc, nullptr);
    ASSERT_EQ(Bus(), nullptr);
    GlobalData::busSpawned = false;  // the race's own spawn never came
    auto* save = GameSaveLoad::self.get();
    GameSaveLoad::SaveDataInGame d;
    d.busFuel = 12.5f;
    save->LoadedData = d;
    save->HasSavedData = true;
    save->busPos = {3, 2, 40};
    save->busRot = Quaternion::Euler(Vector3(0, 90, 0));
    PlayerPrefs::SetString("bs", "bus2");
    gc->gameUIController->sceneLoadingPanel->SetActive(true);
    auto* helper = gc->gameObject()->AddComponent<LoadHelper>();
    helper->allBuses = CatalogLoader::Buses();
    helper->SpawnPlayer();
    ASSERT_NE(helper->bus, nullptr);
    auto* v = helper->bus->GetComponent<vehicle::Vehicle>();
    EXPECT_LT((v->transform()->position() - Vector3(3, 2, 40)).magnitude(), 0.01f);
    EXPECT_FLOAT_EQ(v->fuelTank, 12.5f);
    EXPECT_FALSE(v->engineRunning());
    EXPECT_FALSE(v->canControl);
    MainLoop::Step();
    EXPECT_TRUE(GlobalData::busSpawned);
    EXPECT_FALSE(gc->gameUIController->sceneLoadingPanel->activeSelf()) << "at the end of the frame, no 2 s wait";
    helper->SpawnPlayer();
    MainLoop::Step();
    EXPECT_EQ(FindObjectsOfType<vehicle::Vehicle>().size(), 1u) << "one bus";
}

TEST_F(Cockpit, TheStopwatchShowsWholeMinutesAndSecondsAndLogsItsTime) {
    struct Case {
        float seconds;
        const char* shown;
    };
    for (const Case& c : {Case{0.f, "00:00"}, Case{59.6f, "00:59"}, Case{125.f, "02:05"}, Case{3600.f, "60:00"}})
        EXPECT_EQ(GamePlayTimerHelper::Format(c.seconds), c.shown) << c.seconds;
    auto* watch = GameObject::Create("watch")->AddComponent<GamePlayTimerHelper>();
    watch->timerText = GameObject::Create("text")->AddComponent<Text>();
    watch->set_enabled(false);
    MainLoop::RunFor(2.0);
    EXPECT_EQ(watch->timer, 0.f) << "stands until started";
    watch->StartTimer();
    MainLoop::RunFor(2.5);
    EXPECT_NEAR(watch->timer, 2.5f, 0.02f);
    EXPECT_EQ(watch->timerText->text, "00:02");
    watch->StopTimer();
    EXPECT_TRUE(Debug::ContainsExact("Time: 2"));
    MainLoop::RunFor(1.0);
    EXPECT_NEAR(watch->timer, 2.5f, 0.02f) << "stopped";
    watch->ResetTimer();
    EXPECT_EQ(watch->timerText->text, "00:00");
}

}  // namespace
