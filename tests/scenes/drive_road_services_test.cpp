// The road's expenses and services as a player meets them on the route Ardenmoor Central ->
// Costavel, driven through the input script against a real citybus-cloud behind the fault proxy:
// every coin payment lowers the stored balance by exactly its price and names itself to the
// analytics collector; an ad payment leaves the coins alone, a ferry landing's fee on Quellport
// Harbour's pier included.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/physics/Rigidbody.h"
#include "packages/ads/AdNetwork.h"
#include "game/driving/RoadPayment.h"
#include "game/driving/TollPlazaPole.h"
#include "game/driving/TriggerPass.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleManager.h"
#include "tests/scenes/FaultyFlowFixture.h"

namespace citybus::test {
namespace {

using nlohmann::json;

// From the menu to the route's start, the engine started.
std::string ToTheRoute(const std::string& name) {
    return "until-scene Menu\n"
           "until-text \"" + name + "\"\n"
           "tap MenuCanvas/Modes/Career\n"
           "until-text \"XP: \"\n"
           "tap MenuCanvas/CareerPanel/Terminals/ard\n"
           "tap MenuCanvas/CareerPanel/Routes/cos\n"
           "tap MenuCanvas/CareerPanel/Play\n"
           "until-scene ArdenmoorToCostavel 60\n"
           "until-tappable GameUI/StartButton 30\n"
           "wait 3\n"
           "tap GameUI/StartButton\n";
}

// Straight on over the terminal's forecourt into the toll plaza, where the bus is stopped.
const char* kToTheToll =
    "hold GameUI/DrivingControls/Gas 25\n"
    "until-text \"pay the toll for Ardenmoor Ring toll plaza\"\n";

// On to the fuel pump, whose popup opens at once.
const char* kToThePump =
    "hold GameUI/DrivingControls/Gas 12\n"
    "until-text Start\n";

constexpr int kStartCoins = 20000;
constexpr int kTollFee = 1200;
constexpr float kTank = 60.f;  // the seeded bus's tank

class RoadServicesFlow : public FaultyFlowTest {
protected:
    void SetUp() override {
        FaultyFlowTest::SetUp();
        known = SeedKnownPlayer(*this, *session, FreshEmail(), kStartCoins);
        engine::PlayerPrefs::SetString("bs", "bus2");
        engine::PlayerPrefs::SetInt("pp", 1);
        engine::PlayerPrefs::SetFloat("_bsDirtbus2", 0.5f);
    }

    // The collected "road_expense" values, in the order sent.
    std::vector<std::string> Expenses() {
        auto reply = SendHttp("GET", cloud().BaseUrl() + "/admin/mp?auth=" + cloud().AdminCredential());
        EXPECT_EQ(reply.status, 200) << reply.body;
        std::vector<std::string> values;
        for (const json& hit : json::parse(reply.body))
            for (const json& e : hit["body"].value("events", json::array()))
                if (e.value("name", "") == "road_expense" && e["params"].contains("value"))
                    values.push_back(e["params"]["value"].get<std::string>());
        // The collector keeps the suite's earlier tests' events too.
        values.erase(values.begin(), values.begin() + static_cast<long>(std::min(seenBefore_, values.size())));
        return values;
    }
    void Boot() {
        seenBefore_ = 0;
        seenBefore_ = Expenses().size();
        FaultyFlowTest::Boot();
    }
    size_t seenBefore_ = 0;
    float StoredCoins() { return Stored("users/" + known.uid + "/coins").get<float>(); }
    // The coin writes the game has sent for this player.
    int CoinWrites() const { return proxy->Count("PATCH", "/users/" + known.uid + ".json"); }

    // Waits until the collector holds `n` road expenses of this run.
    bool ExpensesReach(size_t n) {
        return PumpUntil([&] { return Expenses().size() >= n; }, 10);
    }

    static game::TriggerPass* Zone(game::TriggerPassType type) {
        for (auto* z : engine::FindObjectsOfType<game::TriggerPass>())
            if (z->triggerPassType == type) return z;
        return nullptr;
    }
    static vehicle::Vehicle* Bus() { return vehicle::VehicleManager::activePlayerVehicle(); }
    // A shipped script with the seeded player's name in it.
    std::string Shipped(const std::string& name) const {
        std::ifstream file(std::string(CITYBUS_REPO_DATA_DIR) + "/scripts/" + name);
        std::ostringstream text;
        text << file.rdbuf();
        std::string script = text.str();
        for (auto at = script.find("@NAME@"); at != std::string::npos; at = script.find("@NAME@"))
            script.replace(at, 6, known.name);
        return script;
    }

    KnownPlayer known;
};

TEST_F(RoadServicesFlow, CoinPaymentsLowerTheStoredBalanceByTheirPricesAndNameThemselves) {
    Boot();
    ASSERT_TRUE(Play(ToTheRoute(known.name) + kToTheToll)) << transcript;
    auto* toll = Zone(game::TriggerPassType::TollPlaza);
    ASSERT_TRUE(toll);
    EXPECT_FALSE(toll->barrierPoleToStopBus->isOpen());
    EXPECT_FALSE(Bus()->engineRunning());
    const int writesBefore = CoinWrites();
    // Tapped twice: one payment.
    ASSERT_TRUE(Play("tap GameUI/Popups/TollPopup/CoinPay\ntap GameUI/Popups/TollPopup/CoinPay\nwait 1\n")) << transcript;
    ASSERT_TRUE(PumpUntil([&] { return toll->tollPaid; }));
    EXPECT_EQ(StoredCoins(), kStartCoins - kTollFee);
    EXPECT_EQ(CoinWrites(), writesBefore + 1);
    EXPECT_TRUE(toll->barrierPoleToStopBus->isOpen());
    EXPECT_TRUE(Bus()->engineRunning());
    EXPECT_TRUE(Bus()->canControl);
    ASSERT_TRUE(ExpensesReach(1));
    EXPECT_EQ(Expenses(), std::vector<std::string>{"toll_coin"});

    // The fuel pump, from 40 %: a full run takes 10 s x the missing share, and costs the added
    // units x 180.
    ASSERT_TRUE(Play("fuel 40\n" + std::string(kToThePump))) << transcript;
    auto* pump = Zone(game::TriggerPassType::FuelPump);
    ASSERT_TRUE(pump);
    const float before = pump->fuelAmountBeforeRefueling;
    ASSERT_NEAR(before / kTank, 0.4f, 0.02f);
    const float runSeconds = 10.f * (100.f - before / kTank * 100.f) / 100.f;
    ASSERT_TRUE(Play("tap GameUI/Popups/FuelPopup/StartStop\nuntil-text Stop\nwait " + std::to_string(runSeconds - 0.2f) + "\n")) << transcript;
    EXPECT_TRUE(pump->refueling());
    ASSERT_TRUE(Play("wait 0.4\nuntil-text 100%\n")) << transcript;
    EXPECT_FALSE(pump->refueling());
    const int price = static_cast<int>((kTank - before) * 180.f);
    EXPECT_EQ(pump->amountToPay, price);
    EXPECT_NE(transcript.find("fuel 40%"), std::string::npos);
    ASSERT_TRUE(Play("tap GameUI/Popups/FuelPopup/CoinPay\nwait 1\n")) << transcript;
    ASSERT_TRUE(PumpUntil([&] { return Bus()->engineRunning(); }));
    EXPECT_NEAR(Bus()->fuelTank, kTank, 0.05f);  // the engine has run a moment since
    EXPECT_EQ(StoredCoins(), kStartCoins - kTollFee - price);
    ASSERT_TRUE(ExpensesReach(2));
    EXPECT_EQ(Expenses().back(), "fuel_coin");

    // The car-wash station: paid at the entrance, then driven through the machine.
    const float dirt = game::GlobalData::GetDirtData();
    ASSERT_TRUE(Play("hold GameUI/DrivingControls/Gas 12\n"
                     "until-text \"NORMAL WASH\"\n"
                     "tap GameUI/Popups/CarWashPopup/NormalPay\n"
                     "wait 1\n"
                     "tap GameUI/StartButton\n"
                     "hold GameUI/DrivingControls/Gas 6\n"
                     "hold GameUI/DrivingControls/Brake 4\n")) << transcript;
    EXPECT_EQ(StoredCoins(), kStartCoins - kTollFee - price - 600);
    // A station's normal wash takes 0.3 (the road adds a little dirt on the way meanwhile).
    EXPECT_NEAR(game::GlobalData::GetDirtData(), dirt - 0.3f, 0.04f);
    ASSERT_TRUE(ExpensesReach(3));
    EXPECT_EQ(Expenses().back(), "car_wash_normal");

    // The services panel: emergency fuel at 20 % adds a quarter of the tank; a traffic reset.
    ASSERT_TRUE(Play("fuel 20\n"
                     "tap GameUI/ServicesButton\n"
                     "tap GameUI/ServicesPanel/Fuel\n"
                     "tap GameUI/Popups/EmergencyFuelPopup/PayCoin\n"
                     "wait 1\n")) << transcript;
    EXPECT_NEAR(Bus()->fuelTank / kTank, 0.45f, 0.005f);
    EXPECT_EQ(StoredCoins(), kStartCoins - kTollFee - price - 600 - 2000);
    ASSERT_TRUE(ExpensesReach(4));
    EXPECT_EQ(Expenses().back(), "emergency_fuel_coin");
    ASSERT_TRUE(Play("tap GameUI/ServicesButton\n"
                     "tap GameUI/ServicesPanel/Traffic\n"
                     "tap GameUI/Popups/TrafficResetPopup/CoinPay\n"
                     "wait 1\n")) << transcript;
    EXPECT_EQ(StoredCoins(), kStartCoins - kTollFee - price - 600 - 2000 - 1500);
    EXPECT_TRUE(Bus()->engineRunning());
    ASSERT_TRUE(ExpensesReach(5));

    // The roadside wash: a normal one takes 0.2 of dirt.
    const float dirtBefore = game::GlobalData::GetDirtData();
    ASSERT_TRUE(Play("tap GameUI/ServicesButton\n"
                     "tap GameUI/ServicesPanel/Wash\n"
                     "tap GameUI/Popups/CarWashPopup/NormalPay\n"
                     "wait 1\n")) << transcript;
    EXPECT_EQ(StoredCoins(), kStartCoins - kTollFee - price - 600 - 2000 - 1500 - 800);
    EXPECT_NEAR(game::GlobalData::GetDirtData(), std::max(dirtBefore - 0.2f, 0.f), 0.01f);
    ASSERT_TRUE(ExpensesReach(6));
    EXPECT_EQ(Expenses(), (std::vector<std::string>{"toll_coin", "fuel_coin", "car_wash_normal", "emergency_fuel_coin",
                                                     "traffic_reset_coin", "wash_normal"}));
    EXPECT_EQ(game::Global::coins, StoredCoins());
}

TEST_F(RoadServicesFlow, AdPaymentsLeaveTheCoinsAndOnlyTollsAndFuelNameThemselves) {
    ServeAdClips();
    Boot();
    ASSERT_TRUE(Play(ToTheRoute(known.name) + kToTheToll)) << transcript;
    const int writesBefore = CoinWrites();
    ASSERT_TRUE(Play("tap GameUI/Popups/TollPopup/WatchAd\n")) << transcript;
    // Behind the ad the game stands still: the bus does not roll on, whatever the pedals do.
    ASSERT_TRUE(PumpUntil([] { return ads::AdNetwork::Showing() != nullptr; }));
    const engine::Vector3 at = Bus()->transform()->position();
    for (int i = 0; i < 20 && ads::AdNetwork::Showing(); ++i) {
        engine::MainLoop::Step();
        EXPECT_EQ(engine::Time::timeScale, 0.f);
        EXPECT_FALSE(Bus()->canControl);
    }
    EXPECT_LT((Bus()->transform()->position() - at).magnitude(), 0.01f);
    // The player watches it to its end.
    ASSERT_TRUE(PumpUntil([] { return ads::AdNetwork::Showing() == nullptr; }, 20));
    auto* toll = Zone(game::TriggerPassType::TollPlaza);
    ASSERT_TRUE(PumpUntil([&] { return toll->tollPaid; }));
    EXPECT_TRUE(toll->barrierPoleToStopBus->isOpen());
    ASSERT_TRUE(Play("fuel 40\n" + std::string(kToThePump) +
                     "tap GameUI/Popups/FuelPopup/StartStop\n"
                     "wait 7\n"
                     "until-text 100%\n"
                     "tap GameUI/Popups/FuelPopup/WatchAd\n"
                     "wait 1\n")) << transcript;
    ASSERT_TRUE(PumpUntil([&] { return Bus()->engineRunning() && !ads::AdNetwork::Showing(); }, 20));
    EXPECT_NEAR(Bus()->fuelTank, kTank, 0.05f);
    ASSERT_TRUE(Play("fuel 20\n"
                     "tap GameUI/ServicesButton\n"
                     "tap GameUI/ServicesPanel/Fuel\n"
                     "tap GameUI/Popups/EmergencyFuelPopup/PayAds\n"
                     "wait 1\n"
                     "tap GameUI/ServicesButton\n"
                     "tap GameUI/ServicesPanel/Traffic\n"
                     "tap GameUI/Popups/TrafficResetPopup/AdsPay\n"
                     "wait 1\n")) << transcript;
    EXPECT_NEAR(Bus()->fuelTank / kTank, 0.45f, 0.005f);
    Settle(1.0);
    EXPECT_EQ(CoinWrites(), writesBefore);
    EXPECT_EQ(StoredCoins(), kStartCoins);
    EXPECT_EQ(game::Global::coins, kStartCoins);
    ASSERT_TRUE(ExpensesReach(2));
    EXPECT_EQ(Expenses(), (std::vector<std::string>{"toll_ad", "fuel_ad"}));
}

TEST_F(RoadServicesFlow, AFailedTollWriteIsToldTheCoinsComeBackAndTheTollCanBePaidAgain) {
    Boot();
    ASSERT_TRUE(Play(ToTheRoute(known.name) + kToTheToll)) << transcript;
    auto* toll = Zone(game::TriggerPassType::TollPlaza);
    proxy->Answer("PATCH", "/users/" + known.uid + ".json", 500, R"({"error":"unavailable"})", 1);
    ASSERT_TRUE(Play("tap GameUI/Popups/TollPopup/CoinPay\n"
                     "until-text \"" + game::RoadPayment::kWriteFailedMessage + "\"\n")) << transcript;
    EXPECT_FALSE(toll->tollPaid);
    EXPECT_FALSE(toll->barrierPoleToStopBus->isOpen());
    EXPECT_EQ(game::Global::coins, kStartCoins);
    EXPECT_EQ(StoredCoins(), kStartCoins);
    EXPECT_TRUE(Expenses().empty());
    // The popup is still there: paid again, it goes through.
    ASSERT_TRUE(Play("tap GameUI/Popups/TollPopup/CoinPay\nwait 1\n")) << transcript;
    ASSERT_TRUE(PumpUntil([&] { return toll->tollPaid; }));
    EXPECT_EQ(StoredCoins(), kStartCoins - kTollFee);
    EXPECT_EQ(game::Global::coins, kStartCoins - kTollFee);
    EXPECT_TRUE(toll->barrierPoleToStopBus->isOpen());
}

TEST_F(RoadServicesFlow, TapsDuringTheWriteAndTheAdBesideItChargeOnce) {
    Boot();
    ASSERT_TRUE(Play(ToTheRoute(known.name) + kToTheToll)) << transcript;
    auto* toll = Zone(game::TriggerPassType::TollPlaza);
    const int writesBefore = CoinWrites();
    proxy->Add({.method = "PATCH", .path = "/users/" + known.uid + ".json", .delay = std::chrono::milliseconds(1500),
                .holdAnswer = true, .times = 1});
    ASSERT_TRUE(Play("tap GameUI/Popups/TollPopup/CoinPay\n"
                     "tap GameUI/Popups/TollPopup/CoinPay\n"
                     "tap GameUI/Popups/TollPopup/WatchAd\n")) << transcript;
    ASSERT_TRUE(PumpUntil([&] { return toll->tollPaid; }));
    Settle(1.0);
    EXPECT_EQ(CoinWrites(), writesBefore + 1);
    EXPECT_EQ(StoredCoins(), kStartCoins - kTollFee);
    ASSERT_TRUE(ExpensesReach(1));
    Settle(0.5);
    EXPECT_EQ(Expenses(), std::vector<std::string>{"toll_coin"});
}

// A ferry landing's fee watched as an ad: the ferry is called, the coins stay, the ad names itself.
TEST_F(RoadServicesFlow, AFerryFeeWatchedAsAnAdCallsTheFerryAndLeavesTheCoins) {
    ServeAdClips();
    Boot();
    ASSERT_TRUE(Play("until-scene Menu\n"
                     "until-text \"" + known.name + "\"\n"
                     "tap MenuCanvas/Modes/Career\n"
                     "until-text \"XP: \"\n"
                     "tap MenuCanvas/CareerPanel/Terminals/qel\n"
                     "tap MenuCanvas/CareerPanel/Routes/xup\n"
                     "tap MenuCanvas/CareerPanel/Play\n"
                     "until-scene QuellportToXuperra 60\n"
                     "until-tappable GameUI/StartButton 30\n"
                     "wait 3\n"
                     "tap GameUI/StartButton\n"
                     "hold GameUI/DrivingControls/Gas 26\n"
                     "until-text \"pay the toll for Quellport Harbour Ferry\" 15\n"
                     "until-tappable GameUI/Popups/TollPopup/WatchAd 10\n")) << transcript;
    auto* landing = Zone(game::TriggerPassType::FerryGhat);
    ASSERT_NE(landing, nullptr);
    const int writesBefore = CoinWrites();
    ASSERT_TRUE(Play("tap GameUI/Popups/TollPopup/WatchAd\n"
                     "close-ad 20\n"
                     "until-text \"Ferry is coming, Please wait.\" 10\n")) << transcript;
    EXPECT_TRUE(landing->tollPaid);
    EXPECT_TRUE(Bus()->engineRunning());
    Settle(1.0);
    EXPECT_EQ(CoinWrites(), writesBefore);
    EXPECT_EQ(StoredCoins(), kStartCoins);
    EXPECT_EQ(game::Global::coins, kStartCoins);
    ASSERT_TRUE(ExpensesReach(1));
    EXPECT_EQ(Expenses(), std::vector<std::string>{"toll_ad"});
}

TEST_F(RoadServicesFlow, TheShippedRoadScriptPaysEachExpenseOnce) {
    const std::string script = Shipped("road-services.script");
    ASSERT_FALSE(script.empty());
    Boot();
    ASSERT_TRUE(Play(script)) << transcript;
    EXPECT_NE(transcript.find("fuel 45%"), std::string::npos) << transcript;
    // Toll, wash, emergency fuel and traffic reset at their prices, and the fuel from 40 % less
    // what the drive to the pump burnt (the added units x 180: 36 units, and a unit or two more).
    const float fuel = kStartCoins - StoredCoins() - (1200 + 600 + 2000 + 1500);
    EXPECT_GE(fuel, 36 * 180);
    EXPECT_LE(fuel, 38 * 180);
    EXPECT_EQ(game::Global::coins, StoredCoins());
    ASSERT_TRUE(ExpensesReach(5));
    EXPECT_EQ(Expenses(), (std::vector<std::string>{"toll_coin", "fuel_coin", "car_wash_normal", "emergency_fuel_coin",
                                                     "traffic_reset_coin"}));
}

TEST_F(RoadServicesFlow, TheShippedAdScriptLeavesTheCoins) {
    const std::string script = Shipped("road-services-ads.script");
    ASSERT_FALSE(script.empty());
    ServeAdClips();
    Boot();
    ASSERT_TRUE(Play(script)) << transcript;
    EXPECT_NE(transcript.find("fuel 45%"), std::string::npos) << transcript;
    Settle(1.0);
    EXPECT_EQ(StoredCoins(), kStartCoins);
    EXPECT_EQ(game::Global::coins, kStartCoins);
    ASSERT_TRUE(ExpensesReach(2));
    EXPECT_EQ(Expenses(), (std::vector<std::string>{"toll_ad", "fuel_ad"}));
}

}  // namespace
}  // namespace citybus::test
