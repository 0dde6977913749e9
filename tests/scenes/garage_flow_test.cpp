// The garage against a real citybus-cloud, reached from the menu and played as a player would.
#include <filesystem>
#include <fstream>

#include "engine/media/Texture2D.h"
#include "engine/ui/UITree.h"
#include "game/driving/BusController.h"
#include "game/menu/BusInitializer.h"
#include "game/ads/AdManager.h"
#include "packages/ads/AdNetwork.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleManager.h"
#include "game/player/GlobalData.h"
#include "packages/gallery/PhotoGallery.h"
#include "game/menu/ControllerGarage.h"
#include "game/menu/ItemPropsAllBuyManager.h"
#include "game/player/DataManager.h"
#include "game/shared/CurrencyController.h"
#include "game/player/catalog/CatalogLoader.h"
#include "game/player/Global.h"
#include "tests/scenes/SignInFixture.h"
#include "tests/support/Pump.h"

using namespace citybus::test;
using game::ControllerGarage;
using game::Global;
using nlohmann::json;

namespace {

class GarageFlow : public GameFlowTest {
protected:
    KnownPlayer known;

    // A known player in the garage with `coins`.
    void EnterGarage(float coins) {
        known = SeedKnownPlayer(*this, *session, FreshEmail(), coins);
        Boot();
        ASSERT_TRUE(Play("until-scene Menu\nuntil-text \"" + known.name + "\"\ntap MenuCanvas/PrivacyNotice/Accept\ntap MenuCanvas/Modes/Garage\n"
                         "until-scene Garage\nwait 1\n")) << transcript;
        ASSERT_TRUE(ControllerGarage::self);
    }

    json Props(const std::string& category) const { return Stored("users/" + known.uid + "/props/" + category); }
    bool Shown(const std::string& path) const {
        engine::GameObject* go = engine::FindChild(engine::GameObject::Find("GarageCanvas"), path);
        return go && go->activeInHierarchy();
    }
};

bool HasItem(const json& stored, const std::string& id) {
    if (!stored.is_object()) return false;
    for (const auto& [key, prop] : stored.items())
        if (prop.value("itemId", "") == id) return true;
    return false;
}

bool Owns(const std::vector<game::Props>& list, const std::string& id) {
    for (const auto& p : list)
        if (p.itemId == id) return true;
    return false;
}

TEST_F(GameFlowTest, OwnedWheelsHeadlightsWindshieldsFuelTanksAndPaintsAreLoadedAtTheNextStart) {
    KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 10);
    for (auto [category, id] : {std::pair{"wheel", "wheel2"}, {"headlight", "headlight2"}, {"windshield", "windshield1"},
                                {"fuel", "fuel2"}, {"paint", "bus2_s2"}})
        Seed("users/" + known.uid + "/props/" + category + "/-Np" + category, {{"itemId", id}, {"pushID", "-Np"}});
    Boot();
    ASSERT_TRUE(Play("until-scene Menu\nuntil-text \"" + known.name + "\"\n")) << transcript;
    ASSERT_TRUE(PumpUntil([] {
        return Owns(Global::ownedWheels, "wheel2") && Owns(Global::ownedLights, "headlight2") &&
               Owns(Global::ownedShield, "windshield1") && Owns(Global::ownedFuels, "fuel2") &&
               Owns(Global::ownedPaints, "bus2_s2");
    }));
}

// Every accessory category: one coin short is refused and writes nothing; exactly the price
// buys it, the database holds the item and the balance, and a second press fits it.
TEST_F(GarageFlow, EachAccessoryCostsExactlyItsPriceAndIsFittedOnlyWhenSelected) {
    EnterGarage(0);
    struct Case {
        const char* page;
        const char* item;
        const char* category;
        int price;
        bool cached;
    };
    for (const Case& c : {Case{"Steering", "steering2", "steering", 12000, true}, Case{"Wheels", "wheel2", "wheel", 18000, false},
                          Case{"Horns", "horn2", "horn", 9000, true}, Case{"Headlights", "headlight2", "headlight", 22000, false},
                          Case{"Charms", "charm2", "charm", 15000, true}, Case{"Bumpers", "bumper2", "bumper", 25000, true},
                          Case{"FuelTanks", "fuel2", "fuel", 32000, false}}) {
        SCOPED_TRACE(c.item);
        const std::string open = std::string("tap GarageCanvas/Dashboard/") + c.page + "\ntap GarageCanvas/Page/List/" + c.item +
                                 "\ntap GarageCanvas/ItemDetails/Select\n";
        Global::coins = static_cast<float>(c.price - 1);
        ASSERT_TRUE(Play(open + "until-text \"Not enough coins\"\ntap GarageCanvas/NotEnoughCoins/Ok\n")) << transcript;
        EXPECT_FALSE(Shown("ConfirmPopup"));
        EXPECT_FALSE(HasItem(Props(c.category), c.item));

        Global::coins = static_cast<float>(c.price);
        ASSERT_TRUE(Play("tap GarageCanvas/ItemDetails/Select\ntap GarageCanvas/ConfirmPopup/Confirm\nuntil-text \"Item Bought\"\n"
                         "tap GarageCanvas/MessagePopup/Ok\n")) << transcript;
        EXPECT_TRUE(HasItem(Props(c.category), c.item));
        EXPECT_EQ(Stored("users/" + known.uid + "/coins"), 0);
        EXPECT_FLOAT_EQ(Global::coins, 0);
        EXPECT_TRUE(Owns(*ControllerGarage::OwnedList(ControllerGarage::self->currentItemType), c.item));
        EXPECT_FALSE(Shown("LoadingPopup"));
        EXPECT_FALSE(Shown(std::string("Page/List/") + c.item + "/Lock"));
        EXPECT_FALSE(engine::PlayerPrefs::HasKey(c.category) && engine::PlayerPrefs::GetString(c.category) == c.item)
            << "buying does not select";
        ASSERT_TRUE(Play("until-text Select\ntap GarageCanvas/ItemDetails/Select\nuntil-text Selected\ntap GarageCanvas/Top/Back\n"))
            << transcript;
        EXPECT_EQ(engine::PlayerPrefs::GetString(c.category), c.item);
    }
    // What the device caches of the kinds it keeps.
    game::DataManager::self->LoadDataCharm();
    EXPECT_TRUE(Owns(Global::ownedCharms, "charm2"));
}

TEST_F(GarageFlow, TheNoAccessoryRowIsOwnedAndSelectedWithoutAPurchase) {
    EnterGarage(0);
    ASSERT_TRUE(Play("tap GarageCanvas/Dashboard/Charms\nuntil-text None\nuntil-text Owned\ntap GarageCanvas/ItemDetails/Select\n"
                     "until-text Selected 2\n")) << transcript;
    EXPECT_EQ(engine::PlayerPrefs::GetString("charm"), "charm0");
    EXPECT_FALSE(Shown("ConfirmPopup"));
    EXPECT_TRUE(Props("charm").is_null());
}

// A purchase that cannot be saved leaves the balance and ownership as they were, here, in the
// cache and in the database, and leaves no popup but the one that says so.
TEST_F(GarageFlow, AFailedWriteChargesNothingAndGivesNothing) {
    EnterGarage(50000);
    ASSERT_TRUE(Play("tap GarageCanvas/Dashboard/Charms\ntap GarageCanvas/Page/List/charm3\ntap GarageCanvas/ItemDetails/Select\n"))
        << transcript;
    // The database refuses the player: an ID token it does not know.
    std::string token = engine::SecureStore::Get("idToken");
    engine::SecureStore::Set("idToken", "not-a-token");
    ASSERT_TRUE(Play("tap GarageCanvas/ConfirmPopup/Confirm\nuntil-text \"" + std::string(ControllerGarage::kPurchaseFailed) +
                     "\"\n")) << transcript;
    EXPECT_FLOAT_EQ(Global::coins, 50000);
    EXPECT_FLOAT_EQ(game::DataManager::self->GetCoin(), 50000);
    EXPECT_FALSE(Owns(Global::ownedCharms, "charm3"));
    EXPECT_FALSE(Shown("LoadingPopup"));
    EXPECT_FALSE(game::ControllerGarage::self->propsBuyManager->Buying());
    engine::SecureStore::Set("idToken", token);
    EXPECT_EQ(Stored("users/" + known.uid + "/coins"), 50000);
    EXPECT_TRUE(Props("charm").is_null());

    // The same with the cloud gone.
    ASSERT_TRUE(Play("tap GarageCanvas/MessagePopup/Ok\ntap GarageCanvas/ItemDetails/Select\n")) << transcript;
    cloud().Kill();
    ASSERT_TRUE(Play("tap GarageCanvas/ConfirmPopup/Confirm\nuntil-text \"" + std::string(ControllerGarage::kPurchaseFailed) +
                     "\" 30\n")) << transcript;
    cloud().Restart();
    EXPECT_FLOAT_EQ(Global::coins, 50000);
    EXPECT_FALSE(Owns(Global::ownedCharms, "charm3"));
    EXPECT_FALSE(Shown("LoadingPopup"));
    EXPECT_EQ(Stored("users/" + known.uid + "/coins"), 50000);
    EXPECT_TRUE(Props("charm").is_null());

    // And once it answers again, the purchase goes through once.
    ASSERT_TRUE(Play("tap GarageCanvas/MessagePopup/Ok\ntap GarageCanvas/ItemDetails/Select\n"
                     "tap GarageCanvas/ConfirmPopup/Confirm\nuntil-text \"Item Bought\"\n")) << transcript;
    EXPECT_EQ(Stored("users/" + known.uid + "/coins"), 10000);
}

// A cloud whose rules refuse the records under one child of a player's node.
std::string RulesRefusing(const std::string& child) {
    std::filesystem::path rules = std::filesystem::temp_directory_path() /
                                  ("citybus-no-" + child + "-" + std::to_string(::getpid()) + ".rules.json");
    nlohmann::json r = nlohmann::json::parse(std::ifstream(CITYBUS_CLOUD_SOURCE_DIR "/rules/game.rules.json"), nullptr,
                                             true, true);
    r["rules"]["users"]["$uid"][child] = {{".validate", "false"}};
    std::ofstream(rules) << r.dump();
    return rules.string();
}

// The coins are written, the accessory record is not.
class GarageRefusedItem : public GarageFlow {
protected:
    static void SetUpTestSuite() { StartCloud({{"gameRulesFile", RulesRefusing("props")}}); }
};

// The bus record is written, the coins are not.
class GarageRefusedCoins : public GarageFlow {
protected:
    static void SetUpTestSuite() { StartCloud({{"gameRulesFile", RulesRefusing("coins")}}); }
};

TEST_F(GarageRefusedCoins, ABusWhosePaymentIsRefusedIsTakenBackAndNotGiven) {
    EnterGarage(120000);
    ASSERT_TRUE(Play("tap GarageCanvas/Dashboard/Buses\nuntil-text Ferrow\ntap GarageCanvas/Page/List/bus3\n"
                     "until-text \"Strada L\"\ntap GarageCanvas/BusDetails/Buy\ntap GarageCanvas/ConfirmPopup/Confirm\n"
                     "until-text \"" + std::string(ControllerGarage::kPurchaseFailed) + "\"\n")) << transcript;
    EXPECT_FLOAT_EQ(Global::coins, 120000);
    EXPECT_EQ(Global::ownedBuses.size(), 1u);
    EXPECT_FALSE(engine::Debug::Contains("VirtualCurrencySpend"));
    ASSERT_TRUE(PumpUntil([&] { return Stored("users/" + known.uid + "/buses/normal").size() == 1; }))
        << "the stored bus is removed again";
}

TEST_F(GarageRefusedItem, ARefusedItemAfterThePaymentGivesTheCoinsBack) {
    EnterGarage(20000);
    ASSERT_TRUE(Play("tap GarageCanvas/Dashboard/Charms\ntap GarageCanvas/Page/List/charm2\ntap GarageCanvas/ItemDetails/Select\n"
                     "tap GarageCanvas/ConfirmPopup/Confirm\nuntil-text \"" + std::string(ControllerGarage::kPurchaseFailed) +
                     "\"\n")) << transcript;
    EXPECT_FLOAT_EQ(Global::coins, 20000);
    EXPECT_FLOAT_EQ(game::DataManager::self->GetCoin(), 20000);
    EXPECT_FALSE(Owns(Global::ownedCharms, "charm2"));
    EXPECT_FALSE(Shown("LoadingPopup"));
    ASSERT_TRUE(PumpUntil([&] { return Stored("users/" + known.uid + "/coins") == 20000; })) << "given back in the database";
    EXPECT_TRUE(Props("charm").is_null());
}

TEST_F(GarageFlow, OneConfirmChargesOnceAndTheBalanceIsReadAtTheConfirm) {
    EnterGarage(40000);
    ASSERT_TRUE(Play("tap GarageCanvas/Dashboard/Charms\ntap GarageCanvas/Page/List/charm2\ntap GarageCanvas/ItemDetails/Select\n"))
        << transcript;
    // Coins earned between the offer and the confirm are kept.
    Global::coins = 41000;
    auto* manager = ControllerGarage::self->propsBuyManager.get();
    manager->Buy("charm2", 15000);
    manager->Buy("charm2", 15000);
    ASSERT_TRUE(Play("until-text \"Item Bought\"\n")) << transcript;
    EXPECT_FLOAT_EQ(Global::coins, 26000);
    EXPECT_EQ(Stored("users/" + known.uid + "/coins"), 26000);
    EXPECT_EQ(Props("charm").size(), 1u);
}

TEST_F(GarageFlow, ABusCostsExactlyItsPriceAndAFailedWriteGivesNoBus) {
    EnterGarage(119999);
    ASSERT_TRUE(Play("tap GarageCanvas/Dashboard/Buses\nuntil-text Ferrow\ntap GarageCanvas/Page/List/bus3\nuntil-text \"Strada L\"\n"
                     "tap GarageCanvas/BusDetails/Buy\nuntil-text \"Not enough coins\"\ntap GarageCanvas/NotEnoughCoins/Ok\n"))
        << transcript;
    EXPECT_FALSE(Shown("ConfirmPopup"));
    EXPECT_TRUE(engine::Debug::ContainsExact("Not enough money. Need 120000, have 119999"));
    const std::string token = engine::SecureStore::Get("idToken");
    engine::SecureStore::Set("idToken", "not-a-token");
    Global::coins = 120000;
    ASSERT_TRUE(Play("tap GarageCanvas/BusDetails/Buy\ntap GarageCanvas/ConfirmPopup/Confirm\nuntil-text \"" +
                     std::string(ControllerGarage::kPurchaseFailed) + "\"\ntap GarageCanvas/MessagePopup/Ok\n")) << transcript;
    engine::SecureStore::Set("idToken", token);
    EXPECT_EQ(Global::ownedBuses.size(), 1u) << "no bus for free";
    EXPECT_FLOAT_EQ(Global::coins, 120000);
    EXPECT_FALSE(Shown("LoadingPopup"));
    EXPECT_EQ(Stored("users/" + known.uid + "/buses/normal").size(), 1u);

    ASSERT_TRUE(Play("tap GarageCanvas/BusDetails/Buy\ntap GarageCanvas/ConfirmPopup/Confirm\nuntil-text \"Item Bought\"\n"
                     "tap GarageCanvas/MessagePopup/Ok\nuntil-text Select\n")) << transcript;
    EXPECT_FLOAT_EQ(Global::coins, 0);
    ASSERT_TRUE(PumpUntil([&] { return Stored("users/" + known.uid + "/coins") == 0; }));
    json buses = Stored("users/" + known.uid + "/buses/normal");
    EXPECT_EQ(buses.size(), 2u);
    ASSERT_EQ(Global::ownedBuses.size(), 2u);
    EXPECT_EQ(Global::ownedBuses[1].busId, "bus3");
    EXPECT_EQ(buses[Global::ownedBuses[1].pushID]["selectedSkin"], "bus3_s1");
    EXPECT_NE(engine::PlayerPrefs::GetString("bs", ""), "bus3") << "buying does not select";
    ASSERT_TRUE(Play("tap GarageCanvas/BusDetails/Buy\nuntil-text Selected\n")) << transcript;
    EXPECT_EQ(engine::PlayerPrefs::GetString("bs", ""), "bus3");
}

TEST_F(GarageFlow, TheCoinAdPaysExactlyAHundredAndTheLabelFollowsTheWrite) {
    EnterGarage(500);
    ASSERT_TRUE(Play("tap GarageCanvas/Top/CoinAd\n")) << transcript;
    ASSERT_TRUE(PumpUntil([&] { return Stored("users/" + known.uid + "/coins") == 600; })) << transcript;
    EXPECT_FLOAT_EQ(Global::coins, 600);
    EXPECT_TRUE(PumpUntil([] {
        return ControllerGarage::self->coinText->text == game::CurrencyController::CacualateToShort(600);
    }));
    EXPECT_TRUE(engine::Debug::ContainsExact("Rewarded! Player got some coins"));
}

TEST_F(GarageFlow, APaintSkinCostsExactlyTheRowPriceAndIsOnlyStored) {
    EnterGarage(4999);
    const std::string offer = "tap GarageCanvas/Dashboard/Paint\nuntil-text Owned\ntap GarageCanvas/Page/List/bus1_s2\n"
                              "tap GarageCanvas/ItemDetails/Select\n";
    ASSERT_TRUE(Play(offer + "until-text \"Not enough coins\"\ntap GarageCanvas/NotEnoughCoins/Ok\n")) << transcript;
    EXPECT_TRUE(Props("paint").is_null());
    Global::coins = 5000;
    ASSERT_TRUE(Play("tap GarageCanvas/ItemDetails/Select\ntap GarageCanvas/ConfirmPopup/Confirm\nuntil-text \"Item Bought\"\n"
                     "tap GarageCanvas/MessagePopup/Ok\ntap GarageCanvas/ItemDetails/Select\nuntil-text Selected\n")) << transcript;
    EXPECT_TRUE(HasItem(Props("paint"), "bus1_s2"));
    EXPECT_EQ(Stored("users/" + known.uid + "/coins"), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetString("paint"), "bus1_s2");
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Paint", -1), 1);
}

class GallerySkin : public GarageFlow {
protected:
    void TearDown() override {
        gallery::PhotoGallery::ClearNextPick();
        GarageFlow::TearDown();
    }
    std::string Picture(const std::string& name, int w, int h) {
        engine::Texture2D tex(w, h, engine::TextureFormat::RGB24, false);
        std::vector<engine::Color32> px(static_cast<std::size_t>(w) * h, engine::Color32{20, 160, 90, 255});
        tex.SetPixels32(px);
        auto bytes = tex.EncodeToPNG();
        std::string path = dataDir + "/" + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::shared_ptr<engine::Texture> PreviewBody() const {
        auto* bus = engine::FindChildComponent<game::BusInitializer>(engine::GameObject::Find("GarageStage"), "BusHolder/bus1");
        return bus && !bus->target.empty() ? bus->target[0]->mainTexture() : nullptr;
    }
};

TEST_F(GallerySkin, APickedPictureIsOnThePreviewBusAfterTheAdAndOnlyForThisRunWithoutThePass) {
    EnterGarage(0);
    const auto catalogue = PreviewBody();
    ASSERT_NE(catalogue, nullptr);
    ASSERT_TRUE(Play("tap GarageCanvas/Dashboard/Paint\ntap GarageCanvas/Page/Browse/GallerySkin\n")) << transcript;
    gallery::PhotoGallery::SetNextPick(Picture("odd.png", 1023, 1024));
    ASSERT_TRUE(Play("tap GarageCanvas/GallerySkin/PickBody\n"
                     "until-text \"Your skin dimensions aren't correct. Please use the template provided by ORVA.\"\n"))
        << transcript;
    ASSERT_TRUE(Play("tap GarageCanvas/GallerySkin/Apply\nuntil-text \"No image selected\" 30\n")) << transcript;
    gallery::PhotoGallery::SetNextPick(Picture("skin.png", 64, 32));
    ASSERT_TRUE(Play("tap GarageCanvas/GallerySkin/PickBody\nwait 0.2\ntap GarageCanvas/GallerySkin/Apply\n"))
        << transcript;
    ASSERT_TRUE(PumpUntil([&] { return !game::GlobalData::customSkins.empty(); })) << transcript;
    EXPECT_TRUE(engine::Debug::ContainsExact("Rewarded! Custom texture applied")) << "through the skin ad";
    ASSERT_EQ(game::GlobalData::customSkins[0].cutsomSkinBusId, "bus1");
    auto picked = game::GlobalData::customSkins[0].bodyTexture;
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->width(), 64);
    EXPECT_EQ(PreviewBody(), picked);
    EXPECT_EQ(game::GlobalData::customSkins[0].glassTexture, nullptr);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("btp_bus1")) << "kept only with the season pass";
    // Removed, the catalogue paint is back.
    ASSERT_TRUE(Play("tap GarageCanvas/Page/Browse/GallerySkin\ntap GarageCanvas/GallerySkin/Reset\n")) << transcript;
    EXPECT_TRUE(game::GlobalData::customSkins.empty());
    EXPECT_EQ(PreviewBody(), catalogue);
}

// The whole way: menu, garage, a bus and accessories bought and selected, a gallery skin, back to
// the menu and into a trip that wears them.
TEST_F(GallerySkin, WhatIsBoughtAndSelectedInTheGarageIsOnTheDrivenBus) {
    EnterGarage(258000);
    auto buy = [](const std::string& page, const std::string& row) {
        return "tap GarageCanvas/Dashboard/" + page + "\ntap GarageCanvas/Page/List/" + row +
               "\ntap GarageCanvas/ItemDetails/Select\ntap GarageCanvas/ConfirmPopup/Confirm\nuntil-text \"Item Bought\"\n"
               "tap GarageCanvas/MessagePopup/Ok\ntap GarageCanvas/ItemDetails/Select\nuntil-text Selected\n"
               "tap GarageCanvas/Top/Back\n";
    };
    ASSERT_TRUE(Play("tap GarageCanvas/Dashboard/Buses\nuntil-text Ferrow\ntap GarageCanvas/Page/List/bus3\n"
                     "until-text \"Strada L\"\ntap GarageCanvas/BusDetails/Buy\ntap GarageCanvas/ConfirmPopup/Confirm\n"
                     "until-text \"Item Bought\"\ntap GarageCanvas/MessagePopup/Ok\ntap GarageCanvas/BusDetails/Buy\n"
                     "until-text Selected\ntap GarageCanvas/Top/Back\n" +
                     buy("Bumpers", "bumper3") + buy("Charms", "charm2") + buy("Headlights", "headlight2") +
                     buy("FuelTanks", "fuel2") + buy("Horns", "horn2")))
        << transcript;
    EXPECT_FLOAT_EQ(Global::coins, 0);
    // The preview bus is the bought one, dressed with the selected bumper and headlight.
    auto* preview = engine::FindChild(engine::GameObject::Find("GarageStage"), "BusHolder/bus3");
    ASSERT_NE(preview, nullptr) << transcript;
    engine::GameObject* shown = engine::FindChild(preview, "BumperMount/bumper3");
    ASSERT_NE(shown, nullptr);
    // The preview poses the bumper by its place in the catalogue.
    const auto& posed = game::CatalogLoader::Garage()->BumpersOf("bus3")->bumpers.at(3);
    EXPECT_EQ(shown->transform()->localPosition(), posed.pos);
    EXPECT_EQ(shown->transform()->localScale(), posed.size);
    EXPECT_NE(engine::FindChild(preview, "LightMount/headlight2"), nullptr);
    gallery::PhotoGallery::SetNextPick(Picture("skin.png", 64, 32));
    ASSERT_TRUE(Play("tap GarageCanvas/Dashboard/Paint\ntap GarageCanvas/Page/Browse/GallerySkin\n"
                     "tap GarageCanvas/GallerySkin/PickBody\nwait 0.2\ntap GarageCanvas/GallerySkin/Apply\nwait 0.5\n"
                     "tap GarageCanvas/Top/Back\ntap GarageCanvas/Top/Back\nuntil-scene Menu\nuntil-text \"" + known.name +
                     "\"\nuntil-tappable MenuCanvas/Modes/Career\ntap MenuCanvas/Modes/Career\nuntil-text \"XP: \"\ntap MenuCanvas/CareerPanel/Terminals/bry\n"
                     "tap MenuCanvas/CareerPanel/Routes/qel\ntap MenuCanvas/CareerPanel/Play\n"
                     "until-scene BrynhollowToQuellport 60\n"))
        << transcript;
    ASSERT_TRUE(PumpUntil([] { return vehicle::VehicleManager::activePlayerVehicle() != nullptr; }, 30)) << transcript;
    engine::GameObject* bus = vehicle::VehicleManager::activePlayerVehicle()->gameObject();
    auto garage = game::CatalogLoader::Garage();
    engine::GameObject* bumper = engine::FindChild(bus, "BumperMount/bumper3");
    ASSERT_NE(bumper, nullptr);
    const auto* pose = garage->BumpersOf("bus3")->Find("bumper3");
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(bumper->transform()->localPosition(), pose->pos);
    EXPECT_EQ(bumper->transform()->localScale(), pose->size);
    EXPECT_NE(engine::FindChild(bus, "Cab/CharmMount/charm2"), nullptr);
    EXPECT_NE(engine::FindChild(bus, "HeadlightMount/headlight2"), nullptr);
    EXPECT_FLOAT_EQ(vehicle::VehicleManager::activePlayerVehicle()->fuelTank, 120.f) << "the tank item's size";
    auto* system = bus->GetComponent<game::BusSystem>();
    ASSERT_NE(system, nullptr);
    system->Horn(true);
    ASSERT_NE(system->audioSource->clip, nullptr);
    EXPECT_EQ(system->audioSource->clip->name, "horn_dual");
    EXPECT_TRUE(system->audioSource->isPlaying());
    // The gallery skin is the body paint of this trip, and without the pass of this trip only.
    auto* look = bus->GetComponent<game::BusController>();
    ASSERT_FALSE(look->target.empty());
    auto body = look->target[static_cast<size_t>(look->skinIndex)]->mainTexture();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->width(), 64);
    EXPECT_TRUE(game::GlobalData::customSkins.empty());
}

// With the pass a gallery skin outlives the drive: its path stays on the device and the next
// trip wears it again.
TEST_F(GallerySkin, WithTheSeasonPassAGallerySkinIsKeptAndWornTripAfterTrip) {
    engine::PlayerPrefs::SetString("CurrentResolution", "1920x1080");  // as the first start stores it
    EnterGarage(0);
    Global::hasSeasonPass = true;
    const std::string picture = Picture("skin.png", 64, 32);
    gallery::PhotoGallery::SetNextPick(picture);
    ASSERT_TRUE(Play("tap GarageCanvas/Dashboard/Paint\ntap GarageCanvas/Page/Browse/GallerySkin\n"
                     "tap GarageCanvas/GallerySkin/PickBody\nwait 0.2\ntap GarageCanvas/GallerySkin/Apply\nwait 0.5\n"))
        << transcript;
    ASSERT_TRUE(PumpUntil([&] { return !game::GlobalData::customSkins.empty(); })) << transcript;
    EXPECT_EQ(engine::PlayerPrefs::GetString("btp_bus1", ""), picture);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("gtp_bus1")) << "no glass picture was picked";
    const std::string trip = "until-tappable MenuCanvas/Modes/Career\ntap MenuCanvas/Modes/Career\nuntil-text \"XP: \"\n"
                             "tap MenuCanvas/CareerPanel/Terminals/bry\ntap MenuCanvas/CareerPanel/Routes/qel\n"
                             "until-tappable MenuCanvas/CareerPanel/Play\ntap MenuCanvas/CareerPanel/Play\n"
                             "until-scene BrynhollowToQuellport 60\n";
    auto wornBody = []() -> std::shared_ptr<engine::Texture> {
        if (!PumpUntil([] { return vehicle::VehicleManager::activePlayerVehicle() != nullptr; }, 30)) return nullptr;
        auto* look = vehicle::VehicleManager::activePlayerVehicle()->gameObject()->GetComponent<game::BusController>();
        if (!look || look->target.empty()) return nullptr;
        return look->target[static_cast<size_t>(look->skinIndex)]->mainTexture();
    };
    ASSERT_TRUE(Play("tap GarageCanvas/Top/Back\ntap GarageCanvas/Top/Back\nuntil-scene Menu\nuntil-text \"" + known.name +
                     "\"\n" + trip))
        << transcript;
    auto body = wornBody();
    ASSERT_NE(body, nullptr) << transcript;
    EXPECT_EQ(body->width(), 64);
    EXPECT_EQ(body->height(), 32);
    // The drive kept it: still in memory and on the device for the trips after.
    ASSERT_EQ(game::GlobalData::customSkins.size(), 1u);
    EXPECT_EQ(game::GlobalData::customSkins[0].cutsomSkinBusId, "bus1");
    EXPECT_EQ(engine::PlayerPrefs::GetString("btp_bus1", ""), picture);
    ASSERT_TRUE(Play("tap GameUI/PauseButton\ntap GameUI/PausePanel/Menu\nuntil-scene Menu\nuntil-text \"" + known.name + "\"\n"))
        << transcript;
    ASSERT_EQ(game::GlobalData::customSkins.size(), 1u);
    EXPECT_EQ(game::GlobalData::customSkins[0].bodyTexture->width(), 64);
    EXPECT_EQ(engine::PlayerPrefs::GetString("btp_bus1", ""), picture);
    ASSERT_TRUE(Play(trip)) << transcript;
    auto again = wornBody();
    ASSERT_NE(again, nullptr) << transcript;
    EXPECT_EQ(again->width(), 64) << "the next trip wears the picture again";
}

class GarageAds : public GarageFlow, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        GarageFlow::SetUp();
        ads::AdNetwork::Reset();
    }
    void TearDown() override {
        ads::AdNetwork::Reset();
        GarageFlow::TearDown();
    }
};

TEST_P(GarageAds, TheGarageAsksForAnInterstitialOnEntryUnlessThePlayerHasTheSeasonPass) {
    const bool seasonPass = GetParam();
    known = SeedKnownPlayer(*this, *session, FreshEmail(), 0);
    Boot();
    ASSERT_TRUE(Play("until-scene Menu\nuntil-text \"" + known.name + "\"\ntap MenuCanvas/PrivacyNotice/Accept\nwait 1\n"))
        << transcript;
    ASSERT_TRUE(game::AdManager::instance);
    // An interstitial is waiting, so only the garage's own choice decides whether it shows.
    ads::AdNetwork::UseScript();
    ads::AdNetwork::Script("citybus-android-interstitial", {.showSeconds = 1.f});
    game::AdManager::instance->googleAdManager->CreateAndLoadInterstitialAd();
    engine::MainLoop::Step(2);
    ASSERT_TRUE(game::AdManager::instance->googleAdManager->interstitialAd);
    Global::hasSeasonPass = seasonPass;
    const std::size_t before = ads::AdNetwork::Shows().size();
    ASSERT_TRUE(Play("tap MenuCanvas/Modes/Garage\nuntil-scene Garage\nwait 1\n")) << transcript;
    ASSERT_TRUE(ControllerGarage::self);
    EXPECT_EQ(Global::hasSeasonPass, seasonPass);
    const auto& shows = ads::AdNetwork::Shows();
    ASSERT_EQ(shows.size(), before + (seasonPass ? 0u : 1u));
    if (!seasonPass) {
        EXPECT_EQ(shows.back().format, ads::AdFormat::Interstitial);
    }
}

INSTANTIATE_TEST_SUITE_P(SeasonPass, GarageAds, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Holder" : "Player"; });

}  // namespace
