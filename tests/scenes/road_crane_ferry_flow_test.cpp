// The crane and the ferry as a player meets them, through the input script against a real
// citybus-cloud: a crane lift of an overturned bus paid with coins (the balance in the database
// and the analytics collector checked), one payment however the buttons are pressed, a coin
// write that fails, and a ferry crossing from Quellport Harbour paid at its landing.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/Rigidbody.h"
#include "game/driving/CraneController.h"
#include "game/driving/CraneRapairingSystem.h"
#include "game/driving/FerryManager.h"
#include "game/driving/GameController.h"
#include "game/driving/GameUIController.h"
#include "game/driving/InfoView.h"
#include "game/driving/RoadPayment.h"
#include "game/driving/TriggerPass.h"
#include "game/player/BackendController.h"
#include "game/player/Global.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleManager.h"
#include "tests/scenes/SignInFixture.h"

namespace citybus::test {
namespace {

using nlohmann::json;

std::string ToRoute(const std::string& terminal, const std::string& route, const std::string& scene) {
    return "until-scene Menu\n"
           "until-text \"Metrolink 12\"\n"
           "tap MenuCanvas/Modes/Career\n"
           "until-text \"XP: \"\n"
           "tap MenuCanvas/CareerPanel/Terminals/" + terminal + "\n"
           "tap MenuCanvas/CareerPanel/Routes/" + route + "\n"
           "tap MenuCanvas/CareerPanel/Play\n"
           "until-scene " + scene + " 60\n"
           "until-tappable GameUI/StartButton 30\n"
           "wait 3\n"
           "tap GameUI/StartButton\n"
           "wait 1\n";
}

// The crane's whole lift: paid, swung round to the bus (it stands on the bus's left), lowered,
// attached, raised, straightened, turned, lowered and let go.
const char* kCraneLift =
    "tap GameUI/ServicesButton\n"
    "tap GameUI/ServicesPanel/Crane\n"
    "until-text \"Crane service\"\n"
    "tap GameUI/Popups/CranePopup/PayCoins\n"
    "until-tappable GameUI/CranePanel/EndRepair 15\n"
    "stick GameUI/CranePanel/Swing 1 0 1.25\n"
    "stick GameUI/CranePanel/Arm 0 -1 0.3\n"
    "tap GameUI/CranePanel/Attach\n"
    "wait 1.5\n"
    "stick GameUI/CranePanel/Arm 0 1 0.5\n"
    "tap GameUI/CranePanel/Straighten\n"
    "stick GameUI/CranePanel/TurnBus 1 0 0.5\n"
    "stick GameUI/CranePanel/Arm 0 -1 0.5\n"
    "tap GameUI/CranePanel/EndRepair\n"
    "wait 3\n";

class RoadFlow : public GameFlowTest {
protected:
    void SetUp() override {
        GameFlowTest::SetUp();
        known = SeedKnownPlayer(*this, *session, FreshEmail(), 5000);
        engine::PlayerPrefs::SetString("bs", "bus2");
        engine::PlayerPrefs::SetInt("pp", 1);
    }
    // The collected events named `name`, with their values.
    std::vector<std::string> Events(const std::string& name) {
        auto reply = SendHttp("GET", cloud().BaseUrl() + "/admin/mp?auth=" + cloud().AdminCredential());
        EXPECT_EQ(reply.status, 200) << reply.body;
        std::vector<std::string> values;
        for (const json& hit : json::parse(reply.body))
            for (const json& e : hit["body"].value("events", json::array()))
                if (e.value("name", "") == name && e["params"].contains("value") && e["params"]["value"].is_string())
                    values.push_back(e["params"]["value"].get<std::string>());
        return values;
    }
    size_t Count(const std::string& value) {
        auto all = Events("road_expense");
        return static_cast<size_t>(std::count(all.begin(), all.end(), value));
    }
    float StoredCoins() { return Stored("users/" + known.uid + "/coins").get<float>(); }
    static vehicle::Vehicle* Bus() { return vehicle::VehicleManager::activePlayerVehicle(); }
    static game::CraneController* Crane() {
        auto* gc = game::GameController::instance.get();
        return gc ? gc->craneController.get() : nullptr;
    }
    // The bus turned over on its side where the terminal's ground reaches 9 m left of it only.
    static void Overturn() {
        vehicle::Vehicle* bus = Bus();
        bus->transform()->set_position({25.f, 1.5f, 60.f});
        bus->transform()->set_rotation(engine::Quaternion::Euler(engine::Vector3(0.f, 0.f, 90.f)));
        bus->Rigid()->set_velocity({});
        bus->Rigid()->set_angularVelocity({});
        engine::MainLoop::RunFor(2.0);
    }
    KnownPlayer known;
};

TEST_F(RoadFlow, AnOverturnedBusIsLiftedByTheCranePaidWithCoins) {
    Boot();
    ASSERT_TRUE(Play(ToRoute("ard", "bry", "ArdenmoorToBrynhollow"))) << transcript;
    Overturn();
    ASSERT_LT(Bus()->transform()->up().y, 0.3f);
    const size_t before = Count("repair_coin");
    ASSERT_TRUE(Play(kCraneLift)) << transcript;
    EXPECT_GT(Bus()->transform()->up().y, 0.95f) << "back on its wheels";
    EXPECT_TRUE(Bus()->canControl);
    EXPECT_TRUE(Bus()->engineRunning());
    EXPECT_EQ(StoredCoins(), 4900.f) << "the fee, once";
    EXPECT_EQ(game::Global::coins, 4900.f);
    ASSERT_TRUE(PumpUntil([&] { return Count("repair_coin") > before; }));
    EXPECT_EQ(Count("repair_coin"), before + 1);
    EXPECT_EQ(Count("repair_ad"), 0u);
    ASSERT_TRUE(Play("hold GameUI/DrivingControls/Gas 3\n")) << transcript;
    EXPECT_GT(Bus()->speed(), 5.f);
}

TEST_F(RoadFlow, TwoTapsAndTheAdWhileTheFeeIsWrittenBuyOneRepair) {
    Boot();
    ASSERT_TRUE(Play(ToRoute("ard", "bry", "ArdenmoorToBrynhollow"))) << transcript;
    Overturn();
    const size_t coinsBefore = Count("repair_coin"), adsBefore = Count("repair_ad");
    game::CraneController* crane = Crane();
    ASSERT_NE(crane, nullptr);
    crane->UpdateCranePopup();
    crane->UseCraneCoin();
    crane->UseCraneCoin();
    crane->CraneBtn();
    ASSERT_TRUE(PumpUntil([] { return game::GameController::instance->isRepairRunning; }));
    crane->UseCraneCoin();
    crane->CraneBtn();
    engine::MainLoop::RunFor(1.0);
    EXPECT_EQ(StoredCoins(), 4900.f);
    EXPECT_EQ(game::Global::coins, 4900.f);
    ASSERT_TRUE(PumpUntil([&] { return Count("repair_coin") > coinsBefore; }));
    EXPECT_EQ(Count("repair_coin"), coinsBefore + 1);
    EXPECT_EQ(Count("repair_ad"), adsBefore);
}

TEST_F(RoadFlow, AFeeTheDatabaseDidNotTakeIsToldAndTheCoinsStayAsStored) {
    Boot();
    ASSERT_TRUE(Play(ToRoute("ard", "bry", "ArdenmoorToBrynhollow"))) << transcript;
    Overturn();
    auto* backend = game::BackendController::instance.get();
    ASSERT_NE(backend, nullptr);
    // The database out of reach for this one write.
    auto reachable = std::move(backend->db);
    backend->db = std::make_unique<firebase::DatabaseClient>("http://127.0.0.1:1");
    ASSERT_TRUE(Play("tap GameUI/ServicesButton\n"
                     "tap GameUI/ServicesPanel/Crane\n"
                     "tap GameUI/Popups/CranePopup/PayCoins\n"
                     "until-text \"" + std::string(game::CraneController::kPaymentFailed) + "\" 15\n"))
        << transcript;
    EXPECT_EQ(game::Global::coins, 5000.f);
    EXPECT_FALSE(game::GameController::instance->isRepairRunning);
    EXPECT_EQ(StoredCoins(), 5000.f);
    backend->db = std::move(reachable);
    // The popup is still there: the player tries again.
    ASSERT_TRUE(Play("tap GameUI/Popups/CranePopup/PayCoins\n"
                     "until-tappable GameUI/CranePanel/EndRepair 15\n"))
        << transcript;
    EXPECT_EQ(StoredCoins(), 4900.f);
    EXPECT_EQ(game::Global::coins, 4900.f);
}

// From Quellport Harbour the pier runs straight on from the spawn to the ferry; its landing on the
// way there holds the bus until the crossing's fee is paid.
const char* kToTheLanding =
    "hold GameUI/DrivingControls/Gas 26\n"
    "until-text \"pay the toll for Quellport Harbour Ferry\" 15\n"
    "until-tappable GameUI/Popups/TollPopup/CoinPay 10\n";
constexpr float kFerryFee = 900.f;

game::TriggerPass* Landing(const std::string& name) {
    for (auto* z : engine::FindObjectsOfType<game::TriggerPass>(false))
        if (z->triggerPassType == game::TriggerPassType::FerryGhat && z->tollName == name) return z;
    return nullptr;
}

std::string Message() {
    auto* info = game::InfoView::instance.get();
    return info && info->infoText ? info->infoText->text : std::string();
}

TEST_F(RoadFlow, TheBusPaysAtTheLandingAndTheFerryCarriesItAcrossTheHarbour) {
    Boot();
    ASSERT_TRUE(Play(ToRoute("qel", "xup", "QuellportToXuperra"))) << transcript;
    auto* ferry = engine::FindObjectOfType<game::FerryManager>(false);
    ASSERT_NE(ferry, nullptr);
    const engine::Vector3 near = ferry->pointA->position(), far = ferry->pointB->position();
    game::TriggerPass* landing = Landing("Quellport Harbour Ferry");
    ASSERT_NE(landing, nullptr);
    ASSERT_TRUE(Play(kToTheLanding)) << transcript;
    EXPECT_FALSE(Bus()->engineRunning()) << "held at the landing";
    EXPECT_LT(Bus()->transform()->position().z, near.z - 20.f) << "short of the deck";
    const size_t paidBefore = Count("toll_coin");
    // Paid, the ferry is called; the bus drives on onto the deck and stops there.
    ASSERT_TRUE(Play("tap GameUI/Popups/TollPopup/CoinPay\n"
                     "until-text \"Ferry is coming, Please wait.\" 5\n"
                     "hold GameUI/DrivingControls/Gas 6.7\n"
                     "hold GameUI/DrivingControls/Brake 2\n"
                     "until-text \"Ferry leaves in 00:05\" 15\n"))
        << transcript;
    EXPECT_TRUE(landing->tollPaid);
    EXPECT_EQ(StoredCoins(), 5000.f - kFerryFee) << "the crossing's fee";
    EXPECT_EQ(game::Global::coins, 5000.f - kFerryFee);
    EXPECT_EQ(Bus()->transform()->parent(), ferry->transform()) << "on board";
    ASSERT_TRUE(Play("until-text \"Ferry leaves in 00:01\" 15\nwait 2\n")) << transcript;
    ASSERT_TRUE(ferry->isMoving) << "under way with the bus";
    EXPECT_FALSE(Bus()->engineRunning());
    // Half way over the water the bus is still on the deck.
    ASSERT_TRUE(PumpUntil([&] { return ferry->transform()->position().z > (near.z + far.z) / 2; }, 60));
    EXPECT_NEAR(Bus()->transform()->position().z, ferry->transform()->position().z, 12.f);
    EXPECT_GT(Bus()->transform()->position().y, 0.f);
    // Arrived, it drives off past the far landing, which does not stop a bus coming off the ferry.
    ASSERT_TRUE(PumpUntil([&] { return !ferry->isMoving; }, 60));
    ASSERT_TRUE(Play("hold GameUI/DrivingControls/Gas 6.7\n"
                     "hold GameUI/DrivingControls/Brake 2\n"))
        << transcript;
    EXPECT_LT(engine::Vector3::Distance(ferry->transform()->position(), far), 0.01f) << "the ferry crossed";
    EXPECT_EQ(Bus()->transform()->parent(), nullptr) << "off the ferry";
    EXPECT_GT(Bus()->transform()->position().z, far.z + 14.f) << "on the far pier";
    EXPECT_GT(Bus()->transform()->position().y, -0.5f) << "not in the water";
    EXPECT_TRUE(Bus()->engineRunning());
    EXPECT_FALSE(Landing("Harbour Island Ferry")->tollPaid);
    EXPECT_EQ(StoredCoins(), 5000.f - kFerryFee) << "one crossing, one fee";
    ASSERT_TRUE(PumpUntil([&] { return Count("toll_coin") > paidBefore; }));
    EXPECT_EQ(Count("toll_coin"), paidBefore + 1);
}

// A fee the landing did not get: the bus stays where it is, the ferry is not called, the coins are
// those of the database, and the player is told; the popup stays for another try.
void ExpectNotCalled(game::TriggerPass* landing, float coins) {
    EXPECT_FALSE(landing->tollPaid);
    EXPECT_FALSE(vehicle::VehicleManager::activePlayerVehicle()->engineRunning()) << "still held at the landing";
    EXPECT_EQ(game::Global::coins, coins);
    auto* ui = game::GameController::instance->gameUIController.get();
    EXPECT_TRUE(ui->tollPopup->activeInHierarchy()) << "the popup stays";
    for (int frame = 0; frame < 120; ++frame) {
        engine::MainLoop::Step();
        ASSERT_NE(Message(), "Ferry is coming, Please wait.") << "the ferry was called";
    }
}

TEST_F(RoadFlow, TooFewCoinsForTheCrossingKeepTheBusAtTheLanding) {
    SeedPath("users/" + known.uid + "/coins", 500);
    Boot();
    ASSERT_TRUE(Play(ToRoute("qel", "xup", "QuellportToXuperra") + kToTheLanding)) << transcript;
    game::TriggerPass* landing = Landing("Quellport Harbour Ferry");
    ASSERT_NE(landing, nullptr);
    ASSERT_TRUE(Play("tap GameUI/Popups/TollPopup/CoinPay\nwait 1\n")) << transcript;
    EXPECT_TRUE(game::GameController::instance->gameUIController->insufficientCoinPopup->activeSelf());
    ExpectNotCalled(landing, 500.f);
    EXPECT_EQ(StoredCoins(), 500.f);
}

TEST_F(RoadFlow, ACrossingFeeTheDatabaseDidNotTakeIsToldAndCallsNoFerry) {
    Boot();
    ASSERT_TRUE(Play(ToRoute("qel", "xup", "QuellportToXuperra") + kToTheLanding)) << transcript;
    game::TriggerPass* landing = Landing("Quellport Harbour Ferry");
    ASSERT_NE(landing, nullptr);
    auto* backend = game::BackendController::instance.get();
    auto reachable = std::move(backend->db);
    backend->db = std::make_unique<firebase::DatabaseClient>("http://127.0.0.1:1");
    ASSERT_TRUE(Play("tap GameUI/Popups/TollPopup/CoinPay\n"
                     "until-text \"" + game::RoadPayment::kWriteFailedMessage + "\" 15\n"))
        << transcript;
    ExpectNotCalled(landing, 5000.f);
    EXPECT_EQ(StoredCoins(), 5000.f);
    backend->db = std::move(reachable);
    ASSERT_TRUE(Play("tap GameUI/Popups/TollPopup/CoinPay\n"
                     "until-text \"Ferry is coming, Please wait.\" 15\n"))
        << transcript;
    EXPECT_TRUE(landing->tollPaid);
    EXPECT_EQ(StoredCoins(), 5000.f - kFerryFee);
}

}  // namespace
}  // namespace citybus::test
