// The route scenes' small components: trigger helpers, the separate scene a volume brings in,
// post-processing, the settings panel's helpers and the frame-time read-out.
#include <gtest/gtest.h>

#include "engine/media/ParticleSystem.h"
#include "engine/media/Texture2D.h"
#include "engine/media/PostProcessVolume.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/core/GUIUtility.h"
#include "engine/ui/UI.h"
#include "engine/ui/UITree.h"
#include "game/driving/SettingsQIRO.h"
#include "game/driving/AboutNameAnim.h"
#include "game/driving/ButtonsQIRO.h"
#include "game/driving/DisplayFPS.h"
#include "game/driving/HiddenScene.h"
#include "game/driving/HighlightItem.h"
#include "game/driving/MapScanerHelperQIRO.h"
#include "game/driving/MinimapManager.h"
#include "game/driving/ParticlePlay.h"
#include "game/driving/PlayerMover.h"
#include "game/driving/PostProcessingLoader.h"
#include "game/driving/PostProcessingSelectorView.h"
#include "game/driving/SettingsSpawner.h"
#include "game/driving/TrafficOption.h"
#include "game/driving/TriggerHelper.h"
#include "game/driving/WeatherBtnsGraphics.h"
#include "packages/vehicle/Vehicle.h"
#include "tests/scenes/drive_fixture.h"

using namespace engine;
using namespace game;

namespace {

class DriveComponents : public citybus::test::DriveTest {
protected:
    GameController* Begin() {
        PlayerPrefs::SetString("bs", "bus1");
        Select(1, 1);
        SceneManager::LoadScene(GlobalData::SELECTED_MOTHER_SCENE_NAME);
        EXPECT_TRUE(MainLoop::RunUntil([] { return vehicle::VehicleManager::activePlayerVehicle() != nullptr; }, 30));
        MainLoop::RunFor(1.0);
        return GameController::instance.get();
    }
    static GameObject* Volume(const std::string& name, Vector3 at) {
        GameObject* go = GameObject::Create(name);
        go->transform()->set_position(at);
        auto* box = go->AddComponent<BoxCollider>();
        box->size = {14, 8, 14};
        box->isTrigger = true;
        return go;
    }
    // A traffic car: another layer, another tag.
    static GameObject* Car() {
        GameObject* car = GameObject::Create("Car");
        car->layer = 9;
        car->tag = "TrafficCars";
        car->AddComponent<BoxCollider>()->size = {2, 1.5f, 4};
        auto* rb = car->AddComponent<Rigidbody>();
        rb->isKinematic = true;
        car->transform()->set_position({500, 1, 500});
        return car;
    }
    // Puts `go` inside the volume at `at` for a moment and takes it away again.
    static void PassThrough(GameObject* go, Vector3 at) {
        Vector3 home = go->transform()->position();
        go->transform()->set_position(at);
        MainLoop::RunFor(0.3);
        go->transform()->set_position(home);
        MainLoop::RunFor(0.3);
    }
};

TEST_F(DriveComponents, TriggerHelpersAnswerTheBusOnly) {
    ASSERT_NE(Begin(), nullptr);
    GameObject* bus = vehicle::VehicleManager::activePlayerVehicle()->gameObject();
    GameObject* car = Car();
    Vector3 at(0, 1, 250);
    GameObject* v = Volume("Events", at);
    auto* helper = v->AddComponent<TriggerHelper>();
    int enters = 0, exits = 0;
    helper->OnEnter.AddListener([&] { ++enters; });
    helper->OnExit.AddListener([&] { ++exits; });
    auto* play = v->AddComponent<ParticlePlay>();
    play->particle = v->AddComponent<ParticleSystem>();
    play->particle->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    MainLoop::Step(1);
    PassThrough(car, at);
    EXPECT_EQ(enters + exits, 0) << "a traffic car raises nothing";
    EXPECT_FALSE(play->particle->isPlaying());
    PassThrough(bus, at);
    EXPECT_GE(enters, 1);
    EXPECT_EQ(enters, exits);
    EXPECT_TRUE(play->particle->isPlaying());
}

TEST_F(DriveComponents, AVolumeBringsASeparateSceneInAndItsExitPutsTheBusBack) {
    const Vector3 inside(0, 1, 900), back(2, 1, 300), exitAt(0, 1, 950);
    int builds = 0;
    SceneManager::RegisterScene("BusDepotInside", [&](Scene) {
        ++builds;
        GameObject* ground = GameObject::Create("Floor");
        ground->transform()->set_position({0, -0.5f, 925});
        ground->AddComponent<BoxCollider>()->size = {40, 1, 80};
        GameObject* entry = GameObject::Create("Entry");
        auto* in = entry->AddComponent<HiddenScene>();
        in->status = HiddenScene::WorkStatus::In;
        in->busIn = GameObject::Create("BusIn")->transform();
        in->busIn->set_localPosition(inside);
        GameObject* way = Volume("Exit", exitAt);
        auto* out = way->AddComponent<HiddenScene>();
        out->status = HiddenScene::WorkStatus::Out;
        out->busOut = GameObject::Create("BusOut")->transform();
        out->busOut->set_localPosition(back);
        out->sceneName = "BusDepotInside";
    });
    ASSERT_NE(Begin(), nullptr);
    auto* bus = vehicle::VehicleManager::activePlayerVehicle();
    const Vector3 door(0, 1, 200);
    GameObject* gate = Volume("DepotGate", door);
    gate->AddComponent<PlayerMover>()->sceneName = "BusDepotInside";
    MainLoop::Step(1);

    PassThrough(Car(), door);
    EXPECT_EQ(builds, 0) << "only the bus's body opens the depot";
    bus->transform()->set_position(door);
    MainLoop::RunFor(0.5);
    ASSERT_EQ(builds, 1);
    EXPECT_LT(Vector3::Distance(bus->transform()->position(), inside), 1.5f) << "put inside as the scene came";

    bus->transform()->set_position(exitAt);
    MainLoop::RunFor(0.5);
    EXPECT_LT(Vector3::Distance(bus->transform()->position(), back), 1.5f) << "and back out at the exit";
    EXPECT_FALSE(SceneManager::GetSceneByName("BusDepotInside").isLoaded()) << "the depot goes";
}

TEST_F(DriveComponents, HighlightedItemsJoinTheMinimapWhileTheyExist) {
    GameController* gc = Begin();
    ASSERT_NE(gc, nullptr);
    GameObject* pump = GameObject::Create("FuelPump");
    auto* item = pump->AddComponent<minimap::MinimapItem>();
    pump->AddComponent<HighlightItem>()->item = item;
    MainLoop::Step(1);
    auto items = gc->minimapManager->minimapRenderer->highlightedItems();
    EXPECT_EQ(items, std::vector<minimap::MinimapItem*>{item});
    Object::Destroy(pump);
    MainLoop::Step(1);
    EXPECT_TRUE(gc->minimapManager->minimapRenderer->highlightedItems().empty());
}

TEST_F(DriveComponents, ScannerHelperSetsEveryScannerAndScansThem) {
    ASSERT_NE(Begin(), nullptr);
    GameObject* go = GameObject::Create("Scanners");
    auto* helper = go->AddComponent<MapScanerHelperQIRO>();
    for (int i = 0; i < 2; ++i) {
        GameObject* s = GameObject::Create("Scanner" + std::to_string(i), go->transform());
        s->transform()->set_position({0, 0, 100.f + 200.f * static_cast<float>(i)});
        helper->scanners.push_back(s->AddComponent<minimap::MapScanner>());
    }
    helper->resolution = 5.f;
    helper->scanArea = {40, 60};
    Debug::Clear();
    helper->UpdateScanners();
    EXPECT_TRUE(Debug::ContainsExact("Scanners updated"));
    for (auto& s : helper->scanners) {
        EXPECT_EQ(s->resolution, 5.f);
        EXPECT_EQ(s->scanArea.y, 60.f);
        EXPECT_FALSE(s->scanned());
    }
    helper->Scan();
    EXPECT_TRUE(Debug::ContainsExact("Scan Complete"));
    for (auto& s : helper->scanners) {
        EXPECT_TRUE(s->scanned());
        EXPECT_EQ(s->width(), 8);
        EXPECT_EQ(s->depth(), 12);
    }
}

TEST_F(DriveComponents, ThePausePanelShowsTheProfileWarnsOfTheGraphicsLevelAndStoresPostProcessing) {
    Global::user = UserData{};
    Global::user->Username = "PauseReader";
    Global::zarvoUser->UID = "uid-pause-1";
    Global::zarvoUser->Email = "reader@example.com";
    Global::statistics->level = 4;
    GameController* gc = Begin();
    ASSERT_NE(gc, nullptr);
    GameObject* ui = GameObject::Find("GameUI");
    gc->settingsQIRO->PauseGameBtn();
    MainLoop::Step(1);
    EXPECT_EQ(FindChildComponent<Text>(ui, "PausePanel/Profile/Username")->text, "PauseReader");
    EXPECT_EQ(FindChildComponent<Text>(ui, "PausePanel/Profile/Email")->text, "reader@example.com");
    EXPECT_EQ(FindChildComponent<Text>(ui, "PausePanel/Profile/Level")->text, "04");
    FindChildComponent<Button>(ui, "PausePanel/Profile/CopyUID")->onClick.Invoke();
    EXPECT_EQ(GUIUtility::systemCopyBuffer, "uid-pause-1");

    // The warning comes a moment after the press, with the game paused.
    GameObject* warn = FindChild(ui, "PausePanel/GraphicsWarn");
    FindChildComponent<Button>(ui, "PausePanel/Graphics0")->onClick.Invoke();
    EXPECT_EQ(PlayerPrefs::GetInt("VDO", -1), 0);
    EXPECT_FALSE(warn->activeSelf());
    MainLoop::Step(30);
    EXPECT_TRUE(warn->activeSelf());

    FindChildComponent<Button>(ui, "PausePanel/PostProcessing/PostProcessingHigh")->onClick.Invoke();
    EXPECT_EQ(PlayerPrefs::GetInt("PostProcessingQuality", -1), 2);
    EXPECT_TRUE(FindChild(ui, "PausePanel/PostProcessing/PostProcessingHigh/Selected")->activeSelf());
    EXPECT_FALSE(FindChild(ui, "PausePanel/PostProcessing/PostProcessingMedium/Selected")->activeSelf());
    gc->settingsQIRO->ResumeGameBtn();
}

class SettingsHelpers : public citybus::test::EngineTest {};

TEST_F(SettingsHelpers, PostProcessingProfileFollowsTheStoredQuality) {
    struct Case {
        const char* stored;  // "" for none
        const char* profile;
        bool warned;
    };
    for (const Case& c : {Case{"", "Mid", false}, Case{"0", "Low", false}, Case{"1", "Mid", false},
                          Case{"2", "High", false}, Case{"5", "Mid", true}, Case{"-1", "Mid", true}}) {
        SCOPED_TRACE(c.stored);
        MainLoop::Reset();
        Debug::Clear();
        if (*c.stored) PlayerPrefs::SetInt("PostProcessingQuality", std::stoi(c.stored));
        else PlayerPrefs::DeleteKey("PostProcessingQuality");
        auto* loader = GameObject::Create("Post")->AddComponent<PostProcessingLoader>();
        loader->lowQualityProfile = std::make_shared<PostProcessProfile>("Low");
        loader->midQualityProfile = std::make_shared<PostProcessProfile>("Mid");
        loader->highQualityProfile = std::make_shared<PostProcessProfile>("High");
        MainLoop::Step(1);
        ASSERT_NE(loader->postProcessVolume, nullptr);
        EXPECT_TRUE(loader->postProcessVolume->isGlobal);
        ASSERT_NE(loader->postProcessVolume->profile, nullptr);
        EXPECT_EQ(loader->postProcessVolume->profile->name, c.profile);
        EXPECT_EQ(Debug::ContainsExact("Invalid quality index! Defaulting to Mid Quality."), c.warned);
        EXPECT_TRUE(Debug::Contains("Post-processing quality loaded: "));
    }
    MainLoop::Reset();
    Debug::Clear();
    PlayerPrefs::SetInt("PostProcessingQuality", 2);
    GameObject::Create("Bare")->AddComponent<PostProcessingLoader>();
    MainLoop::Step(1);
    EXPECT_TRUE(Debug::ContainsExact("PostProcessVolume or profile is missing!"));
}

TEST_F(SettingsHelpers, QualityButtonsMarkTheStoredOneAndStoreTheChoice) {
    PlayerPrefs::SetInt("PostProcessingQuality", 2);
    GameObject* row = GameObject::Create("Row");
    auto* view = row->AddComponent<PostProcessingSelectorView>();
    std::vector<Button*> buttons;
    for (int i = 0; i < 3; ++i) {
        GameObject* b = GameObject::Create("B" + std::to_string(i), row->transform());
        b->AddComponent<RectTransform>();
        buttons.push_back(b->AddComponent<Button>());
        auto* choice = b->AddComponent<PostProcessingSelectionButton>();
        choice->postProcessingSelectionIndex = i;
        choice->selectedObject = GameObject::Create("Selected", b->transform());
        view->buttons.push_back(choice);
    }
    MainLoop::Step(1);
    auto marks = [&] {
        std::vector<bool> m;
        for (auto& b : view->buttons) m.push_back(b->selectedObject->activeSelf());
        return m;
    };
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, true}));
    buttons[0]->onClick.Invoke();
    EXPECT_EQ(marks(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(PlayerPrefs::GetInt("PostProcessingQuality", -1), 0);
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("PostProcessingQuality", -1), 0) << "saved at once";
}

TEST_F(SettingsHelpers, WeatherButtonsNeedMoreThanTheLowestGraphics) {
    GameObject* panel = GameObject::Create("Weather");
    auto* gate = panel->AddComponent<WeatherBtnsGraphics>();
    auto button = [&](const char* name) {
        GameObject* b = GameObject::Create(name, panel->transform());
        b->AddComponent<RectTransform>();
        return b->AddComponent<Button>();
    };
    gate->rainyModeBtn = button("Rain");
    gate->autoModeBtn = button("Auto");
    struct Case {
        int vdo;  // -1 for none
        bool usable;
    };
    for (const Case& c : {Case{-1, true}, Case{0, false}, Case{1, true}, Case{2, true}, Case{0, false}}) {
        if (c.vdo < 0) PlayerPrefs::DeleteKey("VDO");
        else PlayerPrefs::SetInt("VDO", c.vdo);
        panel->SetActive(false);
        panel->SetActive(true);
        EXPECT_EQ(gate->rainyModeBtn->interactable, c.usable) << c.vdo;
        EXPECT_EQ(gate->autoModeBtn->interactable, c.usable) << c.vdo;
    }
    TrafficOption traffic;
    traffic.Btn_Traffic(3);
    EXPECT_EQ(GlobalData::TRAFFIC_FREQUENCY, 3);
}

TEST_F(SettingsHelpers, CreditsWaitThenScrollTheirHeightAndStopWhenHidden) {
    GameObject* about = GameObject::Create("About");
    about->AddComponent<RectTransform>();
    GameObject* content = GameObject::Create("Credits", about->transform());
    auto* rt = content->AddComponent<RectTransform>();
    rt->set_sizeDelta({300, 400});
    rt->set_anchoredPosition({0, -50});
    about->SetActive(false);
    auto* anim = about->AddComponent<AboutNameAnim>();
    anim->contentHolder = rt;
    anim->waitTime = 1.f;
    anim->animDuration = 4.f;
    about->SetActive(true);
    EXPECT_EQ(rt->anchoredPosition().y, 0.f) << "from the top each time it shows";
    MainLoop::RunFor(0.9);
    EXPECT_EQ(rt->anchoredPosition().y, 0.f);
    MainLoop::RunFor(2.1);  // 1 s wait and half the scroll
    EXPECT_NEAR(rt->anchoredPosition().y, 200.f, 8.f);
    about->SetActive(false);
    float stopped = rt->anchoredPosition().y;
    MainLoop::RunFor(3.0);
    EXPECT_EQ(rt->anchoredPosition().y, stopped) << "hiding kills the scroll";
    about->SetActive(true);
    MainLoop::RunFor(6.0);
    EXPECT_NEAR(rt->anchoredPosition().y, 400.f, 0.01f);
}

TEST_F(SettingsHelpers, OneOfManyButtonsAndTheSpawnedPanel) {
    GameObject* row = GameObject::Create("Row");
    for (int i = 0; i < 3; ++i) GameObject::Create("B" + std::to_string(i), row->transform())->AddComponent<Image>();
    GameObject::Create("Spacer", row->transform());
    auto* buttons = row->AddComponent<ButtonsQIRO>();
    auto tex = std::make_shared<Texture2D>(1, 1);
    buttons->defaultSprite = Sprite::Create(tex, Rect(0, 0, 1, 1), {0.5f, 0.5f});
    buttons->selectedSprite = Sprite::Create(tex, Rect(0, 0, 1, 1), {0.5f, 0.5f});
    Debug::Clear();
    buttons->Setup();
    EXPECT_TRUE(Debug::ContainsExact("setup done. found 3 buttons"));
    buttons->ButtonSelect(1);
    EXPECT_EQ(buttons->imagesList[0]->sprite, buttons->defaultSprite);
    EXPECT_EQ(buttons->imagesList[1]->sprite, buttons->selectedSprite);
    EXPECT_EQ(buttons->imagesList[2]->sprite, buttons->defaultSprite);

    GameObject* holder = GameObject::Create("Holder");
    auto* spawner = holder->AddComponent<SettingsSpawner>();
    spawner->spawnHolder = holder->transform();
    int made = 0;
    spawner->settingsPrefab = [&](GameObject& go) {
        ++made;
        go.name = "Settings";
    };
    spawner->Spawn();
    ASSERT_NE(spawner->instance, nullptr);
    EXPECT_EQ(spawner->instance->transform()->parent(), holder->transform());
    spawner->instance->SetActive(false);
    spawner->Spawn();
    EXPECT_EQ(made, 1) << "made once";
    EXPECT_TRUE(spawner->instance->activeSelf()) << "and shown again";
}

TEST_F(SettingsHelpers, FrameTimeReadOut) {
    struct Case {
        float seconds;
        const char* text;
    };
    for (const Case& c : {Case{1.f / 60.f, "16.7 ms (60 fps)"}, Case{0.05f, "50.0 ms (20 fps)"}, Case{0.004f, "4.0 ms (250 fps)"}})
        EXPECT_EQ(DisplayFPS::Reading(c.seconds), c.text);
    auto* fps = GameObject::Create("Fps")->AddComponent<DisplayFPS>();
    MainLoop::frameDelta = 0.02f;
    MainLoop::Step(200);
    EXPECT_NEAR(fps->deltaTime, 0.02f, 0.001f) << "smoothed towards the frame time";
    auto* label = fps->gameObject()->GetComponentInChildren<Text>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, DisplayFPS::Reading(fps->deltaTime));
    EXPECT_EQ(label->fontSize, static_cast<int>(static_cast<float>(Screen::height) * 0.04f));
}

}  // namespace
