// The menu's shop and mystery box against a real citybus-cloud: cash from the account
// database, coins and buses from the game database.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/core/Random.h"
#include "engine/ui/UITree.h"
#include "game/menu/MysteryBox.h"
#include "game/shared/CurrencyController.h"
#include "game/player/Global.h"
#include "tests/scenes/SignInFixture.h"
#include "tests/support/Pump.h"

using namespace citybus::test;
using game::Global;
using nlohmann::json;

namespace {

class ShopFlow : public GameFlowTest {
protected:
    KnownPlayer known;

    void EnterMenu(float coins, double cash) {
        known = SeedKnownPlayer(*this, *session, FreshEmail(), coins);
        SetCash(cash);
        Boot();
        ASSERT_TRUE(Play("until-scene Menu\nuntil-text \"" + known.name + "\"\ntap MenuCanvas/PrivacyNotice/Accept\nwait 1\n")) << transcript;
    }
    void SetCash(double cash) {
        auto reply = SendHttp("PUT", AccountUrl("user/" + known.uid + "/ZarvoCoin"), json(cash).dump());
        ASSERT_EQ(reply.status, 200) << reply.body;
    }
    json Cash() const { return StoredAccount("user/" + known.uid + "/ZarvoCoin"); }
    json Premium() const { return Stored("users/" + known.uid + "/buses/premium"); }
    bool Shown(const std::string& path) const {
        engine::GameObject* go = engine::FindChild(engine::GameObject::Find("MenuCanvas"), path);
        return go && go->activeInHierarchy();
    }
};

// Rules that refuse every write under the player's record at `key`.
std::string RulesRefusing(const std::string& key) {
    std::filesystem::path rules = std::filesystem::temp_directory_path() /
                                  ("citybus-no-" + key + "-" + std::to_string(::getpid()) + ".rules.json");
    json r = json::parse(std::ifstream(CITYBUS_CLOUD_SOURCE_DIR "/rules/game.rules.json"), nullptr, true, true);
    r["rules"]["users"]["$uid"][key] = {{".validate", "false"}};
    std::ofstream(rules) << r.dump();
    return rules.string();
}

TEST_F(ShopFlow, APremiumPackCostsExactlyItsCashAndTheCashIsTakenBeforeTheBusIsGiven) {
    EnterMenu(100, 449);
    const std::string buy = "tap MenuCanvas/Modes/Shop\ntap MenuCanvas/ShopPanel/View/Buses/pack_aurora\n"
                            "tap MenuCanvas/ShopPanel/ConfirmPopup/Confirm\n";
    ASSERT_TRUE(Play(buy + "until-text \"Not Enough Money\"\ntap MenuCanvas/ShopPanel/Message/Ok\n")) << transcript;
    EXPECT_EQ(Cash(), 449);
    EXPECT_TRUE(engine::Debug::ContainsExact("Not Enough money. Have 449, need 450"));
    EXPECT_TRUE(Premium().is_null());
    EXPECT_TRUE(Global::ownedPremiumBuses.empty());

    // The account refuses the write: nothing is taken and nothing given.
    SetCash(450);
    const std::string token = engine::SecureStore::Get("idToken");
    engine::SecureStore::Set("idToken", "not-a-token");
    ASSERT_TRUE(Play("tap MenuCanvas/ShopPanel/View/Buses/pack_aurora\ntap MenuCanvas/ShopPanel/ConfirmPopup/Confirm\n"
                     "until-text \"Purchase failed. Nothing was charged.\"\ntap MenuCanvas/ShopPanel/Message/Ok\n"))
        << transcript;
    engine::SecureStore::Set("idToken", token);
    EXPECT_EQ(Cash(), 450);
    EXPECT_TRUE(Premium().is_null());
    EXPECT_TRUE(Global::ownedPremiumBuses.empty());

    // Cash spent in another game between the offer and the confirm is not overwritten.
    ASSERT_TRUE(Play("tap MenuCanvas/ShopPanel/View/Buses/pack_aurora\n")) << transcript;
    SetCash(460);
    ASSERT_TRUE(Play("tap MenuCanvas/ShopPanel/ConfirmPopup/Confirm\nuntil-text Success\ntap MenuCanvas/ShopPanel/Message/Ok\n"
                     "until-text Purchased\n")) << transcript;
    EXPECT_EQ(Cash(), 10);
    ASSERT_EQ(Global::ownedPremiumBuses.size(), 1u);
    EXPECT_EQ(Global::ownedPremiumBuses[0].busId, "prem1P");
    EXPECT_EQ(Premium()[Global::ownedPremiumBuses[0].pushID]["busId"], "prem1P");
    EXPECT_EQ(StoredAccount("user/" + known.uid + "/Name"), "Val Veteran") << "only the balance is written";
    // A bought pack's card does nothing.
    ASSERT_TRUE(Play("tap MenuCanvas/ShopPanel/View/Buses/pack_aurora\nwait 0.5\n")) << transcript;
    EXPECT_EQ(Cash(), 10);
}

class ShopRefusedBus : public ShopFlow {
protected:
    static void SetUpTestSuite() {
        std::filesystem::path rules = std::filesystem::temp_directory_path() /
                                      ("citybus-no-buses-" + std::to_string(::getpid()) + ".rules.json");
        json r = json::parse(std::ifstream(CITYBUS_CLOUD_SOURCE_DIR "/rules/game.rules.json"), nullptr, true, true);
        r["rules"]["users"]["$uid"]["buses"]["premium"] = {{".validate", "false"}};
        std::ofstream(rules) << r.dump();
        StartCloud({{"gameRulesFile", rules.string()}});
    }
};

TEST_F(ShopRefusedBus, CashTakenForABusThatCannotBeStoredIsGivenBack) {
    EnterMenu(100, 450);
    ASSERT_TRUE(Play("tap MenuCanvas/Modes/Shop\ntap MenuCanvas/ShopPanel/View/Buses/pack_aurora\n"
                     "tap MenuCanvas/ShopPanel/ConfirmPopup/Confirm\nuntil-text \"Purchase failed. Nothing was charged.\"\n"))
        << transcript;
    EXPECT_TRUE(Global::ownedPremiumBuses.empty());
    ASSERT_TRUE(PumpUntil([&] { return Cash() == 450; })) << "given back";
    EXPECT_TRUE(Premium().is_null());
}

TEST_F(ShopFlow, ACoinPackTakesItsCashThenGivesExactlyItsCoins) {
    EnterMenu(1000, 5);
    ASSERT_TRUE(Play("tap MenuCanvas/Modes/Shop\ntap MenuCanvas/ShopPanel/Tabs/Coins\ntap MenuCanvas/ShopPanel/View/Coins/Coins60K\n"
                     "until-text \"Not Enough Money\"\ntap MenuCanvas/ShopPanel/Message/Ok\n")) << transcript;
    EXPECT_EQ(Cash(), 5);
    EXPECT_FLOAT_EQ(Global::coins, 1000);
    ASSERT_TRUE(Play("tap MenuCanvas/ShopPanel/View/Coins/Coins10K\nuntil-text Success\n")) << transcript;
    EXPECT_EQ(Cash(), 0);
    EXPECT_FLOAT_EQ(Global::coins, 11000);
    EXPECT_EQ(Stored("users/" + known.uid + "/coins"), 11000);
}

TEST_F(ShopFlow, AMysteryBoxIsPaidForAndItsPrizeWrittenWhenTheyHappen) {
    EnterMenu(4999, 0);
    ASSERT_TRUE(Play("tap MenuCanvas/Modes/MysteryBox\ntap MenuCanvas/MysteryBoxPanel/Open\nuntil-text \"Not enough coins\"\n"
                     "tap MenuCanvas/LowCoinPopup/Ok\n")) << transcript;
    EXPECT_EQ(Stored("users/" + known.uid + "/coins"), 4999);

    // A refused write opens nothing and charges nothing.
    Global::coins = 5000;
    const std::string token = engine::SecureStore::Get("idToken");
    engine::SecureStore::Set("idToken", "not-a-token");
    ASSERT_TRUE(Play("tap MenuCanvas/MysteryBoxPanel/Open\nuntil-text \"The box could not be opened. Nothing was charged.\"\n"
                     "tap MenuCanvas/BoxFailedPopup/Ok\n")) << transcript;
    engine::SecureStore::Set("idToken", token);
    EXPECT_FLOAT_EQ(Global::coins, 5000);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("luckFactor0", 0), 0) << "no draw";

    // The first box of a kind draws a common: coins, a ticket or nothing.
    engine::Random::InitState(7);
    const int tickets = Global::multiplayerTicket;
    ASSERT_TRUE(Play("tap MenuCanvas/MysteryBoxPanel/Open\nwait 4\n")) << transcript;
    EXPECT_EQ(engine::PlayerPrefs::GetInt("luckFactor0", 0), 1);
    // The price reached the database with the purchase, the prize with its payout, before
    // the player leaves the screen.
    const float now = Global::coins;
    ASSERT_TRUE(PumpUntil([&] {
        return Stored("users/" + known.uid + "/coins") == now &&
               Stored("users/" + known.uid + "/multiplayerTicket") == Global::multiplayerTicket;
    })) << transcript;
    EXPECT_TRUE(now == 0 || now == 2000 || now == 6000) << now;
    EXPECT_TRUE(Global::multiplayerTicket == tickets || Global::multiplayerTicket == tickets + 1);
}

class ShopRefusedCoins : public ShopFlow {
protected:
    static void SetUpTestSuite() { StartCloud({{"gameRulesFile", RulesRefusing("coins")}}); }
};

TEST_F(ShopRefusedCoins, ACoinPackWhoseCoinsCannotBeStoredGivesTheCashBackAndTellsThePlayer) {
    EnterMenu(1000, 5);
    ASSERT_TRUE(Play("tap MenuCanvas/Modes/Shop\ntap MenuCanvas/ShopPanel/Tabs/Coins\ntap MenuCanvas/ShopPanel/View/Coins/Coins10K\n"
                     "until-text \"Purchase failed. Nothing was charged.\"\n")) << transcript;
    EXPECT_FLOAT_EQ(Global::coins, 1000);
    EXPECT_EQ(Stored("users/" + known.uid + "/coins"), 1000);
    ASSERT_TRUE(PumpUntil([&] { return Cash() == 5; })) << "given back";
    EXPECT_FALSE(Shown("ShopPanel/Loading"));
    ASSERT_TRUE(Play("tap MenuCanvas/ShopPanel/Message/Ok\nwait 0.5\n")) << transcript;
    EXPECT_FALSE(Shown("ShopPanel/Message"));
    // The shop still sells: the guard of the failed purchase was let go.
    ASSERT_TRUE(Play("tap MenuCanvas/ShopPanel/View/Coins/Coins10K\nuntil-text \"Purchase failed. Nothing was charged.\"\n"))
        << transcript;
}

TEST_F(ShopFlow, ACoinPackWithTheCloudStoppedChangesNothingAndTellsThePlayer) {
    EnterMenu(1000, 5);
    cloud().Kill();
    struct Restart {
        ~Restart() { cloud().Restart(); }
    } restart;
    ASSERT_TRUE(Play("tap MenuCanvas/Modes/Shop\ntap MenuCanvas/ShopPanel/Tabs/Coins\ntap MenuCanvas/ShopPanel/View/Coins/Coins10K\n"
                     "until-text \"Purchase failed. Nothing was charged.\"\n")) << transcript;
    EXPECT_FLOAT_EQ(Global::coins, 1000);
    ASSERT_TRUE(Global::zarvoUser);
    EXPECT_FLOAT_EQ(Global::zarvoUser->ZarvoCoin, 5);
    EXPECT_FALSE(Shown("ShopPanel/Loading"));
    ASSERT_TRUE(Play("tap MenuCanvas/ShopPanel/Message/Ok\nwait 0.5\n")) << transcript;
    EXPECT_FALSE(Shown("ShopPanel/Message"));
}

TEST_F(ShopFlow, AMysteryBoxBusPrizeIsStoredUnderItsIdAsPremiumOnlyWithACapitalP) {
    EnterMenu(0, 0);
    auto* box = engine::FindObjectOfType<game::MysteryBox>(true);
    ASSERT_TRUE(box);
    struct Case {
        std::string busId;
        bool premium;
    };
    ASSERT_TRUE(Play("tap MenuCanvas/Modes/MysteryBox\nwait 0.5\n")) << transcript;
    float coins = 0;
    for (const Case& c : {Case{"prem2P", true}, Case{"city3p", false}, Case{"city4", false}}) {
        SCOPED_TRACE(c.busId);
        game::MysteryBox::RewardMystery prize;
        prize.name = "Bus " + c.busId;
        prize.type = game::MysteryBox::Type::Bus;
        prize.rarity = game::MysteryBox::Rarity::UltraRare;
        prize.busId = c.busId;
        prize.skinId = "skin9";
        prize.amount = 3000;
        box->Backend(prize);
        ASSERT_TRUE(Play("until-text \"You got Bus " + c.busId + "\"\ntap MenuCanvas/ClaimPopup/Claim\n")) << transcript;
        const json stored = Stored("users/" + known.uid + "/buses/" + (c.premium ? "premium/" : "normal/") + c.busId);
        ASSERT_TRUE(stored.is_object()) << stored;
        EXPECT_EQ(stored["busId"], c.busId);
        EXPECT_EQ(stored["selectedSkin"], "skin9");
        EXPECT_TRUE(Stored("users/" + known.uid + "/buses/" + (c.premium ? "normal/" : "premium/") + c.busId).is_null());
        const auto& mine = c.premium ? Global::ownedPremiumBuses : Global::ownedBuses;
        const auto& other = c.premium ? Global::ownedBuses : Global::ownedPremiumBuses;
        auto has = [&](const auto& list) {
            return std::any_of(list.begin(), list.end(), [&](const game::OwnBus& b) { return b.busId == c.busId; });
        };
        EXPECT_TRUE(has(mine));
        EXPECT_FALSE(has(other));
        EXPECT_FLOAT_EQ(Global::coins, coins) << "a new bus pays no coins";

        // The same prize again: its coins instead, with the message that says why.
        box->Backend(prize);
        ASSERT_TRUE(Play("until-text \"You already have Bus " + c.busId + ". So you got " +
                         game::CurrencyController::CacualateToShort(3000) + " coins\"\n"
                         "tap MenuCanvas/ClaimPopup/Claim\n")) << transcript;
        coins += 3000;
        EXPECT_FLOAT_EQ(Global::coins, coins);
        ASSERT_TRUE(PumpUntil([&] { return Stored("users/" + known.uid + "/coins") == coins; })) << transcript;
        EXPECT_EQ(std::count_if(mine.begin(), mine.end(), [&](const game::OwnBus& b) { return b.busId == c.busId; }), 1);
    }
}

}  // namespace
