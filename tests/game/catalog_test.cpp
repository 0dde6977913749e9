#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "engine/core/FileUtil.h"
#include "engine/core/Json.h"
#include "engine/core/GameObject.h"
#include "engine/media/MeshRenderer.h"
#include "game/player/catalog/CatalogLoader.h"
#include "tests/support/EngineTest.h"

using game::CatalogLoader;

namespace {

const game::Terminal* FindTerminal(const game::TerminalObject& t, const std::string& id) {
    for (const auto& term : t.terminals)
        if (term.terminalId == id) return &term;
    return nullptr;
}

const game::Route* FindRoute(const game::Terminal& t, const std::string& id) {
    for (const auto& r : t.availableRoutes)
        if (r.routeId == id) return &r;
    return nullptr;
}

TEST(CatalogRoutes, TheHubAndTheFastTravelLinksResolve) {
    auto routes = CatalogLoader::LoadTerminalObject(CatalogLoader::DataDirectory());
    ASSERT_GE(routes->terminals.size(), 7u);
    const auto& hub = routes->terminals[6];
    ASSERT_GE(hub.availableRoutes.size(), 3u);
    // The shortcut lands on the hub's routes by position.
    EXPECT_EQ(hub.availableRoutes[0].routeId, "qel");
    EXPECT_EQ(hub.availableRoutes[1].routeId, "vom");
    EXPECT_EQ(hub.availableRoutes[2].routeId, "xup");
    for (auto [from, to] : {std::pair{"qel", "xup"}, {"vom", "xup"}, {"xup", "vom"}, {"xup", "qel"}}) {
        const auto* t = FindTerminal(*routes, from);
        ASSERT_NE(t, nullptr) << from;
        const auto* r = FindRoute(*t, to);
        ASSERT_NE(r, nullptr) << from << " -> " << to;
        EXPECT_TRUE(r->hasFastTravel) << from << " -> " << to;
    }
}

TEST(CatalogRoutes, EveryRouteIsDrivable) {
    auto routes = CatalogLoader::LoadTerminalObject(CatalogLoader::DataDirectory());
    std::set<std::string> ids;
    int exclusive = 0;
    for (const auto& t : routes->terminals) {
        EXPECT_TRUE(ids.insert(t.terminalId).second) << "duplicate terminal " << t.terminalId;
        EXPECT_FALSE(t.terminalName.empty()) << t.terminalId;
        EXPECT_FALSE(t.availableRoutes.empty()) << t.terminalId;
        exclusive += t.isExclusive;
    }
    EXPECT_GE(exclusive, 1);
    std::set<std::string> scenes;
    for (const auto& t : routes->terminals) {
        for (const auto& r : t.availableRoutes) {
            SCOPED_TRACE(t.terminalId + " -> " + r.routeId);
            EXPECT_TRUE(ids.count(r.routeId)) << "a route ends at a terminal";
            EXPECT_NE(r.routeId, t.terminalId);
            const auto* dest = FindTerminal(*routes, r.routeId);
            if (dest) {
                EXPECT_EQ(r.routeName, dest->terminalName);
            }
            EXPECT_GT(r.distance, 0);
            EXPECT_GT(r.travelTime, 0);
            EXPECT_GT(r.xp, 0);
            EXPECT_GT(r.rewardCoinPerTrip, 0);
            EXPECT_FALSE(r.motherSceneName.empty());
            EXPECT_FALSE(r.subScenesNames.empty());
            EXPECT_TRUE(scenes.insert(r.motherSceneName).second) << "each route has its own scene";
        }
    }
    ASSERT_FALSE(routes->externalTerminal.empty());
    for (const auto& e : routes->externalTerminal) {
        EXPECT_TRUE(ids.count(e.terminalId)) << e.terminalId;
        ASSERT_FALSE(e.route.empty());
        for (const auto& r : e.route) {
            EXPECT_TRUE(ids.count(r.routeId)) << r.routeId;
            EXPECT_FALSE(r.mainSceneName.empty());
            EXPECT_FALSE(r.defaultSubScene.empty());
            EXPECT_FALSE(r.terminalName.empty());
        }
    }
}

TEST(CatalogBuses, NormalBusesPacksAndSkinsAreComplete) {
    auto all = CatalogLoader::LoadAllBuses(CatalogLoader::DataDirectory());
    ASSERT_NE(all->normalBusSO, nullptr);
    ASSERT_NE(all->premiumBusSO, nullptr);
    const auto& normal = all->normalBusSO->buses;
    ASSERT_GE(normal.size(), 6u);
    EXPECT_EQ(normal[0].busID, "bus1") << "the default selection and special-trip bus";
    EXPECT_TRUE(std::any_of(normal.begin(), normal.end(), [](const game::Bus& b) { return !game::ShowsInGarage(b.busID); }));
    const auto& packs = all->premiumBusSO->buses;
    ASSERT_GE(packs.size(), 2u);

    std::vector<const game::Bus*> every;
    for (const auto& b : normal) every.push_back(&b);
    for (const auto& p : packs) {
        EXPECT_TRUE(p.showInStore) << p.packId;
        EXPECT_GT(p.packPrice, 0) << p.packId;
        EXPECT_FALSE(p.busDetails.empty()) << p.packId;
        EXPECT_NE(p.packBanner, nullptr) << p.packId;
        EXPECT_EQ(p.packBus.busID.back(), 'P') << "premium ids end in P";
        every.push_back(&p.packBus);
    }
    std::set<std::string> busIds;
    for (const game::Bus* b : every) {
        SCOPED_TRACE(b->busID);
        EXPECT_TRUE(busIds.insert(b->busID).second);
        EXPECT_FALSE(b->busName.empty());
        EXPECT_FALSE(b->brandName.empty());
        ASSERT_NE(b->busIcon, nullptr);
        EXPECT_GT(b->busIcon->rect().width, 0);
        EXPECT_LE(b->topSpeed, all->normalBusSO->maxSpeed);
        EXPECT_LE(b->acceleration, all->normalBusSO->maxTourqe);
        EXPECT_LE(b->fuelCapacity, all->normalBusSO->maxFuelCapasity);
        EXPECT_FALSE(b->showBusPrefab || b->offlineBusPrefab || b->mpBusPrefab) << "models come from the scenes";
        ASSERT_FALSE(b->skins.empty());
        std::set<std::string> skinIds;
        for (const auto& s : b->skins) {
            EXPECT_TRUE(skinIds.insert(s.skinID).second) << s.skinID;
            ASSERT_NE(s.skinTexture, nullptr) << s.skinID;
            ASSERT_NE(s.glassTexture, nullptr) << s.skinID;
            EXPECT_GT(s.skinTexture->width(), 0);
        }
    }
    // One picture named twice is one texture.
    EXPECT_EQ(normal[0].skins[0].glassTexture, normal[1].skins[0].glassTexture);
}

// What every accessory catalogue shares, seen through one entry type at a time.
template <class Catalogue>
void ExpectGarageCatalogue(const Catalogue& c, const char* name) {
    SCOPED_TRACE(name);
    ASSERT_GE(c.items.size(), 3u);
    EXPECT_NE(c.defaultIcon, nullptr);
    EXPECT_FALSE(c.items.front().Fits()) << "a page opens on its no-accessory entry";
    EXPECT_EQ(c.items.front().itemPrice, 0);
    EXPECT_TRUE(c.IsNoAccessory(c.items.front().itemID));
    std::set<std::string> ids;
    bool priced = false;
    for (size_t i = 0; i < c.items.size(); ++i) {
        const auto& item = c.items[i];
        EXPECT_TRUE(ids.insert(item.itemID).second) << item.itemID;
        EXPECT_FALSE(item.itemName.empty()) << item.itemID;
        EXPECT_EQ(c.Find(item.itemID), &item);
        EXPECT_EQ(c.IndexOf(item.itemID), static_cast<int>(i));
        if (i > 0) {
            EXPECT_FALSE(c.IsNoAccessory(item.itemID)) << item.itemID;
        }
        priced = priced || item.itemPrice > 0;
    }
    EXPECT_TRUE(priced) << "something to buy";
    EXPECT_EQ(c.Find("no-such-item"), nullptr);
}

TEST(CatalogGarage, EveryCatalogueBeginsWithItsNoAccessoryEntryAndFitsTheRest) {
    auto g = CatalogLoader::LoadGarage(CatalogLoader::DataDirectory());
    ExpectGarageCatalogue(*g->steering, "steering");
    ExpectGarageCatalogue(*g->wheel, "wheel");
    ExpectGarageCatalogue(*g->horn, "horn");
    ExpectGarageCatalogue(*g->light, "light");
    ExpectGarageCatalogue(*g->charm, "charm");
    ExpectGarageCatalogue(*g->bumper, "bumper");
    ExpectGarageCatalogue(*g->fuel, "fuel");
    // A new player's starting accessories are real ones (the licence card grants these ids).
    for (auto [found, id] : {std::pair{g->steering->Find("steering1") != nullptr, "steering1"},
                             {g->wheel->Find("wheel1") != nullptr, "wheel1"}, {g->horn->Find("horn1") != nullptr, "horn1"},
                             {g->light->Find("headlight1") != nullptr, "headlight1"},
                             {g->bumper->Find("bumper1") != nullptr, "bumper1"}, {g->charm->Find("charm1") != nullptr, "charm1"}})
        EXPECT_TRUE(found) << id;
    EXPECT_NE(g->horn->Find("horn2")->itemAudio, nullptr);
    EXPECT_EQ(g->horn->Find("horn2")->itemAudio->name, "horn_dual");
    EXPECT_GT(g->horn->Find("horn2")->itemAudio->length, 0);
    EXPECT_NE(g->steering->Find("steering2")->itemIcon, nullptr);
    EXPECT_EQ(g->steering->Find("steering3")->itemIcon, nullptr) << "falls back to the catalogue's icon";
    EXPECT_EQ(g->fuel->Find("fuel2")->itemTankSize, 120);
    // A tank item of size 0 is on sale and fits nothing.
    EXPECT_EQ(g->fuel->Find("fuel3")->itemTankSize, 0);
    EXPECT_GT(g->fuel->Find("fuel3")->itemPrice, 0);
    // Some items are listed only once owned.
    EXPECT_FALSE(g->light->Find("headlight3")->showInStore);

}

TEST(CatalogGarage, EveryBusModelPosesTheBumpersInCatalogueOrder) {
    auto g = CatalogLoader::LoadGarage(CatalogLoader::DataDirectory());
    auto buses = CatalogLoader::LoadAllBuses(CatalogLoader::DataDirectory());
    std::vector<std::string> ids;
    for (const auto& b : buses->normalBusSO->buses) ids.push_back(b.busID);
    for (const auto& p : buses->premiumBusSO->buses) ids.push_back(p.packBus.busID);
    bool someShort = false;
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        auto table = g->BumpersOf(id);
        ASSERT_NE(table, nullptr);
        for (size_t i = 0; i < table->bumpers.size(); ++i) EXPECT_EQ(table->bumpers[i].bumperID, g->bumper->items[i].itemID);
        someShort = someShort || table->bumpers.size() < g->bumper->items.size();
    }
    EXPECT_TRUE(someShort) << "one model keeps a bumper's own pose";
    EXPECT_EQ(g->BumpersOf("no-such-bus"), nullptr);
}

TEST(CatalogBuses, EachBusStatesItsMeasuresAndItsBumpersStandAtItsFront) {
    // A bus left without measures would quietly take the standard body's.
    std::string text;
    ASSERT_TRUE(engine::ReadFile(CatalogLoader::DataDirectory() + "/catalog/buses.json", text));
    const auto raw = engine::Json::parse(text);
    std::vector<engine::Json> entries(raw["normalBusSO"]["buses"].begin(), raw["normalBusSO"]["buses"].end());
    for (const auto& pack : raw["premiumBusSO"]["buses"]) entries.push_back(pack["packBus"]);
    for (const auto& e : entries)
        for (const char* key : {"length", "width", "height"}) EXPECT_TRUE(e.contains(key)) << e["busID"] << " " << key;

    auto g = CatalogLoader::LoadGarage(CatalogLoader::DataDirectory());
    auto buses = CatalogLoader::LoadAllBuses(CatalogLoader::DataDirectory());
    std::vector<game::Bus> all = buses->normalBusSO->buses;
    for (const auto& p : buses->premiumBusSO->buses) all.push_back(p.packBus);
    std::set<float> lengths;
    for (const game::Bus& b : all) {
        SCOPED_TRACE(b.busID);
        lengths.insert(b.length);
        auto table = g->BumpersOf(b.busID);
        ASSERT_NE(table, nullptr);
        ASSERT_FALSE(table->bumpers.empty());
        EXPECT_NEAR(table->bumpers.front().pos.z, b.length / 2 + 0.1f, 0.01f) << "the plain bumper just ahead of the body";
    }
    EXPECT_GT(lengths.size(), 3u) << "buses of several lengths";
}

TEST(CatalogBadges, EverySeasonHasBothLooks) {
    auto badges = CatalogLoader::LoadBadges(CatalogLoader::DataDirectory());
    ASSERT_FALSE(badges->badges.empty());
    std::set<std::string> ids;
    for (const auto& b : badges->badges) {
        EXPECT_TRUE(ids.insert(b.id).second) << b.id;
        EXPECT_NE(b.spriteNormal, nullptr) << b.id;
        EXPECT_NE(b.spritePremium, nullptr) << b.id;
    }
}

TEST(CatalogShared, TheSharedCatalogueIsLoadedOnce) {
    EXPECT_EQ(CatalogLoader::Terminals(), CatalogLoader::Terminals());
    EXPECT_EQ(CatalogLoader::Buses(), CatalogLoader::Buses());
    EXPECT_EQ(CatalogLoader::Badges(), CatalogLoader::Badges());
    EXPECT_EQ(CatalogLoader::Garage(), CatalogLoader::Garage());
    EXPECT_GE(CatalogLoader::Terminals()->terminals.size(), 7u);
}

TEST(CatalogRecords, NewRecordsTakeTheirDefaults) {
    game::Route r;
    EXPECT_EQ(r.xp, 100);
    EXPECT_EQ(r.rewardCoinPerTrip, 20000);
    game::BusData d;
    EXPECT_EQ(d.maxSpeed, 200);
    EXPECT_EQ(d.maxTourqe, 400);
    EXPECT_EQ(d.maxFuelCapasity, 100);
    game::Bus b;
    EXPECT_FLOAT_EQ(b.topSpeed, 10);
    EXPECT_FLOAT_EQ(b.acceleration, 10);
    EXPECT_FLOAT_EQ(b.fuelCapacity, 1);
    EXPECT_FLOAT_EQ(b.intregity, 1);
    EXPECT_EQ(b.filterBy, game::FilterOption::None);
}

TEST(CatalogRecords, GarageHidesIdsEndingInX) {
    struct Case {
        const char* id;
        bool shows;
    };
    for (const Case& c : {Case{"bus7x", false}, Case{"bus7X", false}, Case{"x", false}, Case{"xbus", true},
                          Case{"buxs", true}, Case{"bus1", true}, Case{"prem1P", true}})
        EXPECT_EQ(game::ShowsInGarage(c.id), c.shows) << c.id;
}

class CatalogFiles : public citybus::test::EngineTest {
protected:
    void Write(const std::string& file, const std::string& json) {
        ASSERT_TRUE(engine::WriteFileAtomic(dataDir + "/catalog/" + file, json));
    }
    std::string LoadError(const std::string& file) {
        try {
            if (file == "terminals.json") CatalogLoader::LoadTerminalObject(dataDir);
            if (file == "buses.json") CatalogLoader::LoadAllBuses(dataDir);
            if (file == "badges.json") CatalogLoader::LoadBadges(dataDir);
            if (file == "garage.json" || file == "bumpers.json") CatalogLoader::LoadGarage(dataDir);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(CatalogFiles, FieldsLeftOutTakeTheRecordDefaults) {
    Write("terminals.json", R"({"terminals":[{"terminalId":"ard","availableRoutes":[{"routeId":"bry"}]}]})");
    Write("buses.json", R"({"normalBusSO":{"buses":[{"busID":"bus1"}]}})");
    auto routes = CatalogLoader::LoadTerminalObject(dataDir);
    const auto& r = routes->terminals.at(0).availableRoutes.at(0);
    EXPECT_EQ(r.xp, 100);
    EXPECT_EQ(r.rewardCoinPerTrip, 20000);
    EXPECT_TRUE(routes->externalTerminal.empty());
    auto buses = CatalogLoader::LoadAllBuses(dataDir);
    EXPECT_EQ(buses->normalBusSO->maxSpeed, 200);
    EXPECT_EQ(buses->normalBusSO->maxTourqe, 400);
    EXPECT_EQ(buses->normalBusSO->maxFuelCapasity, 100);
    EXPECT_FLOAT_EQ(buses->normalBusSO->buses.at(0).topSpeed, 10);
    EXPECT_EQ(buses->normalBusSO->buses.at(0).busIcon, nullptr);
    EXPECT_EQ(buses->premiumBusSO, nullptr);
}

TEST_F(CatalogFiles, BadDataIsRefusedWithTheFileNamed) {
    struct Case {
        const char* file;
        const char* json;  // nullptr: no file
        const char* mentions;
    };
    for (const Case& c : {
             Case{"terminals.json", nullptr, "cannot be read"},
             Case{"terminals.json", R"({"terminals":[)", "terminals.json"},
             Case{"terminals.json", R"({"terminals":[{"terminalId":"a","availableRoute":[]}]})", "availableRoute"},
             Case{"terminals.json", R"({"terminals":[{"terminalId":"a","availableRoutes":[{"distance":"far"}]}]})",
                  "distance"},
             Case{"buses.json", R"({"normalBusSO":{"buses":[{"busID":"b","busIcon":"no_such_picture"}]}})",
                  "no_such_picture"},
             Case{"buses.json", R"({"normalBusSO":{"buses":[{"busID":"b","filterBy":"Planet"}]}})", "Planet"},
             Case{"buses.json", R"({"normalBusSO":{"buses":[{"busID":"b1","length":40}]}})", "bus b1: field length"},
             Case{"buses.json", R"({"normalBusSO":{"buses":[{"busID":"b2","width":"wide"}]}})", "bus b2: field width"},
             Case{"buses.json", R"({"normalBusSO":{"buses":[{"busID":"b3","height":0}]}})", "bus b3: field height"},
             Case{"buses.json", R"({"premiumBusSO":{"buses":[{"packBus":{"busID":"p1P","length":-12}}]}})",
                  "bus p1P: field length"},
             Case{"badges.json", R"({"badges":[{"id":"s1","sprite":"x"}]})", "sprite"},
         }) {
        std::filesystem::remove_all(dataDir + "/catalog");
        if (c.json) Write(c.file, c.json);
        std::string error = LoadError(c.file);
        EXPECT_NE(error.find(c.file), std::string::npos) << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

// A garage file with one catalogue changed; the others stay as small and valid as can be.
std::string GarageWith(const std::string& section, const std::string& json) {
    std::string out = "{";
    for (const char* name : {"steering", "wheel", "horn", "light", "charm", "bumper", "fuel"}) {
        if (out.size() > 1) out += ",";
        std::string id = std::string(name) + "0";
        out += "\"" + std::string(name) + "\":" +
               (section == name ? json : R"({"items":[{"itemID":")" + id + R"("},{"itemID":")" + id + R"(b","itemPrice":5}]})");
    }
    return out + "}";
}

TEST_F(CatalogFiles, BadGarageDataIsRefusedWithTheFileAndTheEntryNamed) {
    const std::string bumpers = R"({"bumperData":{"bus1":{"bumpers":[{"bumperID":"bumper0"}]}}})";
    struct Case {
        std::string file, garage, bumperTable;
        std::vector<std::string> mentions;
    };
    for (const Case& c : {
             Case{"garage.json", GarageWith("charm", R"({"items":[{"itemID":"c0"},{"itemID":"c1","itemPrice":-5}]})"),
                  bumpers, {"charm item 1 \"c1\"", "negative"}},
             Case{"garage.json", GarageWith("charm", R"({"items":[{"itemID":"c0"},{"itemID":"c0","itemPrice":5}]})"),
                  bumpers, {"charm item 1 \"c0\"", "twice"}},
             Case{"garage.json",
                  GarageWith("horn", R"({"items":[{"itemID":"h1","itemAudio":{"clip":"toot","seconds":1}}]})"), bumpers,
                  {"horn item 0", "no-accessory"}},
             Case{"garage.json", GarageWith("fuel", R"({"items":[{"itemID":"f0"},{"itemID":"f1","tankSize":4}]})"),
                  bumpers, {"fuel item 1 \"f1\"", "tankSize"}},
             Case{"garage.json", GarageWith("wheel", R"({"items":[{"itemID":"w0"},{"itemID":"w1","itemModel":{"size":[1,0,1]}}]})"),
                  bumpers, {"wheel item 1 \"w1\"", "positive"}},
             Case{"garage.json", GarageWith("steering", R"({"items":[]})"), bumpers, {"steering", "empty"}},
             Case{"garage.json", R"({"steering":{"items":[{"itemID":"s0"}]}})", bumpers, {"wheel is missing"}},
             Case{"bumpers.json", GarageWith("bumper", R"({"items":[{"itemID":"bumper0"},{"itemID":"bumper1","itemPrice":1}]})"),
                  R"({"bumperData":{"bus2":{"bumpers":[{"bumperID":"bumper0"},{"bumperID":"bumper2"}]}}})",
                  {"bus bus2 bumper 1", "bumper2"}},
             Case{"bumpers.json", GarageWith("bumper", R"({"items":[{"itemID":"bumper0"}]})"),
                  R"({"bumperData":{"bus3":{"bumpers":[{"bumperID":"bumper0"},{"bumperID":"bumper0"}]}}})",
                  {"bus bus3", "more bumper poses"}},
             Case{"bumpers.json", GarageWith("bumper", R"({"items":[{"itemID":"bumper0"}]})"),
                  R"({"bumperData":{"bus4":{"bumpers":[{"bumperID":"bumper0","pos":[1,2]}]}}})", {"bus bus4 bumper 0", "pos"}},
         }) {
        Write("garage.json", c.garage);
        Write("bumpers.json", c.bumperTable);
        std::string error = LoadError(c.file);
        EXPECT_NE(error.find("catalogue file " + c.file), std::string::npos) << error;
        for (const std::string& m : c.mentions) EXPECT_NE(error.find(m), std::string::npos) << m << " in " << error;
    }
    // The same small files without the faults load.
    Write("garage.json", GarageWith("bumper", R"({"items":[{"itemID":"bumper0"},{"itemID":"bumper1","itemPrice":1}]})"));
    Write("bumpers.json", R"({"bumperData":{"bus1":{"bumpers":[{"bumperID":"bumper0","pos":[0,0.4,5.9]}]}}})");
    EXPECT_EQ(LoadError("garage.json"), "");
    auto g = CatalogLoader::LoadGarage(dataDir);
    EXPECT_FLOAT_EQ(g->BumpersOf("bus1")->Find("bumper0")->pos.z, 5.9f);
    EXPECT_FLOAT_EQ(g->BumpersOf("bus1")->Find("bumper0")->size.x, 1.f);
    EXPECT_EQ(g->BumpersOf("bus1")->Find("bumper1"), nullptr);
}

TEST_F(CatalogFiles, AnAccessoryModelIsABoxNamedAfterItsItemUnderItsMount) {
    auto g = CatalogLoader::LoadGarage(CatalogLoader::DataDirectory());
    engine::GameObject* mount = engine::GameObject::Create("Mount");
    engine::GameObject* made = engine::Instantiate(g->bumper->Find("bumper2")->itemPrefab, mount->transform());
    EXPECT_EQ(made->name, "bumper2");
    EXPECT_EQ(made->transform()->parent(), mount->transform());
    EXPECT_NE(made->GetComponent<engine::MeshRenderer>(), nullptr);
    EXPECT_FALSE(g->bumper->items.front().itemPrefab) << "the no-accessory entry makes nothing";
}

TEST_F(CatalogFiles, APictureThatIsNotAnImageIsRefused) {
    ASSERT_TRUE(engine::WriteFileAtomic(dataDir + "/textures/broken.png", "not a png"));
    Write("badges.json", R"({"badges":[{"id":"s1","spriteNormal":"broken"}]})");
    EXPECT_NE(LoadError("badges.json").find("broken is not a picture"), std::string::npos);
}

}  // namespace
