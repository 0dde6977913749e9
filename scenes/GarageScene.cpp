#include "scenes/GarageScene.h"

#include "engine/Engine.h"
#include "engine/media/AudioSource.h"
#include "engine/media/Camera.h"
#include "engine/media/Light.h"
#include "engine/media/Material.h"
#include "engine/media/Mesh.h"
#include "engine/media/MeshFilter.h"
#include "engine/media/MeshRenderer.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/UITree.h"
#include "game/menu/BusBuyManager.h"
#include "game/menu/BusInitializer.h"
#include "game/menu/ControllerGarage.h"
#include "game/menu/ControllerGarageBus.h"
#include "game/menu/ControllerGarageOtherItem.h"
#include "game/menu/CustomPaint.h"
#include "game/menu/GarageViewController.h"
#include "game/menu/ItemPropsAllBuyManager.h"
#include "game/menu/MenuBusSpawner.h"
#include "game/player/catalog/CatalogLoader.h"
#include "game/GameSettings.h"
#include "scenes/BusModel.h"
#include "scenes/UiBuild.h"

namespace scenes {

using namespace engine;
using namespace game;

namespace {

constexpr int kPaintPrice = 5000;

std::shared_ptr<Material> Mat(const std::string& name, Color color) {
    auto m = std::make_shared<Material>("Standard");
    m->name = name;
    m->set_color(color);
    return m;
}

GameObject* Mount(const std::string& name, Transform* parent, Vector3 at) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->set_localPosition(at);
    return go;
}

// The bus model on the garage stage: the body with its paint and glass slots, and the mounts
// of bumper, headlight and wheels where the driven bus has them.
Prefab ShowModel(const Bus& bus, std::shared_ptr<GarageCatalogues> garage, std::vector<Bus> all) {
    return [bus, garage, all](GameObject& root) {
        root.name = bus.busID;
        GameObject* body = GameObject::Create("Body", root.transform());
        const BusShape shape = ShapeOf(bus);
        body->AddComponent<MeshFilter>()->sharedMesh = ShellMesh(bus.busID, shape);
        AddBusFittings(body, shape, nullptr);
        auto* renderer = body->AddComponent<MeshRenderer>();
        auto paint = Mat("BusPaint", bus.skins.empty() ? Color(0.95f, 0.62f, 0.12f) : Color::white());
        if (!bus.skins.empty()) paint->SetTexture("_MainTex", bus.skins.front().skinTexture);
        auto glass = Mat("BusGlass", {0.8f, 0.9f, 1.f});
        if (!bus.skins.empty()) glass->SetTexture("_MainTex", bus.skins.front().glassTexture);
        renderer->set_sharedMaterials({paint, glass, Mat("BusGlassRear", {0.8f, 0.9f, 1.f})});
        auto* dress = root.AddComponent<BusInitializer>();
        dress->busId = bus.busID;
        dress->busRenderer = renderer;
        dress->skinIndex = 0;
        dress->glassIndex = 1;
        dress->multiGlass = true;
        dress->glassIndex2 = 2;
        dress->bumperSpawnPos = Mount("BumperMount", root.transform(), {0, 0, 0})->transform();
        dress->bumperData = garage->BumpersOf(bus.busID);
        dress->bumperSO = garage->bumper;
        dress->lightSpawnPos = Mount("LightMount", root.transform(), {0, 1.f, shape.size.z / 2 + 0.05f})->transform();
        dress->lightSO = garage->light;
        for (std::size_t i = 0; i < shape.wheels.size(); ++i) {
            GameObject* point = Mount("WheelPoint" + std::to_string(i), root.transform(), shape.wheels[i]);
            dress->wheelsPos.push_back(point->transform());
            // The bus's own wheel, hanging at the suspension's rest length as on the road.
            DressWheel(Mount("Wheel", point->transform(), {0, -0.3f, 0}), shape);
        }
        dress->buses = all;
    };
}

// A bare rectangle at a fraction of its parent.
GameObject* Spot(const std::string& name, GameObject* parent, Vector2 min, Vector2 max) {
    GameObject* go = GameObject::Create(name, parent->transform());
    go->AddComponent<RectTransform>();
    ui::Region(go, min, max);
    return go;
}

// One list row: icon, name and the three marks of a garage list, side by side.
ItemPrefabDataHolder* Row(GameObject& root) {
    root.AddComponent<RectTransform>()->set_sizeDelta({360, 44});
    root.AddComponent<Image>();
    root.AddComponent<engine::Button>();
    auto* data = root.AddComponent<ItemPrefabDataHolder>();
    data->selectedFullObj = Spot("Viewing", &root, {0, 0}, {0.03f, 1});
    data->selectedFullObj->AddComponent<Image>()->color = Color(0.93f, 0.76f, 0.25f, 1.f);
    data->selectedFullObj->SetActive(false);
    data->itemIcon = Spot("Icon", &root, {0.04f, 0.1f}, {0.14f, 0.9f})->AddComponent<Image>();
    data->itemNameText = Spot("Name", &root, {0.15f, 0}, {0.68f, 1})->AddComponent<Text>();
    data->itemNameText->fontSize = 18;
    data->itemNameText->alignment = TextAnchor::MiddleLeft;
    data->itemNameText->color = Color::black();
    auto mark = [&](const std::string& name, const std::string& text, Vector2 min, Vector2 max, Color color) {
        GameObject* m = Spot(name, &root, min, max);
        Text* t = Spot("Label", m, {0, 0}, {1, 1})->AddComponent<Text>();
        t->text = text;
        t->fontSize = 14;
        t->alignment = TextAnchor::MiddleCenter;
        t->color = color;
        m->SetActive(false);
        return m;
    };
    data->lockUnlockObj = mark("Lock", "locked", {0.68f, 0}, {0.84f, 1}, Color(0.6f, 0.1f, 0.1f, 1.f));
    data->selectedGreenObj = mark("Fitted", "fitted", {0.84f, 0}, {1, 1}, Color(0.1f, 0.5f, 0.15f, 1.f));
    return data;
}

// A popup in the middle of the screen, over everything made before it.
GameObject* Popup(const std::string& name, GameObject* canvas, const std::string& message, Text** text = nullptr) {
    GameObject* p = ui::Panel(name, canvas, false);
    ui::Region(p, {0.3f, 0.3f}, {0.7f, 0.7f});
    p->AddComponent<Image>()->color = Color(0.12f, 0.13f, 0.16f, 0.96f);
    Text* t = ui::Label("Message", p, message);
    if (text) *text = t;
    return p;
}

void BuildStage(ControllerGarage* hub, ControllerGarageBus* page, GameObject* canvas) {
    GameObject* stage = GameObject::Create("GarageStage");
    GameObject* floor = GameObject::Create("Floor", stage->transform());
    floor->AddComponent<MeshFilter>()->sharedMesh = Mesh::Box({18, 0.2f, 18}, {0, -0.1f, 0});
    floor->AddComponent<MeshRenderer>()->set_sharedMaterials({Mat("GarageFloor", {0.32f, 0.33f, 0.36f})});
    GameObject* sun = GameObject::Create("Light", stage->transform());
    sun->transform()->set_rotation(Quaternion::Euler({50, -30, 0}));
    sun->AddComponent<Light>();
    page->busHolder = GameObject::Create("BusHolder", stage->transform())->transform();
    page->busHolder->set_localPosition({0, 0.8f, 0});  // the wheels on the floor

    auto* view = stage->AddComponent<GarageViewController>();
    GameObject* pivot = GameObject::Create("CamHolder", stage->transform());
    view->camHolder = pivot->transform();
    view->cameraPosDefault = Mount("CameraPosDefault", pivot->transform(), {9, 5, 12})->transform();
    view->cameraPosDefault->set_rotation(Quaternion::Euler({18, 217, 0}));
    view->cameraPosCharm = Mount("CameraPosCharm", pivot->transform(), {0.6f, 2.6f, 2.8f})->transform();
    view->cameraPosCharm->set_rotation(Quaternion::Euler({10, 0, 0}));
    GameObject* cam = GameObject::Create("MainCamera", pivot->transform());
    cam->transform()->set_position(view->cameraPosDefault->position());
    cam->transform()->set_rotation(view->cameraPosDefault->rotation());
    view->mainCam = cam->AddComponent<Camera>();
    view->mainCam->clearFlags = CameraClearFlags::SolidColor;
    view->mainCam->backgroundColor = {0.16f, 0.17f, 0.2f, 1.f};
    view->cameraAnimDuration = 0.6f;
    view->smoothness = 0.4f;

    // The swipe area fills the screen behind the panels.
    GameObject* swipe = ui::Panel("SwipeArea", canvas);
    ui::Region(swipe, {0.3f, 0.12f}, {0.98f, 0.88f});
    swipe->AddComponent<Image>()->color = Color(0, 0, 0, 0);
    Ref<GarageViewController> v = view;
    swipe->AddComponent<EventTrigger>()->Add(EventTriggerType::Drag, [v](PointerEventData& d) {
        if (v) v->OnSwipe(d.delta);
    });
    view->inputArea = swipe;
    hub->cameraRelatedStuff = view;

    // The charm hangs in the cab, close to the close-up camera.
    GameObject* charmPoint = Mount("CharmPoint", stage->transform(), {0.6f, 2.4f, 4.6f});
    (void)charmPoint;
}

}  // namespace

void BuildGarageScene() {
    auto buses = CatalogLoader::Buses();
    auto garage = CatalogLoader::Garage();
    // The garage's own copy: its buses carry the garage's show models.
    auto catalogue = std::make_shared<AllBusesScriptable>();
    catalogue->normalBusSO = buses->normalBusSO ? std::make_shared<BusData>(*buses->normalBusSO) : nullptr;
    catalogue->premiumBusSO = buses->premiumBusSO ? std::make_shared<PremiumBusData>(*buses->premiumBusSO) : nullptr;
    std::vector<Bus> all = AllBuses(*catalogue);
    if (catalogue->normalBusSO)
        for (Bus& b : catalogue->normalBusSO->buses) b.showBusPrefab = ShowModel(b, garage, all);
    if (catalogue->premiumBusSO)
        for (auto& p : catalogue->premiumBusSO->buses) p.packBus.showBusPrefab = ShowModel(p.packBus, garage, all);

    GameObject* canvas = ui::Canvas("GarageCanvas");
    auto* hub = canvas->AddComponent<ControllerGarage>();
    hub->mainMenuSceneName = "Menu";
    hub->garageBuses = catalogue;
    auto* props = canvas->AddComponent<ItemPropsAllBuyManager>();
    props->catalogues = garage;
    hub->propsBuyManager = props;
    hub->busBuyManager = canvas->AddComponent<BusBuyManager>();
    auto* page = canvas->AddComponent<ControllerGarageBus>();
    hub->controllerGarageBus = page;

    // The top bar: back, title, the player's name and balances, the coin ad.
    GameObject* top = Spot("Top", canvas, {0.02f, 0.9f}, {0.98f, 0.99f});
    auto label = [&](const std::string& name, Vector2 min, Vector2 max, const std::string& text = {}) {
        Text* t = Spot(name, top, min, max)->AddComponent<Text>();
        t->text = text;
        t->fontSize = 20;
        t->alignment = TextAnchor::MiddleCenter;
        t->color = Color::white();
        return t;
    };
    auto button = [&](const std::string& name, Vector2 min, Vector2 max, const std::string& caption, std::function<void()> fn) {
        GameObject* b = Spot(name, top, min, max);
        b->AddComponent<Image>()->color = Color(0.93f, 0.76f, 0.25f, 1.f);
        Text* t = Spot("Label", b, {0, 0}, {1, 1})->AddComponent<Text>();
        t->text = caption;
        t->fontSize = 18;
        t->alignment = TextAnchor::MiddleCenter;
        t->color = Color::black();
        b->AddComponent<engine::Button>()->onClick.AddPersistentListener(std::move(fn));
    };
    button("Back", {0, 0}, {0.1f, 1}, "Back", [hub] { hub->ButtonBackToMainDashboard(); });
    hub->menuNameText = label("Title", {0.12f, 0}, {0.4f, 1}, "Garage");
    hub->usernameText = label("Name", {0.4f, 0}, {0.6f, 1});
    hub->coinText = label("Coins", {0.6f, 0}, {0.72f, 1});
    hub->cashText = label("Cash", {0.72f, 0}, {0.84f, 1});
    button("CoinAd", {0.86f, 0}, {1, 1}, "+100 coins", [hub] { hub->CoinIncreaseAdsBtn(); });

    BuildStage(hub, page, canvas);

    GameObject* dashboard = ui::Panel("Dashboard", canvas);
    ui::Region(dashboard, {0.02f, 0.1f}, {0.28f, 0.86f});
    hub->mainDashboard = dashboard;
    GameObject* category = ui::Panel("Page", canvas, false);
    ui::Region(category, {0.02f, 0.1f}, {0.28f, 0.86f});
    hub->customizeDashboard = category;
    hub->customizeDashboardContentHolder = ui::Panel("List", category)->transform();
    // Catalogue skins have no price of their own: a paint row costs the template's price.
    hub->itemPrefab = [](GameObject& root) { Row(root)->itemPrice = kPaintPrice; };

    // Bus details.
    GameObject* busDetails = ui::Panel("BusDetails", canvas, false);
    ui::Region(busDetails, {0.7f, 0.1f}, {0.98f, 0.86f});
    page->busDetailsPopup = busDetails;
    hub->busDetailsPopup = busDetails;
    page->busNameText = ui::Label("Name", busDetails);
    page->busBrandName = ui::Label("Brand", busDetails);
    page->busPriceText = ui::Label("Price", busDetails);
    auto slider = [&](const std::string& name) {
        GameObject* bar = ui::Panel(name, busDetails);
        ui::FixedHeight(bar, 18);
        return bar->AddComponent<Slider>();
    };
    page->busSpeedSlider = slider("Speed");
    page->busAcclerationSlider = slider("Acceleration");
    page->busFuelSlider = slider("Fuel");
    page->buyBtnText = ui::Button("Buy", busDetails, "Buy Now", [page] { page->ButtonBuyBus(); })
                           ->GetComponentInChildren<Text>(true);
    page->menuName = "Buses";
    page->itemPrefab = [](GameObject& root) {
        ItemPrefabDataHolder* row = Row(root);
        auto* tile = root.AddComponent<BusDataHolder>();
        tile->dataHolder = row;
        Ref<BusDataHolder> t = tile;
        root.GetComponent<engine::Button>()->onClick.AddPersistentListener([t] {
            if (t) t->ItemBtn();
        });
    };
    page->itemDividerPrefab = [](GameObject& root) {
        root.AddComponent<RectTransform>()->set_sizeDelta({360, 12});
        ui::Label("Label", &root, "-");
    };

    // Accessory details, shared by the seven pages.
    GameObject* itemDetails = ui::Panel("ItemDetails", canvas, false);
    ui::Region(itemDetails, {0.7f, 0.1f}, {0.98f, 0.86f});
    hub->otherItemDetailsPopup = itemDetails;
    Text* itemName = ui::Label("Name", itemDetails);
    Text* itemPrice = ui::Label("Price", itemDetails);
    Image* steeringImage = ui::Picture("SteeringImage", itemDetails);
    hub->itemBuyBtnText =
        ui::Button("Select", itemDetails, "Select", [hub] { hub->Btn_SelectItem(); })->GetComponentInChildren<Text>(true);

    auto* horn = canvas->AddComponent<AudioSource>();
    GameObject* charmPoint = FindChild(GameObject::Find("GarageStage"), "CharmPoint");
    auto page7 = [&](auto* p, const std::string& button, const std::string& title, auto so) {
        p->itemNameText = itemName;
        p->itemPriceText = itemPrice;
        p->detailsPopup = itemDetails;
        p->menuName = title;
        p->SO = so;
        ui::Button(button, dashboard, title, [p] { p->ButtonItem(); });
    };
    ui::Button("Buses", dashboard, "Buses", [page] { page->ButtonBus(); });
    auto* steering = canvas->AddComponent<ControllerGarageSteering>();
    steering->steeringImage = steeringImage;
    page7(steering, "Steering", "Steering wheels", garage->steering);
    page7(canvas->AddComponent<ControllerGarageWheel>(), "Wheels", "Wheels", garage->wheel);
    auto* horns = canvas->AddComponent<ControllerGarageHorn>();
    horns->audioSourceHorn = horn;
    page7(horns, "Horns", "Horns", garage->horn);
    page7(canvas->AddComponent<ControllerGarageLight>(), "Headlights", "Headlights", garage->light);
    auto* charm = canvas->AddComponent<ControllerGarageCharm>();
    if (charmPoint) charm->prefabSpawnPos = charmPoint->transform();
    page7(charm, "Charms", "Charms", garage->charm);
    page7(canvas->AddComponent<ControllerGarageBumper>(), "Bumpers", "Bumpers", garage->bumper);
    page7(canvas->AddComponent<ControllerGarageFuel>(), "FuelTanks", "Fuel tanks", garage->fuel);

    // Gallery skin panel.
    GameObject* skinPanel = ui::Panel("GallerySkin", canvas, false);
    auto* paint = skinPanel->AddComponent<CustomPaint>();
    paint->texturePanel = skinPanel;
    paint->errorUI = ui::Panel("Error", skinPanel, false);
    paint->errorText = ui::Label("Text", paint->errorUI);
    paint->bodyImage = ui::Picture("Body", skinPanel);
    paint->glassImage = ui::Picture("Glass", skinPanel);
    ui::Button("PickBody", skinPanel, "Body picture", [paint] { paint->SelectBody(); });
    ui::Button("PickGlass", skinPanel, "Glass picture", [paint] { paint->SelectGlass(); });
    auto* paintPage = canvas->AddComponent<ControllerGaragePaint>();
    paintPage->itemNameText = itemName;
    paintPage->itemPriceText = itemPrice;
    paintPage->detailsPopup = itemDetails;
    paintPage->menuName = "Paint";
    paintPage->skinTemplateURL = GameSettings::GetString("skinTemplateUrl", "https://example.com/citybus/skin-templates");
    paintPage->defaultIcon = garage->steering->defaultIcon;
    ui::Button("Apply", skinPanel, "Apply", [paintPage] { paintPage->CustomSkinAdsShowBtn(); });
    ui::Button("Template", skinPanel, "Skin template", [paintPage] { paintPage->OnTemplate(); });
    ui::Button("Reset", skinPanel, "Remove", [paint] { paint->ResetSkin(); });
    ui::Button("Close", skinPanel, "Close", [skinPanel] { skinPanel->SetActive(false); });
    // The paint page opens with its way to the gallery skin panel.
    GameObject* browse = ui::Panel("Browse", category, false);
    ui::Button("GallerySkin", browse, "Gallery skin", [skinPanel] { skinPanel->SetActive(true); });
    paintPage->browseLibrary = browse;
    FindChildComponent<engine::Button>(canvas, "Top/Back")->onClick.AddPersistentListener([browse] { browse->SetActive(false); });
    ui::Button("Paint", dashboard, "Paint", [paintPage] { paintPage->ButtonItem(); });
    hub->customPaint = paint;

    // Purchase popups, above everything.
    GameObject* confirm = Popup("ConfirmPopup", canvas, "", nullptr);
    hub->buyConfirmPopup = confirm;
    hub->confirmationText = confirm->GetComponentInChildren<Text>(true);
    hub->buyConfirmButton = ui::Button("Confirm", confirm, "Buy");
    ui::Button("Cancel", confirm, "Cancel", [confirm] { confirm->SetActive(false); });
    GameObject* poor = Popup("NotEnoughCoins", canvas, "Not enough coins");
    ui::Button("Ok", poor, "OK", [poor] { poor->SetActive(false); });
    hub->insufficientCoinPopup = poor;
    Text* message = nullptr;
    GameObject* done = Popup("MessagePopup", canvas, "", &message);
    ui::Button("Ok", done, "OK", [done] { done->SetActive(false); });
    hub->buyMessagePopup = done;
    hub->buyMessageText = message;
    hub->loadingPopup = Popup("LoadingPopup", canvas, "Please wait...");
}

}  // namespace scenes
