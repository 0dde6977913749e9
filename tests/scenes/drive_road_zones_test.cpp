// The road's zones and the services panel on their own, in the route scene Ardenmoor Central ->
// Costavel with the bus put where a drive would bring it: when the toll popup opens, what the
// pump refuses, the bus counted as one however many colliders it has, the panel's buttons, and
// what emergency fuel gives.
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/ads/AdManager.h"
#include "game/driving/BusController.h"
#include "game/driving/BusUiController.h"
#include "game/driving/InfoView.h"
#include "game/shared/CurrencyController.h"
#include "game/driving/GameUIController.h"
#include "game/driving/RepairService.h"
#include "game/driving/RepairServiceView.h"
#include "game/driving/TollPlazaPole.h"
#include "game/driving/TrafficControlCenter.h"
#include "game/driving/TriggerPass.h"
#include "game/driving/WashingMachine.h"
#include "packages/traffic/LaneGraph.h"
#include "packages/traffic/TrafficSceneManager.h"
#include "packages/traffic/TrafficSpawner.h"
#include "game/player/Global.h"
#include "packages/vehicle/Vehicle.h"
#include "tests/scenes/drive_fixture.h"

using namespace engine;
using namespace game;

namespace {

class RoadZones : public citybus::test::DriveTest {
protected:
    void SetUp() override {
        DriveTest::SetUp();
        PlayerPrefs::SetString("bs", "bus2");
        // No ad network: a rewarded request pays at once.
        GameObject::Create("Ads")->AddComponent<AdManager>();
        Select(0, 1);
        SceneManager::LoadScene(GlobalData::SELECTED_MOTHER_SCENE_NAME);
        ASSERT_TRUE(MainLoop::RunUntil([] { return vehicle::VehicleManager::activePlayerVehicle() != nullptr; }, 30));
        MainLoop::RunFor(1.0);
        bus = vehicle::VehicleManager::activePlayerVehicle();
        bus->Rigid()->isKinematic = true;  // put where a drive would bring it
        bus->useFuelConsumption = false;   // the tank holds what a case sets
        bus->StartEngine();
        ui = GameController::instance->gameUIController.get();
    }
    TriggerPass* Zone(TriggerPassType type) {
        for (auto* z : FindObjectsOfType<TriggerPass>())
            if (z->triggerPassType == type) return z;
        return nullptr;
    }
    void MoveBusTo(Vector3 at) {
        bus->transform()->set_position(at);
        MainLoop::Step(3);
    }
    // A second collider of the bus, as a bumper would be.
    GameObject* Bumper() {
        GameObject* part = GameObject::Create("Bumper", bus->transform());
        part->layer = 8;
        part->transform()->set_localPosition({0, 1, 6.5f});
        part->AddComponent<BoxCollider>()->size = {2.4f, 0.6f, 0.6f};
        return part;
    }
    std::string Bar() const {
        auto* info = InfoView::instance.get();
        return info && info->infoText && info->infoText->gameObject()->activeInHierarchy() ? info->infoText->text : "";
    }
    vehicle::Vehicle* bus = nullptr;
    GameUIController* ui = nullptr;
};

TEST_F(RoadZones, TheTollStopsTheBusAndItsPopupComesThreeSecondsLater) {
    auto* toll = Zone(TriggerPassType::TollPlaza);
    ASSERT_TRUE(toll);
    MoveBusTo(toll->transform()->position());
    EXPECT_FALSE(bus->engineRunning());
    EXPECT_FALSE(toll->barrierPoleToStopBus->isOpen());
    EXPECT_EQ(GameController::instance->inGameMenuController->targetedVehicle.get(), bus);
    MainLoop::RunFor(2.8);
    EXPECT_FALSE(ui->tollPopup->activeInHierarchy());
    MainLoop::RunFor(0.4);
    EXPECT_TRUE(ui->tollPopup->activeInHierarchy());
    EXPECT_EQ(ui->tollInfoText->text, "pay the toll for Ardenmoor Ring toll plaza");
    EXPECT_EQ(ui->tollCostText->text, CurrencyController::CacualateToShort(1200));
}

TEST_F(RoadZones, TheBusIsOneVehicleHoweverManyCollidersItHas) {
    Bumper();
    auto* toll = Zone(TriggerPassType::TollPlaza);
    MoveBusTo(toll->transform()->position());
    ASSERT_FALSE(toll->barrierPoleToStopBus->isOpen());
    // The body backs out while the bumper still stands in the plaza: the pole stays down.
    MoveBusTo(toll->transform()->position() + Vector3(0, 0, -9.f));
    EXPECT_FALSE(toll->barrierPoleToStopBus->isOpen());
    // The whole bus out (paid or not): the pole opens.
    MoveBusTo(toll->transform()->position() + Vector3(0, 0, -40));
    EXPECT_TRUE(toll->barrierPoleToStopBus->isOpen());

    // At the pump the engine is stopped once, not stopped and started again.
    bus->fuelTank = bus->fuelTankCapacity * 0.4f;
    Global::coins = 100000;
    bus->StartEngine();
    MoveBusTo(Zone(TriggerPassType::FuelPump)->transform()->position());
    EXPECT_TRUE(ui->fuelPopup->activeInHierarchy());
    EXPECT_FALSE(bus->engineRunning());
    EXPECT_EQ(ui->fuelSliderValueTxt->text, "40%");
}

TEST_F(RoadZones, ThePumpRefusesAFullEnoughTankAndTooFewCoins) {
    struct Case {
        const char* name;
        float fill;
        float coins;
        std::string message;
    };
    const Case cases[] = {
        {"exactly at the limit", 0.9f, 100000, "Current fuel amount is 90%, so you are not allowed to refuel!"},
        {"fewer coins than one unit", 0.f, 179, "Not enough coin"},
    };
    auto* pump = Zone(TriggerPassType::FuelPump);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveBusTo(pump->transform()->position() + Vector3(0, 0, -40));
        bus->fuelTank = bus->fuelTankCapacity * c.fill;
        Global::coins = c.coins;
        bus->StartEngine();
        MoveBusTo(pump->transform()->position());
        EXPECT_EQ(Bar(), c.message);
        EXPECT_FALSE(ui->fuelPopup->activeInHierarchy());
        EXPECT_TRUE(bus->engineRunning()) << "the bus keeps driving";
    }
}

TEST_F(RoadZones, StartAndStopSwitchThePumpAndStartAtAFullSliderDoesNothing) {
    auto* pump = Zone(TriggerPassType::FuelPump);
    bus->fuelTank = bus->fuelTankCapacity * 0.5f;
    Global::coins = 100000;
    MoveBusTo(pump->transform()->position());
    ASSERT_TRUE(ui->fuelPopup->activeInHierarchy());
    // Started, the button reads "Stop" and the pay buttons wait; stopped, it is as before.
    ui->fuelStartStopBtn->onClick.Invoke();
    EXPECT_TRUE(pump->refueling());
    EXPECT_EQ(ui->fuelStartStopTxt->text, "Stop");
    EXPECT_FALSE(ui->fuelCoinPayBtn->interactable);
    EXPECT_FALSE(ui->fuelWatchAdPayBtn->interactable);
    MainLoop::RunFor(1.0);
    ui->fuelStartStopBtn->onClick.Invoke();
    EXPECT_FALSE(pump->refueling());
    EXPECT_EQ(ui->fuelStartStopTxt->text, "Start");
    EXPECT_TRUE(ui->fuelCoinPayBtn->interactable);
    EXPECT_TRUE(ui->fuelWatchAdPayBtn->interactable);
    EXPECT_GT(pump->amountToPay, 0);

    ui->fuelSlider->set_value(ui->fuelSlider->maxValue());
    ui->fuelStartStopBtn->onClick.Invoke();
    EXPECT_FALSE(pump->refueling());
    EXPECT_EQ(ui->fuelStartStopTxt->text, "Start");
    EXPECT_TRUE(ui->fuelCoinPayBtn->interactable);
}

TEST_F(RoadZones, ThePanelOffersEmergencyFuelUpToTheLimitAndNoCraneOrTrafficInTheTerminal) {
    GameObject* panel = FindObjectOfType<RepairServiceView>(true)->gameObject();
    auto* view = panel->GetComponent<RepairServiceView>();
    struct Case {
        float percent;
        bool inTerminal;
        bool fuel;
    };
    for (const Case& c : {Case{25.f, false, true}, Case{25.1f, false, false}, Case{10.f, true, true}}) {
        SCOPED_TRACE(c.percent);
        bus->fuelTank = bus->fuelTankCapacity * c.percent / 100.f;
        GameController::instance->insideTerminal = c.inTerminal;
        panel->SetActive(false);
        panel->SetActive(true);
        EXPECT_EQ(view->fuelButton->interactable, c.fuel);
        EXPECT_EQ(view->craneButton->interactable, !c.inTerminal);
        EXPECT_EQ(view->trafficButton->interactable, !c.inTerminal);
    }
}

TEST_F(RoadZones, EmergencyFuelAddsAQuarterOfTheTankAndNeverMoreThanItHolds) {
    auto* service = GameController::instance->repairService.get();
    ASSERT_TRUE(service);
    for (auto [from, to] : {std::pair{0.10f, 0.35f}, std::pair{0.90f, 1.f}}) {
        SCOPED_TRACE(from);
        bus->fuelTank = bus->fuelTankCapacity * from;
        bus->KillEngine();
        service->EmergencyFuelService();
        ASSERT_TRUE(ui->emergencyFuelPopup->activeInHierarchy());
        ui->emergencyFuelPayAdsBtn->onClick.Invoke();
        EXPECT_NEAR(bus->fuelTank / bus->fuelTankCapacity, to, 1e-4f);
        EXPECT_TRUE(bus->engineRunning());
        // Paid: the popup goes, and its buttons pay nothing more.
        EXPECT_FALSE(ui->emergencyFuelPopup->activeInHierarchy());
        const float after = bus->fuelTank;
        ui->emergencyFuelPayAdsBtn->onClick.Invoke();
        EXPECT_EQ(bus->fuelTank, after);
    }
}

}  // namespace

namespace {

TEST_F(RoadZones, TheWashingMachineCleansOncePerRunAndOnlyWhileItRuns) {
    auto* machine = FindObjectOfType<WashingMachine>();
    ASSERT_TRUE(machine);
    const Vector3 in = machine->transform()->position(), out = in + Vector3(0, 0, 40);
    ASSERT_FALSE(machine->running()) << "idle until a payment starts it";
    struct Case {
        const char* name;
        bool special;
        float dirt;
        float secondsBeforeEntering;
        float left;
    };
    const Case cases[] = {
        {"a normal wash takes 0.3", false, 0.5f, 0.f, 0.2f},
        {"a special wash leaves none", true, 0.8f, 0.f, 0.f},
        {"never below clean", false, 0.1f, 0.f, 0.f},
        {"too late: the machine has stopped", false, 0.5f, 25.f, 0.5f},
    };
    // The bus wears its dirt on its paint, as the drive leaves it.
    auto setDirt = [this](float d) {
        GlobalData::SetDirtData(d);
        bus->GetComponent<BusController>()->AddDirt();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveBusTo(out);
        setDirt(c.dirt);
        machine->StartMachine(c.special);
        EXPECT_TRUE(machine->running());
        MainLoop::RunFor(c.secondsBeforeEntering);
        MoveBusTo(in);
        EXPECT_NEAR(GlobalData::GetDirtData(), c.left, 1e-5f);
        // Out and in again during the same run: no second cleaning.
        setDirt(0.9f);
        MoveBusTo(out);
        MoveBusTo(in);
        EXPECT_NEAR(GlobalData::GetDirtData(), 0.9f, 1e-5f);
    }
}

}  // namespace

namespace {

TEST_F(RoadZones, ATrafficResetTakesEveryCarAwayAndMakesTheTrafficAnew) {
    auto graph = std::make_shared<traffic::LaneGraph>();
    graph->AddLane({{1.75f, 0, 0}, {1.75f, 0, 390}}, 30.f);
    graph->AddLane({{-1.75f, 0, 390}, {-1.75f, 0, 0}}, 30.f);
    GameObject* host = GameObject::Create("Traffic");
    auto* spawner = host->AddComponent<traffic::TrafficSpawner>();
    spawner->laneGraph = graph;
    spawner->referenceObject = bus->gameObject();
    spawner->maxActiveVehicles = 4;
    spawner->minSpawnDistance = 20.f;
    host->AddComponent<traffic::TrafficSceneManager>()->trafficSpawner = spawner;
    // The hub's control centre for this traffic, parked as the route leaves it until the bus starts.
    auto* centre = host->AddComponent<TrafficControlCenter>();
    centre->set_enabled(false);
    centre->trafficSpawner = spawner;
    GameController::instance->trafficControlCenter = centre;
    MainLoop::RunFor(1.0);
    std::vector<Ref<GameObject>> before = spawner->spawnedVehicles;
    ASSERT_FALSE(before.empty());

    bus->KillEngine();
    GameController::instance->repairService->ResetTrafficService();
    ASSERT_TRUE(ui->trafficResetPopup->activeInHierarchy());
    ui->trafficResetAdsPayBtn->onClick.Invoke();
    MainLoop::Step(2);
    for (auto& car : before) EXPECT_FALSE(car) << "a car of the old traffic is still there";
    EXPECT_FALSE(spawner->spawnedVehicles.empty());
    EXPECT_LE(spawner->ActiveVehiclesAround(), 4);
    EXPECT_TRUE(spawner->trafficStarted());
    EXPECT_TRUE(bus->engineRunning());
    EXPECT_FALSE(ui->trafficResetPopup->activeInHierarchy());
}

TEST_F(RoadZones, ATrafficResetGoesThroughTheHubsControlCentreOnly) {
    // Traffic the hub does not control is not the reset's to touch; the bus still restarts.
    auto graph = std::make_shared<traffic::LaneGraph>();
    graph->AddLane({{1.75f, 0, 0}, {1.75f, 0, 390}}, 30.f);
    GameObject* host = GameObject::Create("OtherTraffic");
    auto* spawner = host->AddComponent<traffic::TrafficSpawner>();
    spawner->laneGraph = graph;
    spawner->referenceObject = bus->gameObject();
    spawner->maxActiveVehicles = 2;
    spawner->minSpawnDistance = 20.f;
    host->AddComponent<traffic::TrafficSceneManager>()->trafficSpawner = spawner;
    GameController::instance->trafficControlCenter = nullptr;
    MainLoop::RunFor(1.0);
    std::vector<Ref<GameObject>> before = spawner->spawnedVehicles;
    ASSERT_FALSE(before.empty());

    bus->KillEngine();
    GameController::instance->repairService->ResetTrafficService();
    ui->trafficResetAdsPayBtn->onClick.Invoke();
    MainLoop::Step(2);
    for (auto& car : before) EXPECT_TRUE(car);
    EXPECT_TRUE(bus->engineRunning());
    EXPECT_FALSE(ui->trafficResetPopup->activeInHierarchy());
}

}  // namespace

namespace {

TEST_F(RoadZones, AFerryLandingTakesItsFeeOpensOnPaymentOnlyAndCallsTheFerry) {
    // A landing set up as a ferry route's scene would: the fee's zone, its pole, the ferry's call.
    GameObject* landing = GameObject::Create("Landing");
    landing->transform()->set_position({0, 2, 600});
    auto* box = landing->AddComponent<BoxCollider>();
    box->size = {56, 4, 6};
    box->isTrigger = true;
    auto* pass = landing->AddComponent<TriggerPass>();
    pass->triggerPassType = TriggerPassType::FerryGhat;
    pass->tollName = "Marrow Ferry";
    pass->amountToPay = 900;
    GameObject* pole = GameObject::Create("Pole");
    pass->barrierPoleToStopBus = pole->AddComponent<TollPlazaPole>();
    int calls = 0;
    pass->OnFerryCall.AddPersistentListener([&calls] { ++calls; });
    MainLoop::Step(2);

    MoveBusTo({0, 1, 600});
    EXPECT_FALSE(pass->barrierPoleToStopBus->isOpen());
    MoveBusTo({0, 1, 640});
    EXPECT_FALSE(pass->barrierPoleToStopBus->isOpen()) << "leaving a landing does not open it";
    MoveBusTo({0, 1, 600});
    MainLoop::RunFor(3.2);
    ASSERT_TRUE(ui->tollPopup->activeInHierarchy());
    EXPECT_EQ(ui->tollInfoText->text, "pay the toll for Marrow Ferry");
    ui->tollWatchAdPayBtn->onClick.Invoke();
    ui->tollWatchAdPayBtn->onClick.Invoke();
    EXPECT_TRUE(pass->tollPaid);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(pass->barrierPoleToStopBus->isOpen());
    EXPECT_TRUE(bus->engineRunning());
    EXPECT_FALSE(ui->tollPopup->activeInHierarchy());
    // Paid for this landing's life: the bus passes again without stopping.
    MoveBusTo({0, 1, 640});
    MoveBusTo({0, 1, 600});
    EXPECT_TRUE(bus->engineRunning());
    MainLoop::RunFor(3.2);
    EXPECT_FALSE(ui->tollPopup->activeInHierarchy());
}

}  // namespace
