#include "scenes/RouteScenes.h"
#include "scenes/DriveLook.h"
#include "scenes/RouteWeather.h"
#include "scenes/RouteFastTravel.h"
#include "scenes/LayoutEditor.h"
#include "scenes/PhotoMode.h"
#include "scenes/RoadServiceScenes.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/Engine.h"
#include "engine/ai/NavMeshAgent.h"
#include "engine/ai/NavMeshSurface.h"
#include "engine/media/Animator.h"
#include "engine/media/AudioSource.h"
#include "engine/media/Camera.h"
#include "engine/media/Light.h"
#include "engine/media/Mesh.h"
#include "engine/media/MeshFilter.h"
#include "engine/media/Material.h"
#include "engine/media/MeshRenderer.h"
#include "engine/media/SkinnedMeshRenderer.h"
#include "engine/media/Texture2D.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/KeyBindings.h"
#include "engine/ui/UI.h"
#include "engine/ui/UITree.h"
#include "game/driving/BusBodyLook.h"
#include "game/driving/BusController.h"
#include "game/driving/BusUiController.h"
#include "game/driving/GameController.h"
#include "game/driving/GamePlayTimerHelper.h"
#include "game/driving/GameSaveLoad.h"
#include "game/driving/GameTimer.h"
#include "game/driving/GameUIController.h"
#include "game/driving/InfoView.h"
#include "game/driving/MinimapManager.h"
#include "game/driving/OtherEventTrigger.h"
#include "game/driving/PassengerFeedback.h"
#include "game/driving/PassengerHandler.h"
#include "game/driving/Passengers.h"
#include "game/driving/PlayerHint.h"
#include "game/driving/PlayerSpawner.h"
#include "game/driving/PlayerXPHandler.h"
#include "game/driving/PostProcessingLoader.h"
#include "game/driving/PostProcessingSelectorView.h"
#include "game/driving/RestrictBus.h"
#include "game/driving/RouteWorld.h"
#include "game/driving/SceneLoader.h"
#include "game/driving/ScenePartLoader.h"
#include "game/driving/SeasonalEventTravelTrigger.h"
#include "game/driving/SettingsQIRO.h"
#include "game/driving/SpeedChecker.h"
#include "game/driving/TabUI.h"
#include "game/ProjectSettings.h"
#include "game/player/GlobalData.h"
#include "game/player/catalog/CatalogLoader.h"
#include "packages/minimap/MinimapCamera.h"
#include "packages/minimap/MinimapRenderer.h"
#include "packages/minimap/MinimapRoute.h"
#include "packages/minimap/RoadGraph.h"
#include "packages/vehicle/MobileControls.h"
#include "packages/vehicle/SteeringWheel.h"
#include "packages/vehicle/TouchButton.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleCamera.h"
#include "packages/vehicle/VehicleManager.h"
#include "packages/vehicle/WheelVisuals.h"
#include "scenes/BusModel.h"
#include "scenes/RoadCrane.h"
#include "scenes/RouteLooks.h"
#include "scenes/RoadFerry.h"

#include "scenes/RaceScene.h"
#include "scenes/RouteTraffic.h"
#include "scenes/UiBuild.h"

namespace scenes {

using namespace engine;
using namespace game;

namespace {

constexpr int kBusLayer = 8;
constexpr int kMinimapLayer = 30;  // seen by the minimap camera only

GameObject* Node(const std::string& name, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    return go;
}

using ui::FlatSprite;
using ui::Widget;

Text* Label(const std::string& name, Transform* parent, const std::string& text = "", int size = 20) {
    return ui::FreeLabel(name, parent, text, size);
}

Button* MakeButton(const std::string& name, Transform* parent, const std::string& caption) {
    GameObject* go = Widget(name, parent);
    go->AddComponent<Image>();
    Label("Text", go->transform(), caption);
    return go->AddComponent<Button>();
}

Toggle* MakeToggle(const std::string& name, Transform* parent) {
    GameObject* go = Widget(name, parent);
    go->AddComponent<Image>();
    return go->AddComponent<Toggle>();
}

// What the window draws of a solid: a box the size of its collider in one flat colour.
void Looks(GameObject* go, Vector3 size, Vector3 centre, Color color) {
    go->AddComponent<MeshFilter>()->sharedMesh = Mesh::Box(size, centre);
    auto material = std::make_shared<Material>("Standard");
    material->set_color(color);
    go->AddComponent<MeshRenderer>()->set_sharedMaterials({material});
}

const Color kAsphalt{0.24f, 0.25f, 0.27f};
const Color kConcrete{0.62f, 0.62f, 0.6f};
const Color kWarning{0.85f, 0.2f, 0.15f};

BoxCollider* Box(const std::string& name, const RouteBox& b, Transform* parent, bool trigger,
                 Color color = kAsphalt) {
    GameObject* go = Node(name, parent);
    go->transform()->set_position(b.center);
    go->transform()->set_rotation(Quaternion::Euler(Vector3(0, b.yaw, 0)));
    auto* box = go->AddComponent<BoxCollider>();
    box->size = b.size;
    box->isTrigger = trigger;
    // Volumes that only sense the bus stay unseen, and out of the traffic's way.
    if (!trigger) Looks(go, b.size, {}, color);
    else go->layer = kBusVolumeLayer;
    return box;
}

Transform* Marker(const std::string& name, Vector3 at, float yaw, Transform* parent) {
    GameObject* go = Node(name, parent);
    go->transform()->set_position(at);
    go->transform()->set_rotation(Quaternion::Euler(Vector3(0, yaw, 0)));
    return go->transform();
}

// The random-route event's marks at the start terminal and the road's end, and the way back to
// the menu from a finished mission.
void BuildEventTriggers(const RouteWorld& w, GameController* gc) {
    auto mark = [](const std::string& name, const std::string& terminalId, const RouteBox& volume) {
        BoxCollider* box = Box(name, volume, nullptr, true);
        auto* trigger = box->gameObject()->AddComponent<OtherEventTrigger>();
        trigger->terminalID = terminalId;
        GameObject* fx = Node("Fx", box->transform());
        fx->SetActive(false);
        trigger->fx = fx;
    };
    mark("OtherEventStart", w.terminalId, w.terminalZone);
    const Vector3 end = w.nodes.back();
    mark("OtherEventDestination", w.routeId, RouteBox{{end.x, 3.f, end.z}, {w.roadWidth + 20.f, 8.f, 40.f}, 0.f});
    GameUIController* ui = gc->gameUIController.get();
    SettingsQIRO* settings = gc->settingsQIRO.get();
    if (!ui || !ui->seasonalEventCompletePopup || !settings) return;
    Transform* popup = ui->seasonalEventCompletePopup->transform();
    Label("Message", popup, "Mission complete!");
    MakeButton("MenuButton", popup, "MENU")->onClick.AddPersistentListener(
        settings, "UpdateStatsForWinMissionAndBackToMainMenu", [settings] { settings->UpdateStatsForWinMissionAndBackToMainMenu(); });
}

std::shared_ptr<Material> Mat(const std::string& name, const std::string& shader = "Standard") {
    auto m = std::make_shared<Material>(shader);
    m->name = name;
    return m;
}

// ---------------------------------------------------------------- bus template

void BuildBus(const Bus& data, GameObject& go) {
    go.layer = kBusLayer;
    auto* rb = go.AddComponent<Rigidbody>();
    rb->mass = 11000.f;
    GameObject* body = Node("Body", go.transform());
    body->layer = kBusLayer;
    body->tag = vehicle::Vehicle::BodyTag;
    auto* box = body->AddComponent<BoxCollider>();
    box->size = {2.5f, 3.f, 11.5f};
    box->center = {0, 1.3f, 0};
    // The shell the eye sees, apart from the collider: in the cab view it is put away.
    GameObject* shell = Node("Shell", body->transform());
    auto* renderer = shell->AddComponent<SkinnedMeshRenderer>();
    auto paint = Mat("BusPaint");
    // The skin's texture is the paint; a bus without skins wears a plain amber.
    paint->set_color(data.skins.empty() ? Color(0.95f, 0.62f, 0.12f) : Color::white());
    renderer->set_sharedMaterials({paint, Mat("BusGlass"), Mat("BusGlassRear")});
    const BusShape shape = ShapeOf(data);
    shell->AddComponent<MeshFilter>()->sharedMesh = ShellMesh(data.busID, shape);
    auto* bodyLook = go.AddComponent<BusBodyLook>();
    AddBusFittings(shell, shape, bodyLook);

    auto* v = go.AddComponent<vehicle::Vehicle>();
    v->wheels = {
        {{-1.1f, 0.f, 3.4f}, 0.5f, 0.3f, true, false, false},
        {{1.1f, 0.f, 3.4f}, 0.5f, 0.3f, true, false, false},
        {{-1.1f, 0.f, -3.4f}, 0.5f, 0.3f, false, true, true},
        {{1.1f, 0.f, -3.4f}, 0.5f, 0.3f, false, true, true},
    };
    auto* wheelLooks = go.AddComponent<vehicle::WheelVisuals>();
    wheelLooks->vehicle = v;
    for (int i = 0; i < 4; ++i) {
        GameObject* wheel = Node("Wheel" + std::to_string(i), go.transform());
        wheel->transform()->set_localPosition(v->wheels[static_cast<size_t>(i)].connection);
        wheel->AddComponent<MeshRenderer>();
        DressWheel(wheel, shape);
        wheelLooks->wheels.push_back(wheel->transform());
    }
    v->maximumSpeed = data.topSpeed;
    v->maxEngineForce = data.acceleration * 150.f;
    v->fuelTankCapacity = data.fuelCapacity;
    v->fuelTank = data.fuelCapacity;

    auto* animator = body->AddComponent<Animator>();
    bodyLook->animator = animator;
    bodyLook->vehicle = v;
    for (const char* door : {"FrontDoor", "SideDoor"}) Node(door, body->transform());
    GameObject* cab = Node("Cab", go.transform());
    cab->transform()->set_localPosition({0.6f, 2.1f, 4.6f});

    auto* look = go.AddComponent<BusController>();
    look->busID = data.busID;
    look->animator = animator;
    look->busRenderer = renderer;
    look->controller = v;
    look->multiGlass = true;
    look->skinIndex = 0;
    look->glassIndex = 1;
    look->glassIndex2 = 2;
    if (!data.skins.empty()) {
        look->skinTexture = data.skins.front().skinTexture;
        look->glassTexture = data.skins.front().glassTexture;
    }
    look->rainSkinMaterial = Mat("BusPaintRain");
    look->rainGlassMaterial = Mat("BusGlassRain");
    look->FpsMaterial = Mat("BusGlassCab");

    go.AddComponent<AudioSource>();
    auto* system = go.AddComponent<BusSystem>();
    GameObject* projector = Node("HighBeamProjector", go.transform());
    projector->transform()->set_localPosition({0, 1.f, shape.size.z / 2 + 0.05f});  // at the body's own front
    projector->SetActive(false);
    system->Projector = projector;
    GameObject* beam = Node("HighBeamCone", projector->transform());
    system->beemlight = beam->AddComponent<MeshRenderer>();
    system->lightMaterial = Mat("Headlights");
    system->controller = v;
    system->FPSObject = cab->transform();
    system->classicFPS = {0.6f, 2.1f, 4.6f};
    system->modernFPS = {0.6f, 2.3f, 4.2f};
    system->shadowObject = Node("Shadow", go.transform());
    auto garage = CatalogLoader::Garage();
    system->hornSO = garage->horn;
    system->charmSO = garage->charm;
    system->bumperSO = garage->bumper;
    system->lightSO = garage->light;
    system->fuelSO = garage->fuel;
    system->bumperData = garage->BumpersOf(data.busID);
    system->charmSpawnPos = Marker("CharmMount", {}, 0, cab->transform());
    system->charmSpawnPos->set_localPosition({0.f, 0.3f, 0.f});
    system->bumperSpawnPos = Marker("BumperMount", {}, 0, go.transform());
    system->bumperSpawnPos->set_localPosition({0.f, 0.f, 0.f});
    system->lightPos = Marker("HeadlightMount", {}, 0, go.transform());
    system->lightPos->set_localPosition({0.f, 1.f, shape.size.z / 2 + 0.05f});
    v->firstPersonAnchor = cab->transform();
    system->toDisable.push_back(shell);
    // The cab's screen sits low in the middle of the driver's view.
    GameObject* cabCanvas = Widget("CabScreen", go.transform());
    cabCanvas->AddComponent<Canvas>()->sortingOrder = 5;
    GameObject* cabScreen = Widget("Screen", cabCanvas->transform());
    auto* cabRect = cabScreen->GetComponent<RectTransform>();
    cabRect->set_anchorMin({0.5f, 0});
    cabRect->set_anchorMax({0.5f, 0});
    cabRect->set_pivot({0.5f, 0});
    cabRect->set_sizeDelta({280, 170});
    cabRect->set_anchoredPosition({0, 150});
    system->gpsObject = cabRect;
    Ref<BusSystem> beeper(system);
    v->onReversing.Add(system, [beeper](bool on) {
        if (beeper) beeper->Revarse(on);
    });

    auto* feedback = go.AddComponent<PassengerFeedback>();
    feedback->fanOnDelay = {25, 50};
    feedback->fanOffDelay = {40, 80};
    feedback->passengerPatienceLimit = 20.f;

    // The minimap's camera rides above the bus; the hub's minimap manager turns it on at spawn.
    GameObject* mapCam = Node("MinimapCamera", go.transform());
    auto* mapCamera = mapCam->AddComponent<Camera>();
    mapCamera->clearFlags = CameraClearFlags::SolidColor;
    mapCamera->backgroundColor = Color(0.08f, 0.1f, 0.12f, 1.f);
    mapCamera->depth = -10.f;
    mapCamera->set_enabled(false);
    auto* follow = mapCam->AddComponent<minimap::MinimapCamera>();
    follow->followTarget = go.transform();
    follow->viewSize = 90.f;
    follow->height = 150.f;

    auto* handler = go.AddComponent<PassengerHandler>();
    handler->playerBus = v;
    handler->busDoorPos = Marker("DoorPoint", go.transform()->position() + Vector3(1.6f, 0.f, 4.5f), 0, go.transform());
    handler->busDoorPos->set_localPosition({1.6f, 0.f, 4.5f});
    handler->insidePos = Marker("InsidePoint", {}, 0, go.transform());
    handler->insidePos->set_localPosition({0.f, 0.9f, 3.f});

    AddHelperVoice(go);
    AddBusWeatherLooks(go);
    // The weather's lamps glow when the bus's own lights are on.
    for (Transform* child : go.transform()->children()) {
        auto* lamp = child->gameObject()->GetComponent<Renderer>();
        if (!lamp) continue;
        if (child->gameObject()->name.rfind("HeadLamp", 0) == 0) bodyLook->headLamps.push_back(lamp);
        if (child->gameObject()->name.rfind("TailLamp", 0) == 0) bodyLook->rearLamps.push_back(lamp);
    }
}

// ---------------------------------------------------------------- UI

struct DriveUI {
    GameUIController* ui = nullptr;
    BusUiController* dashboard = nullptr;
    SpeedChecker* speed = nullptr;
    TabUI* tab = nullptr;
    InfoView* info = nullptr;
    SettingsQIRO* settings = nullptr;
    vehicle::MobileControls* controls = nullptr;
    CanvasGroup* controlsGroup = nullptr;
    RawImage* minimap = nullptr;
};

// Where the driving screen's controls stand on a 1280 x 720 screen, scaled to any other, and the
// keys that press them on a keyboard.
void LayOutDriveUI(GameObject* canvas) {
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1280, 720};
    scaler->matchWidthOrHeight = 0.5f;
    struct Spot {
        const char* path;
        Vector2 corner, offset, size;
    };
    const Spot spots[] = {
        {"SceneLoadingPanel", {0.5f, 0.5f}, {0, 0}, {1280, 720}},
        {"SceneLoadingPanel/LoadingBar", {0.5f, 0.5f}, {0, -60}, {600, 24}},
        {"SceneLoadingPanel/LoadingText", {0.5f, 0.5f}, {0, 0}, {600, 40}},
        // Under the top row of buttons, one line under another.
        {"SubSceneLoadingInfo", {0.5f, 1}, {0, -192}, {420, 36}},
        {"MessageBar", {0.5f, 1}, {0, -96}, {640, 44}},
        {"HintBox", {0.5f, 1}, {0, -146}, {600, 40}},
        {"MessageBar/InfoText", {0.5f, 0.5f}, {0, 0}, {620, 40}},
        {"StartButton", {0.5f, 0}, {0, 150}, {180, 70}},
        {"PauseButton", {0, 1}, {20, -20}, {64, 64}},
        {"ChatButton", {0, 1}, {100, -20}, {100, 64}},
        {"MuteButton", {0, 1}, {220, -20}, {100, 64}},
        {"HelperVoice", {0, 1}, {340, -20}, {100, 64}},
        {"Stopwatch", {1, 1}, {-280, -20}, {140, 32}},  // in the top row, left of the gauges
        {"TabPanel", {1, 1}, {-20, -20}, {260, 120}},
        {"Minimap", {1, 1}, {-20, -150}, {200, 200}},
        {"TabPanel/Speed", {0, 1}, {10, -10}, {240, 44}},
        {"TabPanel/Fuel", {0, 1}, {10, -58}, {120, 28}},
        {"TabPanel/Remaining", {0, 1}, {130, -58}, {120, 28}},
        {"Dashboard", {0.5f, 0}, {0, 20}, {640, 110}},
        {"GpsHolder", {1, 0.5f}, {-20, 40}, {260, 170}},
        {"CameraButton", {1, 1}, {-20, -358}, {90, 56}},  // the row under the minimap, over the pedals
        {"HighBeam", {1, 1}, {-120, -358}, {90, 56}},
        {"Horn", {1, 1}, {-220, -358}, {90, 56}},
        {"DrivingControls", {0.5f, 0.5f}, {0, 0}, {1280, 720}},
        {"DrivingControls/Gas", {1, 0}, {-30, 30}, {110, 180}},
        {"DrivingControls/Brake", {1, 0}, {-160, 30}, {110, 120}},
        {"DrivingControls/Handbrake", {1, 0}, {-170, 160}, {90, 90}},  // over the brake, clear of the dashboard
        {"DrivingControls/Left", {0, 0}, {30, 30}, {130, 130}},
        {"DrivingControls/Right", {0, 0}, {180, 30}, {130, 130}},
        {"DrivingControls/SteeringWheel", {0, 0}, {30, 200}, {200, 200}},
        {"PausePanel", {0.5f, 0.5f}, {0, 0}, {720, 520}},
        {"Popups", {0.5f, 0.5f}, {0, 0}, {1280, 720}},
        {"Popups/MissionWinPopup", {0.5f, 0.5f}, {0, 0}, {640, 420}},
    };
    for (const Spot& s : spots) {
        GameObject* go = FindChild(canvas, s.path);
        auto* rt = go ? go->GetComponent<RectTransform>() : nullptr;
        if (!rt) continue;
        rt->set_anchorMin(s.corner);
        rt->set_anchorMax(s.corner);
        rt->set_pivot(s.corner);
        rt->set_sizeDelta(s.size);
        rt->set_anchoredPosition(s.offset);
    }
    // The loading screen covers a screen of any shape, not only one of 1280 x 720.
    if (auto* loading = FindChild(canvas, "SceneLoadingPanel")) loading->GetComponent<RectTransform>()->FillParent();
    // The pause panel's rows one under another, so each of its buttons can be reached.
    if (GameObject* pause = FindChild(canvas, "PausePanel")) {
        auto* column = pause->AddComponent<VerticalLayoutGroup>();
        column->padding = 8;
        column->spacing = 2;
        column->controlChildSize = true;
        for (Transform* item : pause->transform()->children())
            if (auto* rt = item->gameObject()->GetComponent<RectTransform>()) rt->set_sizeDelta({rt->sizeDelta().x, 22});
        for (const char* label : {"Resume/Text", "Save/Text", "Menu/Text", "QuitTrip/Text"})
            if (auto* t = FindChildComponent<Text>(pause, label)) {
                t->GetComponent<RectTransform>()->FillParent();
                t->alignment = TextAnchor::MiddleCenter;
            }
    }
    // The message in the middle of its bar, which is as wide as the message and centred too.
    if (auto* t = FindChildComponent<Text>(canvas, "MessageBar/InfoText")) t->alignment = TextAnchor::MiddleCenter;
    if (auto* t = FindChildComponent<Text>(canvas, "HintBox/HintText")) {
        t->GetComponent<RectTransform>()->FillParent();
        t->alignment = TextAnchor::MiddleCenter;
        t->color = Color(1.f, 0.93f, 0.55f, 1.f);
    }
    // The trip-complete popup's lines, switches and buttons one under another, none over another.
    if (GameObject* win = FindChild(canvas, "Popups/MissionWinPopup")) {
        auto* column = win->AddComponent<VerticalLayoutGroup>();
        column->padding = 12;
        column->spacing = 6;
        column->controlChildSize = true;
        for (Transform* item : win->transform()->children())
            if (auto* rt = item->gameObject()->GetComponent<RectTransform>()) rt->set_sizeDelta({rt->sizeDelta().x, 32});
    }
    for (const char* label : {"StartButton/Text", "PauseButton/Text", "ChatButton/Text", "MuteButton/Text",
                              "Popups/MissionWinPopup/MenuButton/Text", "Popups/MissionWinPopup/DoubleCoinsButton/Text",
                              "CameraButton/Text", "HighBeam/Text", "Horn/Text", "HelperVoice/Text"}) {
        if (auto* t = FindChildComponent<Text>(canvas, label)) {
            t->GetComponent<RectTransform>()->FillParent();
            t->alignment = TextAnchor::MiddleCenter;
            t->fontSize = 28;
        }
    }
    const std::pair<const char*, const char*> keys[] = {
        {"Up", "GameUI/DrivingControls/Gas"},       {"W", "GameUI/DrivingControls/Gas"},
        {"Down", "GameUI/DrivingControls/Brake"},   {"S", "GameUI/DrivingControls/Brake"},
        {"Left", "GameUI/DrivingControls/Left"},    {"A", "GameUI/DrivingControls/Left"},
        {"Right", "GameUI/DrivingControls/Right"},  {"D", "GameUI/DrivingControls/Right"},
        {"Space", "GameUI/DrivingControls/Handbrake"}, {"Return", "GameUI/StartButton"},
        {"Escape", "GameUI/PauseButton"},
    };
    for (const auto& [key, path] : keys) KeyBindings::Bind(key, path);
    StyleDriveUI(canvas);
}

DriveUI BuildDriveUI(GameObject* hub) {
    DriveUI out;
    GameObject* canvasGo = Widget("GameUI", nullptr);
    canvasGo->AddComponent<Canvas>()->sortingOrder = 10;
    Transform* root = canvasGo->transform();
    auto* ui = hub->AddComponent<GameUIController>();
    out.ui = ui;

    GameObject* loading = Widget("SceneLoadingPanel", root);
    loading->AddComponent<Image>();
    ui->sceneLoadingPanel = loading;
    GameObject* barGo = Widget("LoadingBar", loading->transform());
    ui->loadingBar = barGo->AddComponent<Slider>();
    ui->loadingTxt = Label("LoadingText", loading->transform(), "Loading.....", 24);
    loading->SetActive(false);

    GameObject* streaming = Widget("SubSceneLoadingInfo", root);
    Label("Text", streaming->transform(), "Loading the road ahead");
    streaming->SetActive(false);
    ui->subSceneLoadingInfoUI = streaming;

    ui->busStartBtn = MakeButton("StartButton", root, "START");

    // The hint line of a career trip: what to do next, apart from the message bar.
    GameObject* hintBox = Widget("HintBox", root);
    hintBox->AddComponent<Image>()->color = Color(0.f, 0.f, 0.f, 0.55f);
    ui->infoText = Label("HintText", hintBox->transform(), "", 22);
    hintBox->SetActive(false);

    GameObject* bar = Widget("MessageBar", root);
    auto* info = hub->AddComponent<InfoView>();
    info->backgroundRT = bar->GetComponent<RectTransform>();
    bar->AddComponent<Image>();
    info->infoText = Label("InfoText", bar->transform());
    bar->SetActive(false);
    for (const char* n : {"LowFuel", "LowFuelBlink", "EmptyFuel", "EmptyFuelBlink"}) {
        GameObject* ind = Widget(n, root);
        ind->SetActive(false);
        std::string name = n;
        if (name == "LowFuel") info->lowFuelUI = ind;
        if (name == "LowFuelBlink") info->lowFuelBlink = ind;
        if (name == "EmptyFuel") info->emptyFuelUI = ind;
        if (name == "EmptyFuelBlink") info->emptyFuelBlink = ind;
    }
    out.info = info;

    GameObject* popups = Widget("Popups", root);
    ui->popupParent = popups;
    GameObject* win = Widget("MissionWinPopup", popups->transform());
    ui->missionWinPopup = win;
    ui->xpText = Label("XP", win->transform());
    ui->rewardCoinText = Label("RewardCoins", win->transform());
    ui->xpBonusText = Label("Bonus", win->transform());
    ui->totalRewardText = Label("Total", win->transform());
    ui->menuBtn = MakeButton("MenuButton", win->transform(), "MENU");
    ui->doubleCoinAdBtn = MakeButton("DoubleCoinsButton", win->transform(), "x2");
    ui->tripEndErrorText = Label("TripEndError", win->transform());
    ui->tripEndErrorText->gameObject()->SetActive(false);
    ui->inTimeJourneyToggle = MakeToggle("InTime", win->transform());
    ui->driveSafelyToggle = MakeToggle("DriveSafely", win->transform());
    ui->inTimeJourneyCross = Widget("InTimeCross", win->transform());
    ui->driveSafelyCross = Widget("DriveSafelyCross", win->transform());
    for (const char* n : {"SeasonalEventComplete", "SeasonalEventFailed", "BusCrash", "InsufficientCoins"}) {
        GameObject* p = Widget(n, popups->transform());
        p->SetActive(false);
        std::string name = n;
        if (name == "SeasonalEventComplete") ui->seasonalEventCompletePopup = p;
        if (name == "SeasonalEventFailed") ui->seasonalEventFailedPopup = p;
        if (name == "BusCrash") ui->busCrashUI = p;
        if (name == "InsufficientCoins") ui->insufficientCoinPopup = p;
    }
    win->SetActive(false);
    popups->SetActive(false);
    ui->chatBtn = MakeButton("ChatButton", root, "CHAT");
    ui->muteUnmuteBtn = MakeButton("MuteButton", root, "MUTE");
    ui->targetImgMuteUnmute = ui->muteUnmuteBtn->GetComponent<Image>();
    ui->muteSprite = FlatSprite("mute", Color(0.85f, 0.3f, 0.25f));
    ui->unmuteSprite = FlatSprite("unmute", Color(0.3f, 0.8f, 0.4f));
    ui->targetImgMuteUnmute->sprite = ui->unmuteSprite;
    ui->muteUnmuteBtn->onClick.AddPersistentListener(ui, "Btn_MuteUnmute", [ui] { ui->Btn_MuteUnmute(); });
    ui->chatBtn->onClick.AddPersistentListener(ui, "Btn_ChatUI", [ui] { ui->Btn_ChatUI(); });
    ui->helperVoiceToggleBtn = MakeButton("HelperVoice", root, "VOICE");
    ui->helperVoiceOnImage = Widget("On", ui->helperVoiceToggleBtn->transform());
    auto* stopwatch = hub->AddComponent<GamePlayTimerHelper>();
    stopwatch->timerText = Label("Stopwatch", root, "00:00");
    stopwatch->set_enabled(false);  // scene events start it

    // Dashboard.
    GameObject* dash = Widget("Dashboard", root);
    auto* dashboard = hub->AddComponent<BusUiController>();
    dashboard->canvasGroup = dash->AddComponent<CanvasGroup>();
    dashboard->DashboardUI = dash->GetComponent<RectTransform>();
    auto sw = [&](const std::string& name, const std::string& off, Ref<Toggle>& toggle, Ref<Image>& background,
                  Ref<RectTransform>& handle, Ref<Text>& status) {
        Toggle* t = MakeToggle(name, dash->transform());
        toggle = t;
        background = t->GetComponent<Image>();
        GameObject* handleGo = Widget("Handle", t->transform());
        handle = handleGo->GetComponent<RectTransform>();
        handle->set_anchoredPosition({-20.f, 0.f});
        status = Label("Status", t->transform(), off);
    };
    auto* db = dashboard;
    sw("DoorSwitch", "CLOSED", db->doorToggle, db->doorBG, db->doorRectTransform, db->DoorStatus);
    sw("SideDoorSwitch", "CLOSED", db->SDooerToggle, db->SDoorBG, db->SDoorRectTransform, db->SDoorStatus);
    sw("AcSwitch", "OFF", db->acToggle, db->acBG, db->acRectTransform, db->acStatus);
    sw("FanSwitch", "OFF", db->fanToggle, db->fanBG, db->fanRectTransform, db->fanStatus);
    sw("WiperSwitch", "OFF", db->wpToggle, db->wpBG, db->wpRectTransform, db->wpStatus);
    sw("CameraStyleSwitch", "MODERN", db->fpsToggle, db->fpsBG, db->fpsRectTransform, db->fpsStatus);
    dashboard->doorToggle->interactable = false;  // usable only at a stop
    dashboard->acTempStatus = Label("AcTemp", dash->transform(), "22");
    dashboard->fanTempStatus = Label("FanSpeed", dash->transform(), "3");
    dashboard->uiStatus = Label("Transparency", dash->transform(), "1.0");
    for (int d : {-1, 1}) {
        Button* b = MakeButton(d < 0 ? "AcDown" : "AcUp", dash->transform(), d < 0 ? "-" : "+");
        b->interactable = false;
        b->onClick.AddPersistentListener(dashboard, "AcController", [dashboard, d] { dashboard->AcController(d); });
        dashboard->buttons.push_back(b);
        Button* f = MakeButton(d < 0 ? "FanDown" : "FanUp", dash->transform(), d < 0 ? "-" : "+");
        f->interactable = false;
        f->onClick.AddPersistentListener(dashboard, "FanController", [dashboard, d] { dashboard->FanController(d); });
        dashboard->fButtons.push_back(f);
    }
    GameObject* map = Widget("Minimap", root);
    out.minimap = map->AddComponent<RawImage>();
    GameObject* tab = Widget("TabPanel", root);
    dashboard->TabUI = tab->GetComponent<RectTransform>();
    out.dashboard = dashboard;

    // The GPS screen on the screen canvas, moved into the cab in the first-person view.
    auto* view = hub->AddComponent<UiController>();
    GameObject* gpsHolder = Widget("GpsHolder", root);
    view->mainParentUI = gpsHolder->GetComponent<RectTransform>();
    GameObject* gps = Widget("GpsScreen", gpsHolder->transform());
    view->gpsSystemUI = gps->GetComponent<RectTransform>();
    view->gpsSystemUI->FillParent();
    // The camera button checks the view it leaves, then the camera changes mode.
    MakeButton("CameraButton", root, "CAM")->onClick.AddPersistentListener(view, "CheckCamera", [view] {
        view->CheckCamera();
        if (auto* cam = vehicle::VehicleManager::activePlayerCamera())
            cam->ChangeCamera(cam->cameraMode == vehicle::VehicleCamera::CameraMode::TPS
                                  ? vehicle::VehicleCamera::CameraMode::FPS
                                  : vehicle::VehicleCamera::CameraMode::TPS);
    });
    Toggle* beam = MakeToggle("HighBeam", root);
    Label("Text", beam->transform(), "BEAM");
    beam->onValueChanged.AddPersistentListener(view, "Beem", [view](bool on) { view->Beem(on); });
    GameObject* horn = Widget("Horn", root);
    horn->AddComponent<Image>();
    Label("Text", horn->transform(), "HORN")->raycastTarget = false;
    auto* hornTrigger = horn->AddComponent<EventTrigger>();
    hornTrigger->Add(EventTriggerType::PointerDown, [view](PointerEventData&) { view->Horn(true); });
    hornTrigger->Add(EventTriggerType::PointerUp, [view](PointerEventData&) { view->Horn(false); });

    auto* speed = hub->AddComponent<SpeedChecker>();
    speed->speedText = Label("Speed", tab->transform(), "0", 32);
    speed->speedText->color = Color::white();
    speed->set_enabled(false);
    out.speed = speed;
    auto* gauge = hub->AddComponent<TabUI>();
    gauge->fuelText = Label("Fuel", tab->transform(), "100%");
    gauge->remainingDisText = Label("Remaining", tab->transform());
    gauge->set_enabled(false);
    out.tab = gauge;

    // On-screen driving controls of the vehicle package.
    GameObject* controlsGo = Widget("DrivingControls", root);
    out.controlsGroup = controlsGo->AddComponent<CanvasGroup>();
    auto* controls = controlsGo->AddComponent<vehicle::MobileControls>();
    auto touch = [&](const char* name, const char* caption) {
        GameObject* b = Widget(name, controlsGo->transform());
        b->AddComponent<Image>();
        // What the pedal or button does, printed on it; a finger on the caption presses the button.
        Text* text = Label("Text", b->transform(), caption);
        text->raycastTarget = false;
        text->alignment = TextAnchor::MiddleCenter;
        text->fontSize = 24;
        text->GetComponent<RectTransform>()->FillParent();
        return b->AddComponent<vehicle::TouchButton>();
    };
    controls->gasButton = touch("Gas", "GAS");
    controls->brakeButton = touch("Brake", "BRAKE");
    controls->leftButton = touch("Left", "<");
    controls->rightButton = touch("Right", ">");
    controls->leftButton->useButtonSensitivity = true;  // steering follows the sensitivity setting
    controls->rightButton->useButtonSensitivity = true;
    controls->handbrakeButton = touch("Handbrake", "P");
    GameObject* wheel = Widget("SteeringWheel", controlsGo->transform());
    wheel->AddComponent<Image>();
    controls->steeringWheel = wheel->AddComponent<vehicle::SteeringWheel>();
    out.controls = controls;

    // Pause and settings.
    GameObject* pause = Widget("PausePanel", root);
    auto* settings = hub->AddComponent<SettingsQIRO>();
    settings->pausePanel = pause;
    settings->audioManager = hub->AddComponent<AudioManager>();
    settings->audioManager->mixer = AudioMixer::Create("GameMixer");
    for (const char* p : {"ambient", "music", "sfx", "traffic"}) settings->audioManager->mixer->ExposeParameter(p);
    settings->steeringWheelController = controls->steeringWheel;
    GameObject* detail = Widget("JourneyDetail", pause->transform());
    settings->journeyDetail = detail;
    settings->currentCityText = Label("CurrentCity", detail->transform());
    settings->destinationText = Label("Destination", detail->transform());
    settings->playTimeText = Label("PlayTime", detail->transform());
    settings->totalTravelText = Label("TotalTravel", detail->transform());
    GameObject* sensi = Widget("Sensitivity", pause->transform());
    settings->sensitivitySlider = sensi->AddComponent<Slider>();
    settings->sensitivitySlider->set_maxValue(100.f);
    settings->sensiText = Label("SensitivityText", pause->transform());
    auto volume = [&](const char* name, Ref<Slider>& slider, Ref<Text>& text, void (SettingsQIRO::*fn)()) {
        GameObject* s = Widget(name, pause->transform());
        slider = s->AddComponent<Slider>();
        slider->set_maxValue(100.f);
        slider->set_wholeNumbers(true);
        text = Label(std::string(name) + "Text", pause->transform());
        slider->onValueChanged.AddPersistentListener(settings, name, [settings, fn](float) { (settings->*fn)(); });
    };
    volume("Sfx", settings->sfxSlider, settings->sfxText, &SettingsQIRO::SfxSlider);
    volume("Music", settings->musicSlider, settings->musicText, &SettingsQIRO::MusicSlider);
    volume("Ambient", settings->ambientSlider, settings->ambientText, &SettingsQIRO::AmbientSlider);
    volume("Traffic", settings->trafficSlider, settings->trafficText, &SettingsQIRO::TrafficSlider);
    settings->sensitivitySlider->onValueChanged.AddPersistentListener(settings, "SensiSlider",
                                                                      [settings](float) { settings->SensiSlider(); });
    for (int i = 0; i < 3; ++i) {
        Button* b = MakeButton("ControlType" + std::to_string(i), pause->transform(), std::to_string(i));
        settings->controlTypeChooseButtonsImage.push_back(b->GetComponent<Image>());
        b->onClick.AddPersistentListener(settings, "ControlTypeChooseBtn", [settings, i] { settings->ControlTypeChooseBtn(i); });
    }
    for (int i = 0; i < 3; ++i) {
        Button* b = MakeButton("Graphics" + std::to_string(i), pause->transform(), std::to_string(i));
        settings->graphicsBtnImages.push_back(b->GetComponent<Image>());
        settings->graphicsBtnSelectedImages.push_back(Widget("Selected", b->transform()));
        b->onClick.AddPersistentListener(settings, "SetQuality", [settings, i] { settings->SetQuality(i); });
    }
    MakeButton("Resume", pause->transform(), "RESUME")
        ->onClick.AddPersistentListener(settings, "ResumeGameBtn", [settings] { settings->ResumeGameBtn(); });
    MakeButton("Save", pause->transform(), "SAVE")
        ->onClick.AddPersistentListener(settings, "GameSaveBtn", [settings] { settings->GameSaveBtn(); });
    MakeButton("Menu", pause->transform(), "MENU")
        ->onClick.AddPersistentListener(settings, "BackToMainMenuBtn", [settings] { settings->BackToMainMenuBtn(); });
    MakeButton("QuitTrip", pause->transform(), "QUIT TRIP")
        ->onClick.AddPersistentListener(settings, "QuitMissionBtn", [settings] { settings->QuitMissionBtn(); });
    pause->SetActive(false);
    MakeButton("PauseButton", root, "II")
        ->onClick.AddPersistentListener(settings, "PauseGameBtn", [settings] { settings->PauseGameBtn(); });
    out.settings = settings;
    LayOutDriveUI(canvasGo);
    return out;
}

// The pause panel in two columns, as one is taller than the screen: the drive's settings and
// buttons at the left, the look and the player's profile at the right, the graphics warning over
// the middle of both.
void LayOutPausePanel(GameObject* pause) {
    constexpr float kPad = 8, kRow = 22, kGap = 2, kColumn = 584;
    if (auto* column = pause->GetComponent<VerticalLayoutGroup>()) column->set_enabled(false);
    auto place = [](GameObject* go, Vector2 corner, Vector2 offset, Vector2 size) {
        auto* rt = go->GetComponent<RectTransform>();
        rt->set_anchorMin(corner);
        rt->set_anchorMax(corner);
        rt->set_pivot(corner);
        rt->set_sizeDelta(size);
        rt->set_anchoredPosition(offset);
    };
    auto fill = [](Transform* button) {
        if (auto* t = FindChildComponent<Text>(button->gameObject(), "Text")) {
            t->GetComponent<RectTransform>()->FillParent();
            t->alignment = TextAnchor::MiddleCenter;
        }
    };
    place(pause, {0.5f, 0.5f}, {0, 0}, {2 * kColumn + 3 * kPad, 520});
    float y = kPad;
    for (Transform* item : pause->transform()->children()) {
        const std::string& name = item->gameObject()->name;
        if (name == "PostProcessing" || name == "Profile" || name == "GraphicsWarn") continue;
        if (name == "JourneyDetail") {
            // Where from, where to, how long and how far: two to a line.
            place(item->gameObject(), {0, 1}, {kPad, -y}, {kColumn, 2 * kRow + kGap});
            int k = 0;
            for (Transform* label : item->children()) {
                place(label->gameObject(), {0, 1}, {static_cast<float>(k % 2) * kColumn / 2, -static_cast<float>(k / 2) * (kRow + kGap)},
                      {kColumn / 2, kRow});
                ++k;
            }
            y += 2 * (kRow + kGap);
            continue;
        }
        place(item->gameObject(), {0, 1}, {kPad, -y}, {kColumn, kRow});
        if (item->gameObject()->GetComponent<Button>()) fill(item);
        y += kRow + kGap;
    }
    const float right = 2 * kPad + kColumn;
    if (GameObject* post = FindChild(pause, "PostProcessing")) {
        place(post, {0, 1}, {right, -kPad}, {kColumn, 34});
        float x = 0;
        for (Transform* b : post->transform()->children()) {
            place(b->gameObject(), {0, 0.5f}, {x, 0}, {(kColumn - 2 * kPad) / 3, 34});
            fill(b);
            x += (kColumn - 2 * kPad) / 3 + kPad;
        }
    }
    if (GameObject* profile = FindChild(pause, "Profile")) {
        place(profile, {0, 1}, {right, -(2 * kPad + 34)}, {kColumn, 300});
        float line = 0;
        for (Transform* item : profile->transform()->children()) {
            place(item->gameObject(), {0, 1}, {0, -line}, {kColumn, 30});
            if (item->gameObject()->GetComponent<Button>()) fill(item);
            else if (auto* t = item->gameObject()->GetComponent<Text>()) t->alignment = TextAnchor::MiddleLeft;
            line += 30 + 4;
        }
    }
    if (GameObject* warn = FindChild(pause, "GraphicsWarn")) {
        place(warn, {0.5f, 0.5f}, {0, 0}, {560, 150});
        if (GameObject* message = FindChild(warn, "Message")) {
            place(message, {0.5f, 1}, {0, -16}, {520, 60});
            if (auto* t = message->GetComponent<Text>()) t->alignment = TextAnchor::MiddleCenter;
        }
        if (GameObject* ok = FindChild(warn, "Ok")) {
            place(ok, {0.5f, 0}, {0, 16}, {160, 44});
            fill(ok->transform());
        }
    }
}

// The pause panel's part of the shared settings: the graphics warning, the post-processing
// choice and the player's profile with the copy of the player id.
void AddPauseSettings(SettingsQIRO* settings) {
    GameObject* pause = settings->pausePanel.get();
    if (!pause) return;
    GameObject* warn = Widget("GraphicsWarn", pause->transform());
    warn->AddComponent<Image>();
    Label("Message", warn->transform(), "The new graphics level applies from the next drive.");
    MakeButton("Ok", warn->transform(), "OK")->onClick.AddPersistentListener([warn] { warn->SetActive(false); });
    warn->SetActive(false);
    settings->graphicsChangeWarnPopup = warn;
    for (auto& img : settings->graphicsBtnImages)
        if (auto* b = img ? img->GetComponent<Button>() : nullptr)
            b->onClick.AddPersistentListener(settings, "ShowGraphicsWarn", [settings] { settings->ShowGraphicsWarn(); });

    GameObject* post = Widget("PostProcessing", pause->transform());
    auto* selector = post->AddComponent<PostProcessingSelectorView>();
    const char* levels[] = {"Low", "Medium", "High"};
    for (int i = 0; i < 3; ++i) {
        Button* b = MakeButton(std::string("PostProcessing") + levels[i], post->transform(), levels[i]);
        auto* choice = b->gameObject()->AddComponent<PostProcessingSelectionButton>();
        choice->postProcessingSelectionIndex = i;
        choice->button = b;
        choice->selectedObject = Widget("Selected", b->transform());
        selector->buttons.push_back(choice);
    }

    GameObject* profile = Widget("Profile", pause->transform());
    settings->zarvoIdNameText = Label("ZarvoId", profile->transform());
    settings->emailText = Label("Email", profile->transform());
    settings->usernameText = Label("Username", profile->transform());
    settings->totalBusAmountText = Label("Buses", profile->transform());
    settings->playerLevelText = Label("Level", profile->transform());
    settings->totalDistanceTravelledText = Label("Distance", profile->transform());
    settings->totalPlayedMPAmountText = Label("Races", profile->transform());
    MakeButton("CopyUID", profile->transform(), "COPY ID")
        ->onClick.AddPersistentListener(settings, "CopyUID", [settings] { settings->CopyUID(); });
    LayOutPausePanel(pause);
}

// ---------------------------------------------------------------- stops

// The ground a stop's passengers walk on: the walkway, the road beside it and whatever stands on
// them, baked when the stop is built.
void BakeWalkableArea(GameObject* root, const RouteStop& s) {
    Vector3 lo(1e9f, 0, 1e9f), hi(-1e9f, 0, -1e9f);
    for (const RouteBox& b : {s.walkway, s.volume}) {
        float r = 0.5f * std::sqrt(b.size.x * b.size.x + b.size.z * b.size.z);
        lo = Vector3(std::min(lo.x, b.center.x - r), 0, std::min(lo.z, b.center.z - r));
        hi = Vector3(std::max(hi.x, b.center.x + r), 0, std::max(hi.z, b.center.z + r));
    }
    GameObject* go = Node("WalkableArea", root->transform());
    go->transform()->set_position((lo + hi) * 0.5f);
    auto* surface = go->AddComponent<NavMeshSurface>();
    surface->collectObjects = NavMeshSurface::CollectObjects::Volume;
    surface->size = Vector3(hi.x - lo.x, 6.f, hi.z - lo.z);
    surface->voxelSize = 0.15f;
    if (!surface->BuildNavMesh()) Debug::LogWarning(root->name + ": no walkable ground around the stop");
}

BusStop* BuildStop(const RouteStop& s, const std::string& name) {
    GameObject* root = Node(name);
    Box("Walkway", s.walkway, root->transform(), false, kConcrete);
    AddStopShelter(s, root->transform());
    BakeWalkableArea(root, s);
    BoxCollider* volume = Box("StopVolume", s.volume, root->transform(), true);
    // The hint starts before the stop, which switches itself off outside career.
    auto* hint = volume->gameObject()->AddComponent<PlayerHint>();
    auto* stop = volume->gameObject()->AddComponent<BusStop>();
    hint->busStop = stop;
    stop->terminalSO = CatalogLoader::Terminals();
    stop->id = s.id;
    stop->pickupFx = Node("PickupMarker", root->transform());
    stop->dropFx = Node("DropMarker", root->transform());
    stop->transform()->SetParent(root->transform());
    for (size_t i = 0; i < s.passengers.size(); ++i) {
        GameObject* p = Node("Passenger" + std::to_string(i), root->transform());
        p->transform()->set_position(s.passengers[i]);
        auto* walker = p->AddComponent<Passengers>();
        walker->anim = p->AddComponent<Animator>();
        walker->nav = p->AddComponent<NavMeshAgent>();
        walker->nav->speed = 1.4f;
        walker->nav->Warp(s.passengers[i]);
        DressPassenger(p, i);
        stop->passengers.push_back(walker);
    }
    for (size_t i = 0; i < s.dropPoints.size(); ++i)
        stop->passengerDropWalkPoints.push_back(Marker("DropPoint" + std::to_string(i), s.dropPoints[i], 0, root->transform()));
    return stop;
}

// ---------------------------------------------------------------- scenes

// The minimap's roads: every lane as a chain of points in its own direction, and at each point
// a way across to the other lanes (the line may turn back where the bus can).
std::shared_ptr<const minimap::RoadGraph> RoadGraphOf(const RouteWorld& w) {
    auto graph = std::make_shared<minimap::RoadGraph>();
    std::vector<std::vector<int>> lanes;
    for (const RouteLane& lane : w.lanes) {
        std::vector<int> ids;
        for (size_t i = 0; i < w.nodes.size(); ++i) ids.push_back(graph->AddNode(w.LanePoint(i, lane.offset)));
        for (size_t i = 0; i + 1 < ids.size(); ++i) {
            if (lane.direction >= 0) graph->AddEdge(ids[i], ids[i + 1], true);
            else graph->AddEdge(ids[i + 1], ids[i], true);
        }
        lanes.push_back(std::move(ids));
    }
    for (size_t a = 0; a + 1 < lanes.size(); ++a)
        for (size_t i = 0; i < w.nodes.size(); ++i) graph->AddEdge(lanes[a][i], lanes[a + 1][i]);
    return graph;
}

void BuildMotherScene(const std::shared_ptr<const RouteWorld>& world) {
    const RouteWorld& w = *world;
    FitBusTemplates();
    // Kept from the start-up scene; a route scene started on its own brings one (a copy goes again).
    GameObject::Create("GameSaveLoad")->AddComponent<GameSaveLoad>();

    GameObject* hub = Node("GameController");
    auto* gc = hub->AddComponent<GameController>();
    gc->terminalData = CatalogLoader::Terminals();
    gc->sceneLoader = hub->AddComponent<SceneLoader>();
    DriveUI ui = BuildDriveUI(hub);
    AddPauseSettings(ui.settings);
    BuildPhotoMode(ui.ui->busStartBtn->transform()->parent()->gameObject());
    gc->gameUIController = ui.ui;
    BuildRoadServices(gc, w.motherSceneName);
    BuildCrane(hub, gc, ui.ui);
    gc->busUiController = ui.dashboard;
    gc->speedChecker = ui.speed;
    gc->tabUI = ui.tab;
    gc->settingsQIRO = ui.settings;
    gc->carUiMobileBtns = ui.controls;
    gc->busControllerUI = ui.controlsGroup;
    gc->playerXPHandler = hub->AddComponent<PlayerXPHandler>();
    gc->gameTimer = hub->AddComponent<GameTimer>();
    gc->inGameMenuController = hub->AddComponent<InGameMenuController>();
    auto* minimap = hub->AddComponent<MinimapManager>();
    gc->minimapManager = minimap;
    auto* route = hub->AddComponent<minimap::MinimapRoute>();
    route->roadGraph = RoadGraphOf(w);
    route->lineLayer = kMinimapLayer;
    minimap->routes = route;
    auto* mapRenderer = hub->AddComponent<minimap::MinimapRenderer>();
    mapRenderer->view = ui.minimap;
    mapRenderer->set_enabled(false);
    minimap->minimapRenderer = mapRenderer;
    auto* menu = gc->inGameMenuController.get();
    auto* timer = gc->gameTimer.get();
    ui.ui->busStartBtn->onClick.AddPersistentListener(menu, "StartTheBus", [menu] { menu->StartTheBus(); });
    ui.ui->busStartBtn->onClick.AddPersistentListener(timer, "StartGameTimer", [timer] { timer->StartGameTimer(); });
    // The on-screen stopwatch counts the drive from the first press of the start button.
    if (auto* stopwatch = hub->GetComponent<GamePlayTimerHelper>())
        ui.ui->busStartBtn->onClick.AddPersistentListener(stopwatch, "StartTimer", [stopwatch] { stopwatch->StartTimer(); });
    auto* settings = ui.settings;
    ui.ui->menuBtn->onClick.AddPersistentListener(settings, "UpdateStatsForWinMissionAndBackToMainMenu",
                                                  [settings] { settings->UpdateStatsForWinMissionAndBackToMainMenu(); });

    GameObject* cameraGo = Node("PlayerCamera");
    cameraGo->AddComponent<vehicle::VehicleCamera>();
    auto* playerCamera = cameraGo->AddComponent<Camera>();
    playerCamera->farClipPlane = 1500.f;
    playerCamera->cullingMask = ~(1 << kMinimapLayer);
    minimap->cam = cameraGo->transform();
    auto* post = Node("PostProcessing")->AddComponent<PostProcessingLoader>();
    post->lowQualityProfile = std::make_shared<PostProcessProfile>("Low");
    post->midQualityProfile = std::make_shared<PostProcessProfile>("Mid");
    post->highQualityProfile = std::make_shared<PostProcessProfile>("High");
    GameObject* sun = Node("Sun");
    sun->transform()->set_rotation(Quaternion::Euler(Vector3(50, 30, 0)));
    sun->AddComponent<Light>()->type = LightType::Directional;

    auto* spawner = hub->AddComponent<PlayerSpawner>();
    spawner->allBuses = CatalogLoader::Buses();
    spawner->playerSpawnPoint = Marker("PlayerSpawnPoint", w.spawn.position, w.spawn.yaw, nullptr);
    for (size_t i = 0; i < w.multiplayer.size(); ++i)
        spawner->spawnPointsMP.push_back(
            Marker("RaceSpawn" + std::to_string(i), w.multiplayer[i].position, w.multiplayer[i].yaw, nullptr));
    for (size_t i = 0; i < w.missionStarts.size(); ++i) {
        gc->seasonalEventSpawnPos.push_back(
            Marker("MissionStart" + std::to_string(i), w.missionStarts[i].position, w.missionStarts[i].yaw, nullptr));
        Transform* end = Marker("MissionEnd" + std::to_string(i), w.missionEnds[i], 0, nullptr);
        gc->seasonalEventEndPos.push_back(end);
        auto* stopVolume = end->gameObject()->AddComponent<BoxCollider>();
        stopVolume->isTrigger = true;
        stopVolume->size = {w.roadWidth, 6.f, 12.f};
        end->gameObject()->AddComponent<MissionStartAndFinishHandler>();
        end->gameObject()->AddComponent<SeasonalEventTravelTrigger>()->eventIndex = static_cast<int>(i);
        end->gameObject()->SetActive(GlobalData::GAME_MODE_TYPE == GameMode::Mission);  // a mission's own stop
    }

    Box("TerminalGround", w.terminalGround, nullptr, false, kConcrete);
    AddTerminalLooks(w);
    RouteBox start{w.spawn.position, {10.f, 6.f, 20.f}, w.spawn.yaw};
    Box("StartZone", start, nullptr, true)->gameObject()->AddComponent<StartZone>();
    // Zones over the whole road report the bus too: a continued ride stands wherever it was saved.
    GameObject* roadZones = Node("RoadZones");
    for (size_t i = 0; i < w.subScenes.size(); ++i)
        Box("RoadZone" + std::to_string(i), w.subScenes[i].volume, roadZones->transform(), true)
            ->gameObject()
            ->AddComponent<StartZone>();
    auto* zone = Box("TerminalZone", w.terminalZone, nullptr, true)->gameObject()->AddComponent<RestrictBus>();
    zone->terminalId = w.terminalId;
    zone->hint = BuildStop(w.sourceStop, "SourceStop")->GetComponent<PlayerHint>();

    BuildEventTriggers(w, gc);
    GameObject* destinations = Node("MinimapDestinations");
    size_t last = w.nodes.size() - 1;
    minimap->possiableDestinations.push_back(Marker(w.routeId, w.nodes[last], 0, destinations->transform()));

    GameObject* streaming = Node("Streaming");
    for (const auto& sub : w.subScenes) {
        BoxCollider* v = Box(sub.name, sub.volume, streaming->transform(), true);
        v->gameObject()->AddComponent<ScenePartLoader>();
    }
    for (const auto& [name, at] : w.barricades) {
        GameObject* b = Node(name);
        b->transform()->set_position(at);
        b->AddComponent<BoxCollider>()->size = {8.f, 2.f, 1.f};
        Looks(b, {8.f, 2.f, 1.f}, {}, kWarning);
        b->AddComponent<Barricade>();
    }
    for (const auto& blocker : w.blockers) {
        GameObject* b = Node("RoadBlocker");
        b->transform()->set_position(blocker.center);
        b->AddComponent<BoxCollider>()->size = {w.roadWidth, 2.f, 1.f};
        Looks(b, {w.roadWidth, 2.f, 1.f}, {}, kWarning);
        b->AddComponent<BlockerView>()->startTerminals.push_back(Road{blocker.startTerminal, blocker.endTerminals});
    }
    BuildFerries(w);

    BuildRouteTraffic(gc, w);
    AddWeather(hub, w);
    AddFastTravel(hub, w);
    AddControlLayout(GameObject::Find("GameUI"));
}

void BuildSubScene(const std::shared_ptr<const RouteWorld>& world, size_t index) {
    const RouteWorld& w = *world;
    const RouteSubScene& sub = w.subScenes[index];
    GameObject* road = Node("Road");
    auto wet = WetAsphalt();
    for (size_t i = 0; i < sub.ground.size(); ++i)
        MakeWet(Box("Ground" + std::to_string(i), sub.ground[i], road->transform(), false)->gameObject(), wet);
    AddRoadLooks(w, sub, road->transform());
    if (w.destinationStop.subScene == sub.name) BuildStop(w.destinationStop, "DestinationStop");
    BuildCrossings(w, sub.name);
    BuildRoadServiceZones(w.motherSceneName, sub.name);
}

}  // namespace

Prefab DrivenBusTemplate(const Bus& bus) {
    return [bus](GameObject& go) { BuildBus(bus, go); };
}

void FitBusTemplates() {
    auto all = CatalogLoader::Buses();
    if (!all) return;
    if (all->normalBusSO)
        for (auto& b : all->normalBusSO->buses)
            if (!b.offlineBusPrefab) b.offlineBusPrefab = DrivenBusTemplate(b);
    if (all->premiumBusSO)
        for (auto& pack : all->premiumBusSO->buses)
            if (!pack.packBus.offlineBusPrefab) pack.packBus.offlineBusPrefab = DrivenBusTemplate(pack.packBus);
}

void RegisterRouteScenes() {
    auto catalogue = CatalogLoader::Terminals();
    if (!catalogue) return;
    for (const auto& t : catalogue->terminals)
        for (const auto& r : t.availableRoutes) {
            std::string mother = r.motherSceneName;
            SceneManager::RegisterScene(mother, [mother](Scene) { BuildMotherScene(RouteWorld::ForMotherScene(mother)); });
            for (size_t i = 0; i < r.subScenesNames.size(); ++i)
                SceneManager::RegisterScene(r.subScenesNames[i], [mother, i](Scene) {
                    BuildSubScene(RouteWorld::ForMotherScene(mother), i);
                });
            // The race: the same world, with the room's buses, finishes and result panel.
            SceneManager::RegisterScene(mother + " MP", [mother](Scene) {
                auto world = RouteWorld::ForMotherScene(mother);
                BuildMotherScene(world);
                BuildRaceParts(*world);
            });
        }
    // Free roam: each entry's scene and default sub-scene, found in the scene's world by name.
    for (const auto& external : catalogue->externalTerminal)
        for (const auto& entry : external.route) {
            std::string mother = entry.mainSceneName, sub = entry.defaultSubScene;
            SceneManager::RegisterScene(mother, [mother](Scene) { BuildMotherScene(RouteWorld::ForMotherScene(mother)); });
            SceneManager::RegisterScene(sub, [mother, sub](Scene) {
                auto world = RouteWorld::ForMotherScene(mother);
                for (size_t i = 0; i < world->subScenes.size(); ++i)
                    if (world->subScenes[i].name == sub) return BuildSubScene(world, i);
                Debug::LogError(sub + " is not a sub-scene of " + mother);
            });
        }
}

}  // namespace scenes
