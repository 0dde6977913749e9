// The crane and the ferry as a player meets them, through the input script against a real
// citybus-cloud: a crane lift of an overturned bus paid with coins (the balance in the database
// and the analytics collector checked), one payment however the buttons are pressed, a coin
// write that fails, and a ferry crossing from Quellport Harbour.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/Rigidbody.h"
#include "game/driving/CraneController.h"
#include "game/driving/CraneRapairingSystem.h"
#include "game/driving/FerryManager.h"
#include "game/driving/GameController.h"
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

// From Quellport Harbour the pier runs straight on from the spawn to the ferry.
TEST_F(RoadFlow, TheFerryCarriesTheBusAcrossTheHarbour) {
    Boot();
    ASSERT_TRUE(Play(ToRoute("qel", "xup", "QuellportToXuperra"))) << transcript;
    auto* ferry = engine::FindObjectOfType<game::FerryManager>(false);
    ASSERT_NE(ferry, nullptr);
    const engine::Vector3 far = ferry->pointB->position();
    // 440 m on from the spawn, stopped on the deck.
    ASSERT_TRUE(Play("hold GameUI/DrivingControls/Gas 24.6\n"
                     "hold GameUI/DrivingControls/Brake 4\n"
                     "until-text \"Ferry leaves in 00:05\" 15\n"
                     "until-text \"Ferry leaves in 00:01\" 15\n"
                     "wait 45\n"
                     "hold GameUI/DrivingControls/Gas 6\n"
                     "hold GameUI/DrivingControls/Brake 4\n"))
        << transcript;
    EXPECT_LT(engine::Vector3::Distance(ferry->transform()->position(), far), 0.01f) << "the ferry crossed";
    EXPECT_EQ(Bus()->transform()->parent(), nullptr) << "off the ferry";
    EXPECT_GT(Bus()->transform()->position().z, far.z + 14.f) << "on the far pier";
    EXPECT_GT(Bus()->transform()->position().y, -0.5f) << "not in the water";
}

}  // namespace
}  // namespace citybus::test
