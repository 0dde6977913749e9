// The route's living road on its own: the traffic centre and the density slider over the traffic
// package's double, the level crossing and the looping train, the proximity voice and its switch,
// and the traffic's small scene components.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Engine.h"
#include "engine/core/Random.h"
#include "engine/media/MeshRenderer.h"
#include "engine/media/SkinnedMeshRenderer.h"
#include "engine/media/Texture2D.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "game/driving/CrossingController.h"
#include "game/driving/CrossingLaneGate.h"
#include "game/driving/DeactivateTraffic.h"
#include "game/driving/GameController.h"
#include "game/driving/GameUIController.h"
#include "game/driving/HelperIdentity.h"
#include "game/driving/HelperVoice.h"
#include "game/driving/SpeedIncrease.h"
#include "game/driving/TrafficControlCenter.h"
#include "game/driving/TrafficFrequency.h"
#include "game/driving/TraficRanmonize.h"
#include "game/driving/TrainController.h"
#include "game/player/GlobalData.h"
#include "packages/traffic/LaneGraph.h"
#include "packages/traffic/TrafficCar.h"
#include "packages/traffic/TrafficSceneManager.h"
#include "packages/traffic/TrafficSpawnerDouble.h"
#include "packages/tween/Tweens.h"
#include "tests/support/EngineTest.h"

using namespace engine;
using namespace game;

namespace citybus::test {
namespace {

// A body moved by hand, with one box collider per entry of `parts` (local centres).
GameObject* Body(const std::string& name, int layer, std::vector<Vector3> parts, Vector3 at) {
    GameObject* go = GameObject::Create(name);
    go->layer = layer;
    go->transform()->set_position(at);
    auto* rb = go->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    rb->useGravity = false;
    for (size_t i = 0; i < parts.size(); ++i) {
        GameObject* part = GameObject::Create("part" + std::to_string(i), go->transform());
        part->layer = layer;
        part->transform()->set_localPosition(parts[i]);
        part->AddComponent<BoxCollider>()->size = {2, 2, 2};
    }
    return go;
}

GameObject* Volume(const std::string& name, Vector3 at, Vector3 size) {
    GameObject* go = GameObject::Create(name);
    go->transform()->set_position(at);
    auto* box = go->AddComponent<BoxCollider>();
    box->size = size;
    box->isTrigger = true;
    return go;
}

// ---------------------------------------------------------------- traffic centre

class TrafficCentreTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GlobalData::TRAFFIC_FREQUENCY = 0;
        GlobalData::GAME_MODE_TYPE = GameMode::Career;
    }
    void TearDown() override {
        GlobalData::TRAFFIC_FREQUENCY = 0;
        EngineTest::TearDown();
    }
    // As the route scene lays it out: spawner and manager off, the centre beside them. With
    // `slider` a density slider stands on the same object, added before the centre.
    void Build(bool slider = false) {
        bus = GameObject::Create("Bus");
        host = GameObject::Create("Traffic");
        spawner = host->AddComponent<traffic::TrafficSpawnerDouble>();
        spawner->set_enabled(false);
        manager = host->AddComponent<traffic::TrafficSceneManager>();
        manager->set_enabled(false);
        if (slider) {
            frequency = host->AddComponent<TrafficFrequency>();
            GameObject* s = GameObject::Create("Slider");
            s->AddComponent<RectTransform>();
            frequency->trafficFrequencySlider = s->AddComponent<Slider>();
            auto* f = frequency;
            frequency->trafficFrequencySlider->onValueChanged.AddPersistentListener(
                [f](float v) { f->UpdateTrafficFrequency(v); });
        }
        centre = host->AddComponent<TrafficControlCenter>();
        centre->trafficSpawner = spawner;
        centre->trafficSceneManager = manager;
        centre->busController = bus;
    }
    std::vector<GameObject*> Cars() const {
        std::vector<GameObject*> out;
        for (auto& r : spawner->spawnedVehicles)
            if (r) out.push_back(r.get());
        return out;
    }

    GameObject* bus = nullptr;
    GameObject* host = nullptr;
    traffic::TrafficSpawnerDouble* spawner = nullptr;
    traffic::TrafficSceneManager* manager = nullptr;
    TrafficFrequency* frequency = nullptr;
    TrafficControlCenter* centre = nullptr;
};

TEST_F(TrafficCentreTest, StartSetsTheSpawnerAroundTheBusWithTheMenusDensity) {
    struct Case {
        int menu;
        int cars;
    };
    for (Case c : {Case{0, 40}, Case{25, 25}, Case{70, 70}}) {
        SCOPED_TRACE(c.menu);
        MainLoop::Reset();
        GlobalData::TRAFFIC_FREQUENCY = c.menu;
        Build();
        MainLoop::Step(2);
        EXPECT_TRUE(spawner->enabled());
        EXPECT_TRUE(manager->enabled());
        EXPECT_EQ(manager->trafficSpawner.get(), spawner);
        EXPECT_EQ(spawner->referenceObject.get(), bus);
        EXPECT_EQ(spawner->maxActiveVehicles, c.cars);
        EXPECT_EQ(spawner->createCalls, 1);
        EXPECT_EQ(spawner->startCalls, 1);
        EXPECT_EQ(Cars().size(), static_cast<size_t>(c.cars));
    }
}

TEST_F(TrafficCentreTest, ASliderThatStartsFirstStillSetsItsDefaultOverTheMenus) {
    GlobalData::TRAFFIC_FREQUENCY = 25;
    Build(true);
    MainLoop::Step(2);
    EXPECT_EQ(spawner->maxActiveVehicles, 35);
    EXPECT_EQ(Cars().size(), 35u);
    EXPECT_FLOAT_EQ(frequency->trafficFrequencySlider->minValue(), 10.f);
    EXPECT_FLOAT_EQ(frequency->trafficFrequencySlider->maxValue(), 70.f);
    EXPECT_FLOAT_EQ(frequency->trafficFrequencySlider->value(), 35.f);
    EXPECT_EQ(frequency->tfcCenter.get(), host);
}

TEST_F(TrafficCentreTest, TheSliderRoundsHalvesToTheEvenNeighbour) {
    Build(true);
    MainLoop::Step(2);
    struct Case {
        float value;
        int cars;
    };
    for (Case c : {Case{35.5f, 36}, Case{36.5f, 36}, Case{10.4f, 10}, Case{69.6f, 70}, Case{20.5f, 20}}) {
        frequency->trafficFrequencySlider->set_value(c.value);
        EXPECT_EQ(spawner->maxActiveVehicles, c.cars) << c.value;
    }
}

TEST_F(TrafficCentreTest, ResetMakesEveryCarAnewAndSetsThemDriving) {
    GlobalData::TRAFFIC_FREQUENCY = 12;
    Build();
    MainLoop::Step(2);
    std::vector<Ref<GameObject>> before(spawner->spawnedVehicles.begin(), spawner->spawnedVehicles.end());
    before.front()->SetActive(false);  // one already off: it goes too
    centre->ResetTraffic();
    EXPECT_EQ(spawner->createCalls, 2);
    EXPECT_EQ(spawner->startCalls, 2);
    for (auto& old : before) EXPECT_FALSE(old->activeSelf());
    MainLoop::Step(1);
    for (auto& old : before) EXPECT_FALSE(old) << "the old cars are destroyed";
    EXPECT_EQ(Cars().size(), 12u);
    for (GameObject* car : Cars()) EXPECT_TRUE(car->activeSelf());

    // Without an ad service the reset by ad still happens at once.
    centre->WatchAdNTrafficReset();
    EXPECT_EQ(spawner->createCalls, 3);
    EXPECT_EQ(spawner->startCalls, 3);
}

TEST_F(TrafficCentreTest, NightLightsFollowTheWeatherOnEveryCar) {
    GlobalData::TRAFFIC_FREQUENCY = 5;
    Build();
    MainLoop::Step(2);
    centre->TurnLightOn();
    EXPECT_EQ(centre->trafficParent.get(), spawner->Container());
    ASSERT_EQ(centre->trafficList.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(centre->trafficList[i].get(), spawner->spawnedVehicles[i].get());
        EXPECT_TRUE(centre->trafficList[i]->GetComponent<traffic::TrafficCar>()->nightLight);
    }
    centre->TurnLightOff();
    for (GameObject* car : Cars()) EXPECT_FALSE(car->GetComponent<traffic::TrafficCar>()->nightLight);
}

TEST_F(TrafficCentreTest, WithoutASpawnerNothingIsSwitchedOn) {
    Build();
    centre->trafficSpawner = nullptr;
    MainLoop::Step(2);
    EXPECT_FALSE(spawner->enabled());
    EXPECT_FALSE(manager->enabled());
    centre->ResetTraffic();  // nothing to reset: no crash
    centre->TurnLightOn();
    EXPECT_TRUE(centre->trafficList.empty());
}

// ---------------------------------------------------------------- level crossing

class CrossingTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GlobalData::GAME_MODE_TYPE = GameMode::Career;
        GameObject* root = Volume("Crossing", {0, 1, 0}, {10, 6, 20});
        crossing = root->AddComponent<CrossingController>();
        crossing->targetedLayer = 1 << 8;
        crossing->endRotation = {0, 0, 0};
        for (int i = 0; i < 2; ++i) {
            GameObject* arm = GameObject::Create("Arm" + std::to_string(i), root->transform());
            arm->transform()->set_localEulerAngles({0, 0, 270});
            crossing->rotateTrans.push_back(arm->transform());
        }
        train = GameObject::Create("Train");
        train->transform()->set_position({-60, 0, 0});
        crossing->moveTrans = train->transform();
        GameObject* end = GameObject::Create("End");
        end->transform()->set_position({60, 0, 0});
        crossing->pathPos.push_back(end->transform());
        // The bus: two colliders 8 m apart along it.
        bus = Body("Bus", 8, {{0, 0, 0}, {0, 0, 8}}, {0, 1, -200});
        MainLoop::Step(1);
    }
    void TearDown() override {
        GlobalData::GAME_MODE_TYPE = GameMode::Career;
        EngineTest::TearDown();
    }
    float ArmAngle(size_t i) const {
        return Quaternion::Angle(crossing->rotateTrans[i]->localRotation(), Quaternion::Euler(crossing->endRotation));
    }
    float TrainX() const { return train->transform()->position().x; }

    CrossingController* crossing = nullptr;
    GameObject* train = nullptr;
    GameObject* bus = nullptr;
};

TEST_F(CrossingTest, TheBusClosesTheGatesAndATrainPassesOnceThenTheGatesOpen) {
    EXPECT_NEAR(crossing->startRotation.z, 270.f, 0.01f);
    EXPECT_FLOAT_EQ(crossing->startPosition.x, -60.f);
    bus->transform()->set_position({0, 1, -4});  // both colliders inside
    MainLoop::RunFor(0.8);
    EXPECT_GT(ArmAngle(0), 89.f) << "the arms wait a second before they move";
    EXPECT_FLOAT_EQ(TrainX(), -60.f);
    MainLoop::RunFor(3.4);  // 4.2 s in: down
    EXPECT_LT(ArmAngle(0), 1.f);
    EXPECT_LT(ArmAngle(1), 1.f);
    EXPECT_TRUE(crossing->isObjectMoving);
    EXPECT_TRUE(crossing->trainRunning());
    EXPECT_EQ(tween::Tweens::TweensOf(train->transform()).size(), 1u) << "two arms start one train";
    float mid = TrainX();
    EXPECT_GT(mid, -60.f);
    EXPECT_LT(mid, 60.f);
    MainLoop::RunFor(3.0);  // through
    EXPECT_NEAR(TrainX(), 60.f, 0.01f);
    EXPECT_FALSE(crossing->trainRunning());
    MainLoop::RunFor(4.2);  // and up again
    EXPECT_GT(ArmAngle(0), 89.f);
    EXPECT_GT(ArmAngle(1), 89.f);
    EXPECT_TRUE(crossing->isObjectMoving) << "no second train until the bus has left";
    bus->transform()->set_position({0, 1, -200});
    MainLoop::RunFor(0.2);
    EXPECT_FALSE(crossing->isObjectMoving);
    EXPECT_FLOAT_EQ(TrainX(), -60.f);
}

TEST_F(CrossingTest, TheBusLeavingWhileTheTrainRunsPutsItBackForGood) {
    bus->transform()->set_position({0, 1, -4});
    MainLoop::RunFor(5.5);
    ASSERT_TRUE(crossing->trainRunning());
    bus->transform()->set_position({0, 1, -200});
    MainLoop::Step(2);
    EXPECT_FLOAT_EQ(TrainX(), -60.f);
    EXPECT_FALSE(crossing->isObjectMoving);
    MainLoop::RunFor(2.0);
    EXPECT_FLOAT_EQ(TrainX(), -60.f) << "the cut run does not carry the train on";
    MainLoop::RunFor(3.0);
    EXPECT_GT(ArmAngle(0), 89.f) << "the gates go up as the run's end would have raised them";

    // The next bus gets a whole new run.
    bus->transform()->set_position({0, 1, -4});
    MainLoop::RunFor(4.2 + 1.5);
    EXPECT_TRUE(crossing->trainRunning());
    EXPECT_GT(TrainX(), -60.f);
}

TEST_F(CrossingTest, OneColliderOfTheBusLeavingDoesNotResetTheCrossing) {
    bus->transform()->set_position({0, 1, -4});
    MainLoop::RunFor(5.5);
    ASSERT_TRUE(crossing->trainRunning());
    bus->transform()->set_position({0, 1, -12});  // the front collider is still inside
    MainLoop::Step(2);
    EXPECT_TRUE(crossing->trainRunning());
    EXPECT_GT(TrainX(), -50.f);
    EXPECT_TRUE(crossing->isObjectMoving);
}

TEST_F(CrossingTest, InARaceEnteringDoesNothing) {
    GlobalData::GAME_MODE_TYPE = GameMode::Multiplayer;
    bus->transform()->set_position({0, 1, -4});
    MainLoop::RunFor(8.0);
    EXPECT_GT(ArmAngle(0), 89.f);
    EXPECT_FALSE(crossing->isObjectMoving);
    EXPECT_FLOAT_EQ(TrainX(), -60.f);
}

TEST_F(CrossingTest, OtherLayersDoNotCloseIt) {
    Body("Car", 9, {{0, 0, 0}}, {0, 1, 0});
    MainLoop::RunFor(5.0);
    EXPECT_FALSE(crossing->isObjectMoving);
    EXPECT_GT(ArmAngle(0), 89.f);
}

TEST_F(CrossingTest, TheDrawTableClosesOnOddEntries) {
    crossing->weightTable = {2, 4};
    crossing->DecideAndCloseTheGate();
    MainLoop::RunFor(4.5);
    EXPECT_GT(ArmAngle(0), 89.f);
    crossing->weightTable = {1, 3};
    crossing->DecideAndCloseTheGate();
    MainLoop::RunFor(4.5);
    EXPECT_LT(ArmAngle(0), 1.f);
    EXPECT_TRUE(crossing->trainRunning());
    MainLoop::RunFor(3.0);
    crossing->CloseCrossingGate();
    MainLoop::RunFor(4.5);
    crossing->OpenCrossingGate();
    MainLoop::RunFor(4.5);
    EXPECT_GT(ArmAngle(0), 89.f);
}

TEST_F(CrossingTest, TrafficLanesCloseWhileTheGatesAreDown) {
    auto graph = std::make_shared<traffic::LaneGraph>();
    graph->AddLane({{2, 0, -100}, {2, 0, 100}}, 50.f);
    auto* gate = crossing->gameObject()->AddComponent<CrossingLaneGate>();
    gate->crossing = crossing;
    gate->laneGraph = graph;
    gate->stretches = {graph->AddStretch(0, 88.f, 112.f)};
    MainLoop::Step(1);
    EXPECT_FALSE(graph->IsStretchClosed(0));
    bus->transform()->set_position({0, 1, -4});
    MainLoop::RunFor(1.3);
    EXPECT_TRUE(graph->IsStretchClosed(0)) << "closed as the arms start down";
    MainLoop::RunFor(6.0);
    EXPECT_TRUE(graph->IsStretchClosed(0)) << "while the arms rise";
    MainLoop::RunFor(4.0);
    EXPECT_FALSE(graph->IsStretchClosed(0)) << "open with the arms up, the bus still there";
}

// ---------------------------------------------------------------- looping train

class TrainTest : public EngineTest {};

TEST_F(TrainTest, RunsItsPathOverAndOverWhileSwitchedOn) {
    GameObject* train = GameObject::Create("Train");
    train->SetActive(false);  // as a scene builds it: the fields are set before it wakes
    GameObject* a = GameObject::Create("A");
    a->transform()->set_position({30, 0, 0});
    auto* loop = train->AddComponent<TrainController>();
    loop->pathPos.push_back(a->transform());
    train->SetActive(true);
    MainLoop::RunFor(1.5);
    EXPECT_NEAR(train->transform()->position().x, 15.f, 1.f);
    MainLoop::RunFor(2.0);  // past the end: back at the start and running again
    EXPECT_NEAR(train->transform()->position().x, 5.f, 1.f);
    train->SetActive(false);
    EXPECT_FALSE(loop->moveTween);
    float x = train->transform()->position().x;
    MainLoop::RunFor(2.0);
    EXPECT_FLOAT_EQ(train->transform()->position().x, x);
    train->SetActive(true);  // on again: a run from where it stands
    MainLoop::RunFor(0.5);
    EXPECT_GT(train->transform()->position().x, x);
    loop->KillMoveTween();
    x = train->transform()->position().x;
    MainLoop::RunFor(1.0);
    EXPECT_FLOAT_EQ(train->transform()->position().x, x);
}

// ---------------------------------------------------------------- proximity voice

class VoiceTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        bus = Body("Bus", 8, {{0, 0, 0}}, {0, 1, 0});
        sensors = GameObject::Create("Sensors", bus->transform());
        audio = sensors->AddComponent<AudioSource>();
        audio->playOnAwake = false;
        auto clip = AudioClip::Create("warn", 1.f);
        for (int i = 0; i < 3; ++i) {
            GameObject* s = GameObject::Create("Sensor" + std::to_string(i), sensors->transform());
            s->layer = 2;
            s->transform()->set_localPosition({(i - 1) * 20.f, 0, 10});
            auto* box = s->AddComponent<BoxCollider>();
            box->isTrigger = true;
            box->size = {4, 2, 4};
            voices[i] = s->AddComponent<HelperVoice>();
            voices[i]->audioClip = clip;
            voices[i]->carAudio = audio;
        }
        for (int i = 0; i < 3; ++i) {
            voices[i]->otherSensor1 = voices[(i + 1) % 3]->gameObject();
            voices[i]->otherSensor2 = voices[(i + 2) % 3]->gameObject();
        }
        car = Body("Car", 9, {{0, 0, 0}}, {0, 1, -300});
        MainLoop::Step(1);
    }
    Vector3 SensorAt(int i) const { return voices[i]->transform()->position(); }

    GameObject* bus = nullptr;
    GameObject* sensors = nullptr;
    GameObject* car = nullptr;
    AudioSource* audio = nullptr;
    HelperVoice* voices[3] = {};
};

TEST_F(VoiceTest, ACarCloseByWarnsOnceAndQuietsTheOtherSensorsForTheCoolDown) {
    car->transform()->set_position(SensorAt(0));
    MainLoop::Step(2);
    EXPECT_TRUE(voices[0]->isCoolingDown);
    EXPECT_TRUE(audio->isPlaying());
    EXPECT_FALSE(voices[1]->gameObject()->activeSelf());
    EXPECT_FALSE(voices[2]->gameObject()->activeSelf());
    MainLoop::RunFor(1.5);
    EXPECT_FALSE(audio->isPlaying()) << "the clip is played once";
    // Out and in again during the cool-down: ignored.
    car->transform()->set_position({0, 1, -300});
    MainLoop::Step(2);
    car->transform()->set_position(SensorAt(0));
    MainLoop::Step(2);
    EXPECT_FALSE(audio->isPlaying());
    car->transform()->set_position({0, 1, -300});
    MainLoop::RunFor(9.0);  // past the ten seconds
    EXPECT_FALSE(voices[0]->isCoolingDown);
    EXPECT_TRUE(voices[1]->gameObject()->activeSelf());
    EXPECT_TRUE(voices[2]->gameObject()->activeSelf());
    car->transform()->set_position(SensorAt(2));
    MainLoop::Step(2);
    EXPECT_TRUE(voices[2]->isCoolingDown);
    EXPECT_TRUE(audio->isPlaying());
    EXPECT_FALSE(voices[0]->gameObject()->activeSelf());
}

TEST_F(VoiceTest, OnlyTrafficWakesTheSensors) {
    Body("OtherBus", 8, {{0, 0, 0}}, SensorAt(1));
    Body("Thing", 0, {{0, 0, 0}}, SensorAt(2));
    MainLoop::Step(3);
    for (auto* v : voices) EXPECT_FALSE(v->isCoolingDown);
    EXPECT_FALSE(audio->isPlaying());
}

TEST_F(VoiceTest, WithoutAClipTheOtherSensorsStayOn) {
    voices[0]->audioClip = nullptr;
    car->transform()->set_position(SensorAt(0));
    MainLoop::Step(2);
    EXPECT_TRUE(voices[0]->isCoolingDown);
    EXPECT_FALSE(audio->isPlaying());
    EXPECT_TRUE(voices[1]->gameObject()->activeSelf());
}

// ---------------------------------------------------------------- voice switch

class VoiceSwitchTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GameObject* hub = GameObject::Create("GameController");
        gc = hub->AddComponent<GameController>();
        gc->set_enabled(false);  // the hub only as the UI's holder here
        ui = hub->AddComponent<GameUIController>();
        gc->gameUIController = ui;
        GameObject* b = GameObject::Create("HelperVoice");
        b->AddComponent<RectTransform>();
        ui->helperVoiceToggleBtn = b->AddComponent<Button>();
        ui->helperVoiceOnImage = GameObject::Create("On", b->transform());
    }
    HelperIdentity* Bus() {
        GameObject* bus = GameObject::Create("Bus");
        GameObject* sensor = GameObject::Create("Sensors", bus->transform());
        sensor->AddComponent<AudioSource>();
        for (int i = 0; i < 3; ++i) GameObject::Create("S" + std::to_string(i), sensor->transform());
        auto* id = bus->AddComponent<HelperIdentity>();
        id->sensor = sensor;
        id->Setup();
        return id;
    }
    GameController* gc = nullptr;
    GameUIController* ui = nullptr;
};

TEST_F(VoiceSwitchTest, ThePreferenceDecidesAndTheButtonFlipsAndStoresIt) {
    struct Case {
        bool stored;
        int value;
        bool on;
    };
    for (Case c : {Case{false, 0, false}, Case{true, 1, true}, Case{true, 0, false}, Case{true, 2, false}}) {
        SCOPED_TRACE(c.value);
        if (c.stored)
            PlayerPrefs::SetInt("helperVolume", c.value);
        else
            PlayerPrefs::DeleteKey("helperVolume");
        HelperIdentity* id = Bus();
        MainLoop::Step(1);
        EXPECT_EQ(id->isMute, !c.on);
        EXPECT_FLOAT_EQ(id->sensorAudioSource->volume, c.on ? 1.f : 0.f);
        EXPECT_EQ(ui->helperVoiceOnImage->activeSelf(), c.on);
        ui->helperVoiceToggleBtn->onClick.Invoke();
        EXPECT_EQ(id->isMute, c.on);
        EXPECT_EQ(PlayerPrefs::GetInt("helperVolume", -1), c.on ? 0 : 1);
        EXPECT_FLOAT_EQ(id->sensorAudioSource->volume, c.on ? 0.f : 1.f);
        EXPECT_EQ(ui->helperVoiceOnImage->activeSelf(), !c.on);
        Object::Destroy(id->gameObject());
        MainLoop::Step(1);
        EXPECT_EQ(ui->helperVoiceToggleBtn->onClick.GetListenerCount(), 0) << "a gone bus leaves no listener";
    }
}

TEST_F(VoiceSwitchTest, SetupTakesTheSensorsAudioAndChildren) {
    HelperIdentity* id = Bus();
    EXPECT_EQ(id->childObjects.size(), 3u);
    EXPECT_EQ(id->sensorAudioSource.get(), id->sensor->GetComponent<AudioSource>());
    id->Setup();
    EXPECT_EQ(id->childObjects.size(), 3u) << "filled anew, not added to";
}

// ---------------------------------------------------------------- small components

class TrafficPiecesTest : public EngineTest {};

TEST_F(TrafficPiecesTest, LooksAreDrawnFromTheListsIntoTheirSlots) {
    Random::InitState(7);
    std::vector<Color> colours{Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1)};
    auto t1 = std::make_shared<Texture2D>(1, 1), t2 = std::make_shared<Texture2D>(1, 1);
    auto base = [] {
        auto m = std::make_shared<Material>("Standard");
        m->set_color(Color(0.5f, 0.5f, 0.5f));
        return m;
    };
    GameObject* car = GameObject::Create("Car");
    auto* mesh = car->AddComponent<MeshRenderer>();
    mesh->set_sharedMaterials({base(), base()});
    auto* looks = car->AddComponent<TraficRanmonize>();
    looks->trafic = TraficRanmonize::TraficArt::RandomColour;
    looks->mesh = mesh;
    looks->color = colours;
    looks->matNumber = 1;
    car->SetActive(false);
    car->SetActive(true);
    auto mats = mesh->materials();
    EXPECT_EQ(mats[0]->color(), Color(0.5f, 0.5f, 0.5f));
    EXPECT_NE(std::find(colours.begin(), colours.end(), mats[1]->color()), colours.end());

    looks->matNumber = 5;  // a slot the model lacks: nothing changes, nothing breaks
    car->SetActive(false);
    car->SetActive(true);

    GameObject* other = GameObject::Create("Other");
    auto* skin = other->AddComponent<SkinnedMeshRenderer>();
    skin->set_sharedMaterials({base()});
    auto* skinLooks = other->AddComponent<TraficRanmonize>();
    skinLooks->trafic = TraficRanmonize::TraficArt::RendomSkin;
    skinLooks->skin = skin;
    skinLooks->texture = {t1, t2};
    MainLoop::Step(1);
    auto tex = skin->material()->GetTexture("_MainTex");
    EXPECT_TRUE(tex == t1 || tex == t2);
}

TEST_F(TrafficPiecesTest, ARemovalVolumeSwitchesOffTheWholeCarOnly) {
    Volume("Removal", {0, 1, 0}, {10, 4, 10})->AddComponent<DeactivateTraffic>();
    GameObject* car = Body("Car", 9, {{0, 0, 0}}, {0, 1, -100});
    car->transform()->GetChild(0)->gameObject()->tag = "TrafficCars";
    GameObject* bus = Body("Bus", 8, {{0, 0, 0}}, {0, 1, -100});
    MainLoop::Step(1);
    car->transform()->set_position({0, 1, 0});
    bus->transform()->set_position({0, 1, 0});
    MainLoop::Step(2);
    EXPECT_FALSE(car->activeSelf());
    EXPECT_TRUE(bus->activeSelf());
}

TEST_F(TrafficPiecesTest, APushVolumeMovesTheBusForwardForItsDuration) {
    Volume("Push", {0, 1, 0}, {10, 4, 10})->tag = "SpeedIncrease";
    Volume("Other", {0, 1, 300}, {10, 4, 10});
    GameObject* bus = Body("Bus", 8, {{0, 0, 0}, {0, 0, 3}}, {0, 1, 300});
    auto* push = bus->AddComponent<SpeedIncrease>();
    MainLoop::Step(2);
    EXPECT_FALSE(push->isPushing) << "an untagged volume does not push";
    bus->transform()->set_position({0, 1, 0});
    MainLoop::Step(1);
    ASSERT_TRUE(push->isPushing);
    float z0 = bus->transform()->position().z;
    MainLoop::RunFor(3.0);
    EXPECT_FALSE(push->isPushing);
    EXPECT_NEAR(bus->transform()->position().z - z0, 10.f, 0.5f);
}

}  // namespace
}  // namespace citybus::test
