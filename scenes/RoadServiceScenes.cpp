#include "scenes/RoadServiceScenes.h"

#include <memory>

#include "engine/Engine.h"
#include "engine/media/Material.h"
#include "engine/media/Mesh.h"
#include "engine/media/MeshFilter.h"
#include "engine/media/MeshRenderer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UI.h"
#include "game/driving/CarWashTriggerPayment.h"
#include "game/driving/GameController.h"
#include "game/driving/GameUIController.h"
#include "game/driving/HumanCarWashScript.h"
#include "game/driving/RepairService.h"
#include "game/driving/RepairServiceView.h"
#include "game/driving/RoadServicesLayout.h"
#include "game/driving/TollPlazaPole.h"
#include "game/driving/TriggerPass.h"
#include "game/driving/WashingMachine.h"
#include "scenes/UiBuild.h"

namespace scenes {

using namespace engine;
using namespace game;

namespace {

constexpr int kBusLayer = 8;

using ui::Place;
using ui::Widget;

Text* Label(const std::string& name, Transform* parent, const std::string& text = "") {
    return ui::FreeLabel(name, parent, text);
}

Button* MakeButton(const std::string& name, Transform* parent, const std::string& caption) {
    GameObject* go = Widget(name, parent);
    go->AddComponent<Image>();
    Text* t = Label("Text", go->transform(), caption);
    t->GetComponent<RectTransform>()->FillParent();
    t->alignment = TextAnchor::MiddleCenter;
    return go->AddComponent<Button>();
}

// A popup in the middle of the screen, its lines and buttons one under another.
GameObject* Popup(const std::string& name, Transform* popups) {
    GameObject* p = Widget(name, popups);
    p->AddComponent<Image>()->color = Color(0.1f, 0.12f, 0.16f, 0.94f);
    Place(p, {0.5f, 0.5f}, {0, 0}, {560, 380});
    auto* column = p->AddComponent<VerticalLayoutGroup>();
    column->padding = 12;
    column->spacing = 6;
    column->controlChildSize = true;
    p->SetActive(false);
    return p;
}

// Children of a popup made after it: each line as tall as the popup's rows.
void Rows(GameObject* popup) {
    for (Transform* item : popup->transform()->children())
        if (auto* rt = item->gameObject()->GetComponent<RectTransform>()) rt->set_sizeDelta({rt->sizeDelta().x, 34});
}

void CloseButton(GameObject* popup, GameUIController* ui) {
    Ref<GameObject> parent = ui->popupParent;
    MakeButton("Close", popup->transform(), "CLOSE")->onClick.AddPersistentListener([popup, parent] {
        popup->SetActive(false);
        if (parent) parent->SetActive(false);
    });
}

void BuildPopups(GameUIController* ui) {
    Transform* popups = ui->popupParent->transform();

    GameObject* toll = Popup("TollPopup", popups);
    ui->tollPopup = toll;
    ui->tollInfoText = Label("TollInfo", toll->transform());
    ui->tollPanelCurrentMoneyText = Label("CurrentMoney", toll->transform());
    ui->tollCostText = Label("Cost", toll->transform());
    ui->tollCoinPayBtn = MakeButton("CoinPay", toll->transform(), "PAY");
    ui->tollWatchAdPayBtn = MakeButton("WatchAd", toll->transform(), "WATCH AD");
    Rows(toll);

    GameObject* fuel = Popup("FuelPopup", popups);
    ui->fuelPopup = fuel;
    GameObject* slider = Widget("FuelSlider", fuel->transform());
    slider->AddComponent<Image>();
    ui->fuelSlider = slider->AddComponent<Slider>();
    ui->fuelSlider->interactable = false;  // it shows the tank; the pump fills it
    ui->fuelSliderValueTxt = Label("FuelLevel", fuel->transform());
    ui->fuelPanelCurrentMoneyText = Label("CurrentMoney", fuel->transform());
    ui->fuelCoinPayTxt = Label("Price", fuel->transform());
    ui->fuelStartStopBtn = MakeButton("StartStop", fuel->transform(), "Start");
    ui->fuelStartStopTxt = ui->fuelStartStopBtn->GetComponentInChildren<Text>(true);
    ui->fuelCoinPayBtn = MakeButton("CoinPay", fuel->transform(), "PAY");
    ui->fuelWatchAdPayBtn = MakeButton("WatchAd", fuel->transform(), "WATCH AD");
    Rows(fuel);

    GameObject* wash = Popup("CarWashPopup", popups);
    ui->carWashPopup = wash;
    ui->carWashPanelCurrentMoneyText = Label("CurrentMoney", wash->transform());
    ui->carWashNormalCostText = Label("NormalCost", wash->transform());
    ui->carWashSpecialCostText = Label("SpecialCost", wash->transform());
    ui->carWashNormalPayBtn = MakeButton("NormalPay", wash->transform(), "NORMAL WASH");
    ui->carWashSpecialPayBtn = MakeButton("SpecialPay", wash->transform(), "SPECIAL WASH");
    CloseButton(wash, ui);
    Rows(wash);

    GameObject* emergency = Popup("EmergencyFuelPopup", popups);
    ui->emergencyFuelPopup = emergency;
    Label("Title", emergency->transform(), "Emergency fuel");
    ui->emergencyFuelCurrentCoinText = Label("CurrentCoins", emergency->transform());
    ui->emergencyFuelCostText = Label("Cost", emergency->transform());
    ui->emergencyFuelPayCoinBtn = MakeButton("PayCoin", emergency->transform(), "PAY");
    ui->emergencyFuelPayAdsBtn = MakeButton("PayAds", emergency->transform(), "WATCH AD");
    CloseButton(emergency, ui);
    Rows(emergency);

    GameObject* traffic = Popup("TrafficResetPopup", popups);
    ui->trafficResetPopup = traffic;
    Label("Title", traffic->transform(), "Reset the traffic");
    ui->trafficResetCurrentCoinText = Label("CurrentCoins", traffic->transform());
    ui->trafficResetCostText = Label("Cost", traffic->transform());
    ui->trafficResetCoinPayBtn = MakeButton("CoinPay", traffic->transform(), "PAY");
    ui->trafficResetAdsPayBtn = MakeButton("AdsPay", traffic->transform(), "WATCH AD");
    CloseButton(traffic, ui);
    Rows(traffic);

    // The shared low-balance popup: over the expense popup, which stays.
    if (GameObject* low = ui->insufficientCoinPopup.get()) {
        low->transform()->SetAsLastSibling();
        low->AddComponent<Image>()->color = Color(0.25f, 0.08f, 0.08f, 0.96f);
        Place(low, {0.5f, 0.5f}, {0, 0}, {420, 140});
        auto* column = low->AddComponent<VerticalLayoutGroup>();
        column->padding = 12;
        column->spacing = 6;
        column->controlChildSize = true;
        Label("Message", low->transform(), "Not enough coins");
        MakeButton("Ok", low->transform(), "OK")->onClick.AddPersistentListener([low] { low->SetActive(false); });
        Rows(low);
    }

    Text* error = Label("RoadPaymentError", popups);
    error->color = Color(1.f, 0.45f, 0.4f, 1.f);
    error->alignment = TextAnchor::MiddleCenter;
    Place(error->gameObject(), {0.5f, 0.5f}, {0, -220}, {640, 36});
    error->gameObject()->SetActive(false);
    ui->roadPaymentErrorText = error;
}

void BuildServicesPanel(GameUIController* ui, RepairService* service) {
    Transform* root = ui->popupParent->transform()->parent();
    GameObject* panel = Widget("ServicesPanel", root);
    panel->AddComponent<Image>()->color = Color(0.1f, 0.12f, 0.16f, 0.9f);
    Place(panel, {0, 0.5f}, {20, 40}, {220, 250});
    auto* column = panel->AddComponent<VerticalLayoutGroup>();
    column->padding = 8;
    column->spacing = 6;
    column->controlChildSize = true;
    auto* view = panel->AddComponent<RepairServiceView>();
    view->craneButton = MakeButton("Crane", panel->transform(), "CRANE");
    Button* fuel = MakeButton("Fuel", panel->transform(), "FUEL");
    Button* traffic = MakeButton("Traffic", panel->transform(), "TRAFFIC");
    Button* wash = MakeButton("Wash", panel->transform(), "WASH");
    Button* close = MakeButton("Close", panel->transform(), "CLOSE");
    Rows(panel);
    view->fuelButton = fuel;
    view->trafficButton = traffic;
    view->dirtButton = wash;
    ui->emergencyFuelServiceBtn = fuel;
    ui->trafficResetServiceBtn = traffic;
    ui->carWashServiceBtn = wash;
    // Choosing a service puts the panel away behind its popup.
    auto choose = [panel](Button* b, std::function<void()> fn) {
        b->onClick.AddPersistentListener([panel, fn] {
            panel->SetActive(false);
            fn();
        });
    };
    choose(fuel, [service] { service->EmergencyFuelService(); });
    choose(traffic, [service] { service->ResetTrafficService(); });
    choose(wash, [service] { service->CarWash(); });
    close->onClick.AddPersistentListener([panel] { panel->SetActive(false); });
    panel->SetActive(false);

    Button* open = MakeButton("ServicesButton", root, "SERVICES");
    Place(open->gameObject(), {0, 1}, {460, -20}, {140, 64});
    open->onClick.AddPersistentListener(service, "RepairServiceBtn", [service] { service->RepairServiceBtn(); });
    open->onClick.AddPersistentListener([panel] { panel->SetActive(true); });
}

void Looks(GameObject* go, Vector3 size, Color color) {
    go->AddComponent<MeshFilter>()->sharedMesh = Mesh::Box(size, {});
    auto material = std::make_shared<Material>("Standard");
    material->set_color(color);
    go->AddComponent<MeshRenderer>()->set_sharedMaterials({material});
}

BoxCollider* Volume(const std::string& name, const RouteBox& b, Transform* parent) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->set_position(b.center);
    go->transform()->set_rotation(Quaternion::Euler(Vector3(0, b.yaw, 0)));
    auto* box = go->AddComponent<BoxCollider>();
    box->size = b.size;
    box->isTrigger = true;
    return box;
}

}  // namespace

void BuildRoadServices(GameController* hub, const std::string& motherSceneName) {
    if (!hub || !hub->gameUIController || !hub->gameUIController->popupParent) return;
    auto layout = RoadServicesLayout::ForMotherScene(motherSceneName);
    auto* service = hub->gameObject()->AddComponent<RepairService>();
    service->emergencyFuelCost = layout->prices.emergencyFuelCost;
    service->trafficRestCost = layout->prices.trafficRestCost;
    service->normalWashCost = layout->prices.normalWashCost;
    service->specialWashCost = layout->prices.specialWashCost;
    hub->repairService = service;
    BuildPopups(hub->gameUIController.get());
    BuildServicesPanel(hub->gameUIController.get(), service);
}

void BuildRoadServiceZones(const std::string& motherSceneName, const std::string& subSceneName) {
    auto layout = RoadServicesLayout::ForMotherScene(motherSceneName);
    for (const auto& t : layout->tollPlazas) {
        if (t.subScene != subSceneName) continue;
        GameObject* root = GameObject::Create("TollPlaza " + t.name);
        auto* pass = Volume("TollZone", t.volume, root->transform())->gameObject()->AddComponent<TriggerPass>();
        pass->tollName = t.name;
        pass->triggerPassType = TriggerPassType::TollPlaza;
        pass->targetedLayerValue = kBusLayer;
        pass->amountToPay = t.fee;
        // The pole turns about its foot on the road's edge; the arm reaches across the road.
        GameObject* pole = GameObject::Create("BarrierPole", root->transform());
        pole->transform()->set_position(t.pole);
        pole->transform()->set_rotation(Quaternion::Euler(Vector3(0, t.yaw, 0)));
        GameObject* arm = GameObject::Create("Arm", pole->transform());
        arm->transform()->set_localPosition({-t.volume.size.x / 2, 0, 0});
        Looks(arm, {t.volume.size.x, 0.3f, 0.3f}, Color(0.9f, 0.15f, 0.1f));
        pass->barrierPoleToStopBus = pole->AddComponent<TollPlazaPole>();
    }
    for (const auto& f : layout->fuelPumps) {
        if (f.subScene != subSceneName) continue;
        GameObject* root = GameObject::Create("FuelPump " + f.name);
        auto* pass = Volume("PumpZone", f.volume, root->transform())->gameObject()->AddComponent<TriggerPass>();
        pass->tollName = f.name;
        pass->triggerPassType = TriggerPassType::FuelPump;
        pass->targetedLayerValue = kBusLayer;
        GameObject* pump = GameObject::Create("Pump", root->transform());
        pump->transform()->set_position(f.volume.center + Vector3(f.volume.size.x / 2 + 1.5f, 0, 0));
        Looks(pump, {1.f, 2.f, 1.f}, Color(0.2f, 0.55f, 0.25f));
    }
    for (const auto& c : layout->carWashes) {
        if (c.subScene != subSceneName) continue;
        GameObject* root = GameObject::Create("CarWash " + c.name);
        auto* entrance =
            Volume("Entrance", c.entrance, root->transform())->gameObject()->AddComponent<CarWashTriggerPayment>();
        entrance->normalWashCost = c.normalWashCost;
        entrance->specialWashCost = c.specialWashCost;
        BoxCollider* volume = Volume("Machine", c.machine, root->transform());
        auto* machine = volume->gameObject()->AddComponent<WashingMachine>();
        machine->col = volume;
        machine->machineOnDuration = c.machineOnDuration;
        for (int i = 0; i < 2; ++i) {
            GameObject* brush = GameObject::Create("Brush" + std::to_string(i), volume->transform());
            brush->transform()->set_localPosition({(i == 0 ? -1.f : 1.f) * (c.machine.size.x / 2 + 0.5f), 1.5f, 0});
            Looks(brush, {0.6f, 3.f, 0.6f}, Color(0.2f, 0.4f, 0.9f));
            machine->foamObject.push_back(brush);
        }
        for (int i = 0; i < 4; ++i) {
            GameObject* bubbles = GameObject::Create("Bubbles" + std::to_string(i), volume->transform());
            bubbles->SetActive(false);
            machine->bubbleParticles.push_back(bubbles);
        }
        Ref<WashingMachine> m(machine);
        entrance->OnPaymentDone.AddPersistentListener(machine, "StartMachine", [m](bool special) {
            if (m) m->StartMachine(special);
        });
        GameObject::Create("Attendant", root->transform())->AddComponent<HumanCarWashScript>();
    }
}

}  // namespace scenes
