#include "scenes/EventScenes.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/ai/NavMeshAgent.h"
#include "engine/ai/NavMeshSurface.h"
#include "engine/media/Animator.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "engine/media/Camera.h"
#include "engine/media/Light.h"
#include "engine/media/Material.h"
#include "engine/media/Mesh.h"
#include "engine/media/MeshFilter.h"
#include "engine/media/MeshRenderer.h"
#include "engine/media/Texture2D.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/KeyBindings.h"
#include "engine/ui/UI.h"
#include "game/driving/BusUiController.h"
#include "game/menu/events/CoinEventManager.h"
#include "game/menu/events/EventCoin.h"
#include "game/menu/events/EventWorld.h"
#include "game/menu/events/ObstacleCollider.h"
#include "game/menu/events/ParkCollider.h"
#include "game/menu/events/ParkingCupManager.h"
#include "game/menu/tutorial/AvatarController.h"
#include "game/menu/tutorial/ControlType.h"
#include "game/menu/tutorial/ControllerTutorial.h"
#include "game/menu/tutorial/LicenseController.h"
#include "game/menu/tutorial/TutorialCheckpoint.h"
#include "game/menu/tutorial/TutorialCheckpointManager.h"
#include "game/menu/tutorial/TutorialPassengerHandler.h"
#include "game/menu/tutorial/TutorialStepsController.h"
#include "packages/vehicle/MobileControls.h"
#include "packages/vehicle/SteeringWheel.h"
#include "packages/vehicle/TouchButton.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleCamera.h"
#include "scenes/MenuScene.h"
#include "scenes/DriveLook.h"
#include "scenes/UiBuild.h"

namespace scenes {

using namespace engine;
using namespace game;

namespace {

constexpr int kBusLayer = 8;

using ui::FlatSprite;
using ui::Place;
using ui::Widget;

Text* Label(const std::string& name, Transform* parent, const std::string& text, int size = 22) {
    return ui::CentredLabel(name, parent, text, size, Color::white());
}

Text* Caption(Transform* parent, const std::string& text, int size = 22) {
    return ui::Caption(parent, text, size, Color::white());
}

Button* MakeButton(const std::string& name, Transform* parent, const std::string& caption, std::function<void()> action) {
    GameObject* go = Widget(name, parent);
    go->AddComponent<Image>()->color = Color(0.93f, 0.76f, 0.25f, 1.f);
    Caption(go->transform(), caption)->color = Color::black();
    auto* b = go->AddComponent<Button>();
    if (action) b->onClick.AddPersistentListener(std::move(action));
    return b;
}

GameObject* ScreenCanvas(const std::string& name, int order) {
    GameObject* go = Widget(name, nullptr);
    go->AddComponent<Canvas>()->sortingOrder = order;
    auto* scaler = go->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1280, 720};
    // Scaled by the height, as the route scenes' driving screen: a wide phone gets more room at the
    // sides, and the pedals at the bottom stay on it.
    scaler->matchWidthOrHeight = 1.f;
    return go;
}

void Looks(GameObject* go, Vector3 size, Vector3 centre, Color color) {
    go->AddComponent<MeshFilter>()->sharedMesh = Mesh::Box(size, centre);
    auto material = std::make_shared<Material>("Standard");
    material->set_color(color);
    go->AddComponent<MeshRenderer>()->set_sharedMaterials({material});
}

const Color kGrass{0.32f, 0.5f, 0.3f};
const Color kConcrete{0.62f, 0.62f, 0.6f};
const Color kMarker{0.2f, 0.7f, 0.95f};

GameObject* Solid(const std::string& name, const EventBox& b, Color color, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->set_position(b.center);
    go->transform()->set_rotation(Quaternion::Euler(0, b.yaw, 0));
    go->AddComponent<BoxCollider>()->size = b.size;
    Looks(go, b.size, {}, color);
    return go;
}

// A volume that senses the bus, with a flat pad on the ground so the eye finds it.
GameObject* Volume(const std::string& name, const EventBox& b, Color color) {
    GameObject* go = GameObject::Create(name);
    go->transform()->set_position(b.center);
    go->transform()->set_rotation(Quaternion::Euler(0, b.yaw, 0));
    auto* box = go->AddComponent<BoxCollider>();
    box->size = b.size;
    box->isTrigger = true;
    GameObject* pad = GameObject::Create("Pad", go->transform());
    Looks(pad, {b.size.x, 0.04f, b.size.z}, {0, 0.02f - b.center.y, 0}, color);
    return go;
}

void World(const EventWorld& w) {
    for (size_t i = 0; i < w.ground.size(); ++i) Solid("Ground" + std::to_string(i), w.ground[i], kGrass);
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->set_rotation(Quaternion::Euler(Vector3(50, 30, 0)));
    sun->AddComponent<Light>()->type = LightType::Directional;
    GameObject* cameraGo = GameObject::Create("PlayerCamera");
    cameraGo->AddComponent<vehicle::VehicleCamera>();
    cameraGo->AddComponent<Camera>()->farClipPlane = 800.f;
}

// The event's bus: the player's layer and body tag, engine off until the player starts it.
vehicle::Vehicle* Bus(const EventWorld& w) {
    GameObject* go = GameObject::Create("Bus");
    go->layer = kBusLayer;
    go->transform()->set_position(w.spawnPosition);
    go->transform()->set_rotation(Quaternion::Euler(0, w.spawnYaw, 0));
    go->AddComponent<Rigidbody>()->mass = 11000.f;
    GameObject* body = GameObject::Create("Body", go->transform());
    body->layer = kBusLayer;
    body->tag = vehicle::Vehicle::BodyTag;
    auto* box = body->AddComponent<BoxCollider>();
    box->size = {2.5f, 3.f, 11.5f};
    box->center = {0, 1.3f, 0};
    Looks(body, box->size, box->center, Color(0.95f, 0.62f, 0.12f));
    auto* v = go->AddComponent<vehicle::Vehicle>();
    v->wheels = {
        {{-1.1f, 0.f, 3.4f}, 0.5f, 0.3f, true, false, false},
        {{1.1f, 0.f, 3.4f}, 0.5f, 0.3f, true, false, false},
        {{-1.1f, 0.f, -3.4f}, 0.5f, 0.3f, false, true, true},
        {{1.1f, 0.f, -3.4f}, 0.5f, 0.3f, false, true, true},
    };
    v->maximumSpeed = 60.f;
    v->runEngineAtAwake = false;
    return v;
}

struct Controls {
    GameObject* root = nullptr;
    vehicle::MobileControls* mobile = nullptr;
    Button* engine = nullptr;
};

// The on-screen pedals, steering of every mode and the engine button, as on the route scenes.
Controls DrivingControls(Transform* canvas, const std::string& canvasName) {
    Controls out;
    out.root = Widget("DrivingControls", canvas);
    Place(out.root, {0.5f, 0.5f}, {0, 0}, {1280, 720});
    out.mobile = out.root->AddComponent<vehicle::MobileControls>();
    auto touch = [&](const char* name, const char* caption, Vector2 corner, Vector2 offset, Vector2 size) {
        GameObject* b = Widget(name, out.root->transform());
        b->AddComponent<Image>();
        Place(b, corner, offset, size);
        Caption(b->transform(), caption, 24)->color = Color::black();
        return b->AddComponent<vehicle::TouchButton>();
    };
    out.mobile->gasButton = touch("Gas", "GAS", {1, 0}, {-30, 30}, {110, 180});
    out.mobile->brakeButton = touch("Brake", "BRAKE", {1, 0}, {-160, 30}, {110, 120});
    out.mobile->handbrakeButton = touch("Handbrake", "P", {1, 0}, {-290, 30}, {90, 90});
    out.mobile->leftButton = touch("Left", "<", {0, 0}, {30, 30}, {130, 130});
    out.mobile->rightButton = touch("Right", ">", {0, 0}, {180, 30}, {130, 130});
    out.mobile->leftButton->useButtonSensitivity = true;
    out.mobile->rightButton->useButtonSensitivity = true;
    GameObject* wheel = Widget("SteeringWheel", out.root->transform());
    wheel->AddComponent<Image>();
    Place(wheel, {0, 0}, {30, 200}, {200, 200});
    out.mobile->steeringWheel = wheel->AddComponent<vehicle::SteeringWheel>();
    out.engine = MakeButton("Engine", out.root->transform(), "ENGINE", {});
    Place(out.engine->gameObject(), {0.5f, 0}, {0, 30}, {180, 70});
    const std::string at = canvasName + "/DrivingControls/";
    const std::pair<const char*, const char*> keys[] = {
        {"Up", "Gas"}, {"W", "Gas"}, {"Down", "Brake"}, {"S", "Brake"}, {"Left", "Left"}, {"A", "Left"},
        {"Right", "Right"}, {"D", "Right"}, {"Space", "Handbrake"}, {"Return", "Engine"},
    };
    for (const auto& [key, name] : keys) KeyBindings::Bind(key, at + name);
    StyleDrivingControls(canvas->gameObject());
    return out;
}

void BackToMenu(Transform* canvas) {
    Button* back = MakeButton("Back", canvas, "MENU", [] { SceneManager::LoadScene(kMenuScene); });
    Place(back->gameObject(), {0, 1}, {20, -20}, {120, 56});
}

void BakeWalkway(const EventBox& walkway, const EventBox& beside) {
    GameObject* go = GameObject::Create("WalkableArea");
    Vector3 mid = (walkway.center + beside.center) * 0.5f;
    go->transform()->set_position({mid.x, 0, mid.z});
    auto* surface = go->AddComponent<NavMeshSurface>();
    surface->collectObjects = NavMeshSurface::CollectObjects::Volume;
    float w = std::fabs(walkway.center.x - beside.center.x) + walkway.size.x + beside.size.x;
    float d = std::max(walkway.size.z, beside.size.z) + 4.f;
    surface->size = Vector3(w, 6.f, d);
    surface->voxelSize = 0.15f;
    if (!surface->BuildNavMesh()) Debug::LogWarning("Tutorial: no walkable ground around the stop");
}

// ---------------------------------------------------------------- tutorial

struct Hint {
    const char* control;
    const char* text;
};

}  // namespace

void BuildTutorialDrive(LicenseController* licence, const std::vector<GameObject*>& licencePanels) {
    auto world = EventWorld::Named("tutorial");
    const EventWorld& w = *world;
    for (GameObject* p : licencePanels) p->SetActive(false);
    World(w);
    vehicle::Vehicle* bus = Bus(w);

    GameObject* hubGo = GameObject::Create("ControllerTutorial");
    auto* hub = hubGo->AddComponent<ControllerTutorial>();
    hub->carBus = bus;
    hub->licenseController = licence;
    hub->avatarController = licence ? licence->GetComponentInChildren<AvatarController>(true) : nullptr;

    // The driving screen, shown once the hints are done.
    GameObject* car = ScreenCanvas("TutorialCar", 10);
    Controls controls = DrivingControls(car->transform(), "TutorialCar");
    hub->controlParent = controls.root->transform();
    GameObject* objectiveBox = Widget("Objective", car->transform());
    objectiveBox->AddComponent<Image>()->color = Color(0, 0, 0, 0.55f);
    Place(objectiveBox, {0.5f, 1}, {0, -20}, {700, 48});
    Text* objective = Caption(objectiveBox->transform(), "");
    objective->color = Color(1.f, 0.93f, 0.55f, 1.f);

    GameObject* dash = Widget("Dashboard", car->transform());
    Place(dash, {0.5f, 0}, {0, 120}, {200, 60});
    auto* dashboard = hubGo->AddComponent<BusUiController>();
    GameObject* doorGo = Widget("DoorSwitch", dash->transform());
    doorGo->GetComponent<RectTransform>()->FillParent();
    dashboard->doorBG = doorGo->AddComponent<Image>();
    auto* door = doorGo->AddComponent<Toggle>();
    door->interactable = false;  // usable only at a stop
    dashboard->doorToggle = door;
    GameObject* handle = Widget("Handle", doorGo->transform());
    dashboard->doorRectTransform = handle->GetComponent<RectTransform>();
    dashboard->doorRectTransform->set_anchoredPosition({-20.f, 0.f});
    dashboard->DoorStatus = Caption(doorGo->transform(), "CLOSED", 18);
    dashboard->DoorStatus->color = Color::black();

    auto* passenger = bus->gameObject()->AddComponent<TutorialPassengerHandler>();
    passenger->doorOpenToggle = door;
    Ref<TutorialPassengerHandler> p = passenger;
    door->onValueChanged.AddPersistentListener(passenger, "Btn", [p](bool) {
        if (p) p->Btn();
    });
    GameObject* doorPoint = GameObject::Create("DoorPoint", bus->transform());
    doorPoint->transform()->set_localPosition({1.6f, 0.f, 4.5f});
    GameObject* inside = GameObject::Create("InsidePoint", bus->transform());
    inside->transform()->set_localPosition({0.f, 0.9f, 3.f});
    passenger->busDoorPos = doorPoint->transform();
    passenger->busInsidePos = inside->transform();
    GameObject* walker = GameObject::Create("Passenger");
    walker->transform()->set_position(w.passenger);
    Looks(walker, {0.5f, 1.7f, 0.5f}, {0, 0.85f, 0}, Color(0.3f, 0.35f, 0.85f));
    passenger->anim = walker->AddComponent<Animator>();
    passenger->nav = walker->AddComponent<NavMeshAgent>();
    passenger->nav->speed = 1.4f;
    GameObject* drop = GameObject::Create("DropPoint");
    drop->transform()->set_position(w.dropPoint);
    passenger->dropPoint = drop->transform();

    // The course.
    GameObject* course = GameObject::Create("Course");
    auto* manager = course->AddComponent<TutorialCheckpointManager>();
    manager->busUiController = dashboard;
    manager->passengerHandler = passenger;
    manager->busTag = vehicle::Vehicle::BodyTag;
    hub->checkpointManager = manager;
    const EventBox* pickupVolume = nullptr;
    for (size_t i = 0; i < w.checkpoints.size(); ++i) {
        const EventCheckpoint& c = w.checkpoints[i];
        bool stop = c.kind != EventCheckpoint::Kind::Plain;
        GameObject* go = Volume(stop ? (c.kind == EventCheckpoint::Kind::Pickup ? "PickupStop" : "DropStop")
                                     : "Checkpoint" + std::to_string(i),
                                c.volume, stop ? Color(0.95f, 0.8f, 0.2f) : kMarker);
        go->transform()->SetParent(course->transform());
        auto* cp = go->AddComponent<TutorialCheckpoint>();
        cp->isPickupDrop = stop;
        cp->isPickup = c.kind == EventCheckpoint::Kind::Pickup;
        if (cp->isPickup) pickupVolume = &c.volume;
        manager->checkpoints.push_back(cp);
    }
    for (size_t i = 0; i < w.walkways.size(); ++i) Solid("Walkway" + std::to_string(i), w.walkways[i], kConcrete);
    if (pickupVolume && !w.walkways.empty()) BakeWalkway(w.walkways.front(), *pickupVolume);
    for (size_t i = 1; i < w.walkways.size(); ++i)
        for (const EventCheckpoint& c : w.checkpoints)
            if (c.kind == EventCheckpoint::Kind::Drop) BakeWalkway(w.walkways[i], c.volume);
    passenger->nav->Warp(w.passenger);

    // The chooser, the hints and the end of the training, over the driving screen.
    GameObject* hints = ScreenCanvas("TutorialHints", 20);
    GameObject* stepsGo = Widget("Steps", hints->transform());
    auto* steps = stepsGo->AddComponent<TutorialStepsController>();
    hub->tutorialStepsController = steps;
    steps->steeringWheelController = controls.mobile->steeringWheel;
    steps->steeringWheel = controls.mobile->steeringWheel->gameObject();
    steps->leftArrow = controls.mobile->leftButton->gameObject();
    steps->rightArrow = controls.mobile->rightButton->gameObject();
    steps->carCanvas = car;
    steps->objectiveText = objective;
    steps->objectiveList = {"Start the bus engine",          "Drive through the blue checkpoints",
                            "Go to the pickup stop",         "Open the door to let the passenger in",
                            "Drive to the drop stop",        "Open the door to let the passenger out"};

    GameObject* instructions = Widget("Instructions", hints->transform());
    instructions->GetComponent<RectTransform>()->FillParent();
    steps->instructionParent = instructions;
    // In this order the wheel stands before the arrows, so each control type removes its hints
    // at the same three places.
    const Hint hintList[] = {
        {"Engine", "This starts and stops the engine"},  {"Gas", "Hold GAS to drive forward"},
        {"Brake", "Hold BRAKE to slow down and reverse"}, {"SteeringWheel", "Turn the wheel to steer"},
        {"Left", "Hold < to steer left"},                 {"Right", "Hold > to steer right"},
        {"Handbrake", "P holds the bus still"},
    };
    steps->steeringWheelIndex = 3;
    steps->leftArrowIndex = 4;
    steps->rightArrowIndex = 4;
    Ref<TutorialStepsController> s = steps;
    for (const Hint& h : hintList) {
        GameObject* overlay = Widget(std::string("Hint") + h.control, instructions->transform());
        overlay->GetComponent<RectTransform>()->FillParent();
        overlay->AddComponent<Image>()->color = Color(0, 0, 0, 0.6f);
        overlay->AddComponent<Button>()->onClick.AddPersistentListener(steps, "ShowNextStep", [s] {
            if (s) s->ShowNextStep();
        });
        GameObject* line = Widget("Line", overlay->transform());
        Place(line, {0.5f, 0.5f}, {0, 60}, {800, 48});
        Caption(line->transform(), std::string(h.text) + " (tap to go on)", 26);
        overlay->SetActive(false);
        GameObject* item = FindChild(controls.root, h.control);
        TutorialStepsController::EachStepClass step;
        step.itemUI = item->transform();
        GameObject* glow = Widget("Highlight", item->transform());
        glow->GetComponent<RectTransform>()->FillParent();
        auto* glowImage = glow->AddComponent<Image>();
        glowImage->color = Color(1.f, 0.95f, 0.3f, 0.35f);
        glowImage->raycastTarget = false;
        glowImage->set_enabled(false);
        step.highlightImage = glowImage;
        step.tutorialParent = overlay;
        steps->stepList.push_back(step);
    }
    instructions->SetActive(false);

    Ref<vehicle::Vehicle> b = bus;
    controls.engine->onClick.AddPersistentListener(steps, "BtnStartEngine", [s, b] {
        if (!s || !s->hintShowDone) return;
        s->BtnStartEngine();
        if (!b) return;
        b->KillOrStartEngine();
        b->canControl = b->engineRunning();
    });

    GameObject* chooser = Widget("ChooseControl", hints->transform());
    Place(chooser, {0.5f, 0.5f}, {0, 0}, {760, 300});
    chooser->AddComponent<Image>()->color = Color(0.1f, 0.12f, 0.16f, 0.92f);
    auto* type = chooser->AddComponent<ControlType>();
    hub->chooseControlType = type;
    GameObject* types = Widget("Types", chooser->transform());
    Place(types, {0.5f, 1}, {0, -70}, {720, 90});
    auto* row = types->AddComponent<HorizontalLayoutGroup>();
    row->spacing = 12;
    row->controlChildSize = true;
    type->selectedTypeSprite = FlatSprite("selected", Color(0.93f, 0.76f, 0.25f, 1.f));
    type->defaultSprite = FlatSprite("normal", Color(0.85f, 0.87f, 0.9f, 1.f));
    Ref<ControlType> t = type;
    const char* names[] = {"Buttons", "Tilt", "SteeringWheel"};
    const char* captions[] = {"Buttons", "Tilt", "Steering wheel"};
    for (int i = 0; i < 3; ++i) {
        Button* choice = MakeButton(names[i], types->transform(), captions[i], [t, i] {
            if (t) t->ButtonChooseType(i);
        });
        choice->GetComponent<Image>()->color = Color::white();
        choice->GetComponent<Image>()->sprite = type->defaultSprite;
    }
    Label("Title", chooser->transform(), "Choose how you steer", 26)->gameObject()->GetComponent<RectTransform>();
    Place(FindChild(chooser, "Title"), {0.5f, 1}, {0, -16}, {700, 40});
    type->nextBtn = MakeButton("Continue", chooser->transform(), "Continue", [s, chooser, instructions] {
        if (!s) return;
        s->SetControl();
        chooser->SetActive(false);
        instructions->SetActive(true);
        s->ShowNextStep();
    });
    type->nextBtn->interactable = false;
    Place(type->nextBtn->gameObject(), {0.5f, 0}, {0, 24}, {240, 56});

    GameObject* complete = Widget("TrainingComplete", hints->transform());
    Place(complete, {0.5f, 0.5f}, {0, 0}, {640, 220});
    complete->AddComponent<Image>()->color = Color(0.1f, 0.12f, 0.16f, 0.92f);
    Label("Message", complete->transform(), "Training complete!", 30);
    Place(FindChild(complete, "Message"), {0.5f, 1}, {0, -30}, {600, 50});
    std::vector<Ref<GameObject>> panels(licencePanels.begin(), licencePanels.end());
    Ref<GameObject> carRef = car, hintsRef = hints;
    Button* next = MakeButton("Continue", complete->transform(), "Get my licence", [panels, carRef, hintsRef] {
        for (const auto& panel : panels)
            if (panel) panel->SetActive(true);
        if (carRef) carRef->SetActive(false);
        if (hintsRef) hintsRef->SetActive(false);
    });
    Place(next->gameObject(), {0.5f, 0}, {0, 30}, {280, 56});
    complete->SetActive(false);
    steps->trainingCompleteMessage = complete;
    car->SetActive(false);
}

namespace {

// The coin event's coin: a gold disc the bus drives through.
void CoinTemplate(GameObject& go) {
    go.name = "Coin";
    auto* sphere = go.AddComponent<SphereCollider>();
    sphere->radius = 1.5f;
    sphere->isTrigger = true;
    go.AddComponent<AudioSource>();
    static auto clink = AudioClip::Create("coin-collect", 0.4f);
    go.AddComponent<EventCoin>()->collectSFX = clink;
    Looks(&go, {1.2f, 1.2f, 0.2f}, {}, Color(1.f, 0.82f, 0.1f));
}

void BuildCoinEventScene() {
    auto world = EventWorld::Named("coin-event");
    const EventWorld& w = *world;
    World(w);
    Bus(w);
    GameObject* ui = ScreenCanvas("CoinEventUI", 10);
    Controls controls = DrivingControls(ui->transform(), "CoinEventUI");
    controls.engine->onClick.AddPersistentListener([] {
        if (vehicle::Vehicle* v = FindObjectOfType<vehicle::Vehicle>()) v->KillOrStartEngine();
    });
    BackToMenu(ui->transform());
    GameObject* counter = Widget("Counter", ui->transform());
    Place(counter, {1, 1}, {-20, -20}, {260, 56});
    counter->AddComponent<Image>()->color = Color(0, 0, 0, 0.55f);
    Text* count = Caption(counter->transform(), "Coins: 0", 26);

    GameObject* go = GameObject::Create("CoinEvent");
    auto* manager = go->AddComponent<CoinEventManager>();
    manager->coinPrefab = &CoinTemplate;
    manager->totalCoins = w.totalCoins;
    manager->updateInterval = w.updateInterval;
    manager->targetRangeMax = w.targetRangeMax;
    manager->coinUI = counter;
    manager->coinCollectText = count;
    GameObject* spots = GameObject::Create("CoinSpots");
    for (size_t i = 0; i < w.coinSpots.size(); ++i) {
        GameObject* spot = GameObject::Create("Spot" + std::to_string(i), spots->transform());
        spot->transform()->set_position(w.coinSpots[i]);
        manager->spawnPositions.push_back(spot->transform());
    }
}

void BuildParkingCupScene() {
    auto world = EventWorld::Named("parking-cup");
    const EventWorld& w = *world;
    World(w);
    Bus(w);
    GameObject* ui = ScreenCanvas("ParkingCupUI", 10);
    Controls controls = DrivingControls(ui->transform(), "ParkingCupUI");
    controls.engine->onClick.AddPersistentListener([] {
        if (vehicle::Vehicle* v = FindObjectOfType<vehicle::Vehicle>()) v->KillOrStartEngine();
    });
    BackToMenu(ui->transform());

    GameObject* go = GameObject::Create("ParkingCup");
    auto* cup = go->AddComponent<ParkingCupManager>();
    cup->pftAngleMinThreshold = w.angleMin;
    cup->pftAngleMaxThreshold = w.angleMax;
    GameObject* timer = Widget("Timer", ui->transform());
    Place(timer, {0.5f, 1}, {0, -20}, {260, 48});
    timer->AddComponent<Image>()->color = Color(0, 0, 0, 0.55f);
    cup->timerText = Caption(timer->transform(), "Time: 00:00", 26);
    GameObject* result = Widget("Result", ui->transform());
    Place(result, {0.5f, 0.5f}, {0, 40}, {520, 260});
    result->AddComponent<Image>()->color = Color(0.1f, 0.12f, 0.16f, 0.92f);
    auto line = [&](const char* name, float y) {
        Text* t = Label(name, result->transform(), "", 24);
        Place(t->gameObject(), {0.5f, 1}, {0, y}, {480, 40});
        return t;
    };
    line("Title", -16)->text = "Parking result";
    cup->distText = line("Distance", -70);
    cup->angleText = line("Angle", -115);
    cup->hitcountText = line("Hits", -160);
    cup->timerElapsedText = line("Time", -205);
    cup->parkingCupUI = result;

    GameObject* bay = Volume("Bay", w.bay, Color(0.95f, 0.95f, 0.95f));
    auto* park = bay->AddComponent<ParkCollider>();
    GameObject* centre = GameObject::Create("BayCentre", bay->transform());
    centre->transform()->set_position(w.bayCentre);
    park->center = centre->transform();
    GameObject* obstacles = GameObject::Create("Obstacles");
    for (size_t i = 0; i < w.obstacles.size(); ++i)
        Solid("Obstacle" + std::to_string(i), w.obstacles[i], Color(0.95f, 0.45f, 0.1f), obstacles->transform())
            ->AddComponent<ObstacleCollider>();
}

}  // namespace

void RegisterEventScenes() {
    SceneManager::RegisterScene(kCoinEventScene, [](Scene) { BuildCoinEventScene(); });
    SceneManager::RegisterScene(kParkingCupScene, [](Scene) { BuildParkingCupScene(); });
}

}  // namespace scenes
