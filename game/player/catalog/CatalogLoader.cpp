#include "game/player/catalog/CatalogLoader.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <mutex>
#include <stdexcept>

#include "engine/core/FileUtil.h"
#include "engine/core/Json.h"
#include "engine/core/NumberFormat.h"
#include "engine/media/Material.h"
#include "engine/media/Mesh.h"
#include "engine/media/MeshFilter.h"
#include "engine/media/MeshRenderer.h"
#include "game/GameSettings.h"

namespace game {

namespace {

using engine::Json;

class Reader {
public:
    explicit Reader(std::string dataDir, std::string file) : dir_(std::move(dataDir)), file_(std::move(file)) {}

    Json Parse() const {
        std::string text;
        if (!engine::ReadFile(dir_ + "/catalog/" + file_, text)) Fail("cannot be read");
        try {
            Json j = Json::parse(text);
            if (!j.is_object()) Fail("is not a JSON object");
            return j;
        } catch (const Json::parse_error& e) {
            Fail(e.what());
        }
    }

    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error("catalogue file " + file_ + (entry_.empty() ? "" : ", " + entry_) + ": " + what);
    }

    // The entry being read, named in every refusal until the next one.
    void Entry(std::string entry) { entry_ = std::move(entry); }

    // Unknown fields are refused so a misspelt one cannot silently fall back to a default.
    void Known(const Json& j, std::initializer_list<const char*> fields, const char* record) const {
        if (!j.is_object()) Fail(std::string(record) + " is not an object");
        for (const auto& item : j.items()) {
            bool known = std::any_of(fields.begin(), fields.end(), [&](const char* f) { return item.key() == f; });
            if (!known) Fail(std::string("unknown field ") + record + "." + item.key());
        }
    }

    template <class T>
    void Get(const Json& j, const char* key, T& out) const {
        auto it = j.find(key);
        if (it == j.end() || it->is_null()) return;
        try {
            it->get_to(out);
        } catch (const Json::exception& e) {
            Fail(std::string("field ") + key + ": " + e.what());
        }
    }

    template <class T, class F>
    void List(const Json& j, const char* key, std::vector<T>& out, F readOne) const {
        auto it = j.find(key);
        if (it == j.end() || it->is_null()) return;
        if (!it->is_array()) Fail(std::string("field ") + key + " is not a list");
        for (const Json& e : *it) out.push_back(readOne(e));
    }

    std::shared_ptr<engine::Texture2D> Texture(const Json& j, const char* key) {
        std::string name;
        Get(j, key, name);
        if (name.empty()) return nullptr;
        if (auto it = textures_.find(name); it != textures_.end()) return it->second;
        std::string bytes;
        if (!engine::ReadFile(dir_ + "/textures/" + name + ".png", bytes)) Fail("texture " + name + " is missing");
        auto tex = std::make_shared<engine::Texture2D>(1, 1);
        if (!tex->LoadImage(bytes)) Fail("texture " + name + " is not a picture");
        tex->name = name;
        textures_[name] = tex;
        return tex;
    }

    std::shared_ptr<engine::Sprite> Picture(const Json& j, const char* key) {
        auto tex = Texture(j, key);
        if (!tex) return nullptr;
        auto sprite = engine::Sprite::Create(
            tex, engine::Rect(0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())),
            engine::Vector2(0.5f, 0.5f));
        if (sprite) sprite->name = tex->name;
        return sprite;
    }

private:
    std::string dir_;
    std::string file_;
    std::string entry_;
    std::map<std::string, std::shared_ptr<engine::Texture2D>> textures_;
};

FilterOption ParseFilter(const Reader& r, const Json& j) {
    std::string name = "None";
    r.Get(j, "filterBy", name);
    static const std::map<std::string, FilterOption> names = {
        {"None", FilterOption::None}, {"Continent", FilterOption::Continent}, {"Country", FilterOption::Country},
        {"Region", FilterOption::Region}, {"City", FilterOption::City}, {"Age", FilterOption::Age}};
    auto it = names.find(name);
    if (it == names.end()) r.Fail("unknown filterBy " + name);
    return it->second;
}

Skin ParseSkin(Reader& r, const Json& j) {
    r.Known(j, {"skinID", "skinName", "skinPrice", "skinTexture", "glassTexture"}, "Skin");
    Skin s;
    r.Get(j, "skinID", s.skinID);
    r.Get(j, "skinName", s.skinName);
    r.Get(j, "skinPrice", s.skinPrice);
    s.skinTexture = r.Texture(j, "skinTexture");
    s.glassTexture = r.Texture(j, "glassTexture");
    return s;
}

Bus ParseBus(Reader& r, const Json& j) {
    r.Known(j,
            {"isPremium", "busID", "busName", "brandName", "busPrice", "busIcon", "filterBy", "filterString", "topSpeed",
             "acceleration", "fuelCapacity", "intregity", "length", "width", "height", "skins"},
            "Bus");
    Bus b;
    r.Get(j, "isPremium", b.isPremium);
    r.Get(j, "busID", b.busID);
    r.Entry("bus " + b.busID);
    r.Get(j, "busName", b.busName);
    r.Get(j, "brandName", b.brandName);
    r.Get(j, "busPrice", b.busPrice);
    b.busIcon = r.Picture(j, "busIcon");
    b.filterBy = ParseFilter(r, j);
    r.Get(j, "filterString", b.filterString);
    r.Get(j, "topSpeed", b.topSpeed);
    r.Get(j, "acceleration", b.acceleration);
    r.Get(j, "fuelCapacity", b.fuelCapacity);
    r.Get(j, "intregity", b.intregity);
    // Measures a body can have that still covers the wheels the physics body stands on.
    auto measure = [&](const char* key, float& out, float least, float most) {
        r.Get(j, key, out);
        if (!(out >= least && out <= most))
            r.Fail(std::string("field ") + key + " must lie between " + engine::NumberFormat::Format(least, "0.0") +
                   " and " + engine::NumberFormat::Format(most, "0.0") + " metres");
    };
    measure("length", b.length, 8.5f, 15.f);
    measure("width", b.width, 2.3f, 2.8f);
    measure("height", b.height, 2.6f, 4.2f);
    r.List(j, "skins", b.skins, [&](const Json& e) { return ParseSkin(r, e); });
    r.Entry("");
    return b;
}

Route ParseRoute(const Reader& r, const Json& j) {
    r.Known(j,
            {"routeId", "routeName", "routePrice", "distance", "motherSceneName", "xp", "rewardCoinPerTrip",
             "travelTime", "hasFastTravel", "subScenesNames"},
            "Route");
    Route route;
    r.Get(j, "routeId", route.routeId);
    r.Get(j, "routeName", route.routeName);
    r.Get(j, "routePrice", route.routePrice);
    r.Get(j, "distance", route.distance);
    r.Get(j, "motherSceneName", route.motherSceneName);
    r.Get(j, "xp", route.xp);
    r.Get(j, "rewardCoinPerTrip", route.rewardCoinPerTrip);
    r.Get(j, "travelTime", route.travelTime);
    r.Get(j, "hasFastTravel", route.hasFastTravel);
    r.Get(j, "subScenesNames", route.subScenesNames);
    return route;
}

Terminal ParseTerminal(const Reader& r, const Json& j) {
    r.Known(j, {"terminalId", "terminalName", "terminalPrice", "spawnPointIndex", "isExclusive", "availableRoutes"},
            "Terminal");
    Terminal t;
    r.Get(j, "terminalId", t.terminalId);
    r.Get(j, "terminalName", t.terminalName);
    r.Get(j, "terminalPrice", t.terminalPrice);
    r.Get(j, "spawnPointIndex", t.spawnPointIndex);
    r.Get(j, "isExclusive", t.isExclusive);
    r.List(j, "availableRoutes", t.availableRoutes, [&](const Json& e) { return ParseRoute(r, e); });
    return t;
}

ExternalTerminal ParseExternalTerminal(const Reader& r, const Json& j) {
    r.Known(j, {"terminalId", "route"}, "ExternalTerminal");
    ExternalTerminal t;
    r.Get(j, "terminalId", t.terminalId);
    r.List(j, "route", t.route, [&](const Json& e) {
        r.Known(e, {"routeId", "mainSceneName", "defaultSubScene", "terminalName"}, "ExternalRoute");
        ExternalRoute er;
        r.Get(e, "routeId", er.routeId);
        r.Get(e, "mainSceneName", er.mainSceneName);
        r.Get(e, "defaultSubScene", er.defaultSubScene);
        r.Get(e, "terminalName", er.terminalName);
        return er;
    });
    return t;
}

// ---- garage catalogues

engine::Vector3 ParseVector(const Reader& r, const Json& j, const char* key, engine::Vector3 fallback) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return fallback;
    if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() || !(*it)[2].is_number())
        r.Fail(std::string("field ") + key + " is not three numbers");
    return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

// An accessory's look: a box of a size and a colour, made under whatever mount it is fitted to.
engine::Prefab ParseModel(const Reader& r, const Json& j, const std::string& name) {
    auto it = j.find("itemModel");
    if (it == j.end() || it->is_null()) return {};
    r.Known(*it, {"size", "color"}, "itemModel");
    engine::Vector3 size = ParseVector(r, *it, "size", {0.2f, 0.2f, 0.2f});
    engine::Vector3 rgb = ParseVector(r, *it, "color", {1, 1, 1});
    if (size.x <= 0 || size.y <= 0 || size.z <= 0) r.Fail("itemModel.size must be positive");
    auto material = std::make_shared<engine::Material>("Standard");
    material->name = name;
    material->set_color(engine::Color(rgb.x, rgb.y, rgb.z, 1.f));
    auto mesh = engine::Mesh::Box(size);
    return [name, material, mesh](engine::GameObject& go) {
        go.name = name;
        go.AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
        go.AddComponent<engine::MeshRenderer>()->set_sharedMaterials({material});
    };
}

template <class Entry>
void ParseGarageItem(Reader& r, const Json& j, Entry& e) {
    r.Get(j, "itemID", e.itemID);
    r.Get(j, "itemName", e.itemName);
    r.Get(j, "itemPrice", e.itemPrice);
    e.itemIcon = r.Picture(j, "itemIcon");
    r.Get(j, "showInStore", e.showInStore);
    if (e.itemID.empty()) r.Fail("itemID is empty");
    if (e.itemPrice < 0) r.Fail("itemPrice is negative");
}

template <class Catalogue, class ReadOne>
std::shared_ptr<Catalogue> ParseGarageCatalogue(Reader& r, const Json& root, const char* key, ReadOne readOne) {
    auto it = root.find(key);
    if (it == root.end() || it->is_null()) r.Fail(std::string("catalogue ") + key + " is missing");
    r.Entry(key);
    r.Known(*it, {"defaultIcon", "items"}, key);
    auto out = std::make_shared<Catalogue>();
    out->defaultIcon = r.Picture(*it, "defaultIcon");
    auto items = it->find("items");
    if (items == it->end() || !items->is_array() || items->empty()) r.Fail("items is missing or empty");
    for (size_t i = 0; i < items->size(); ++i) {
        const Json& e = (*items)[i];
        std::string id = e.is_object() && e.contains("itemID") && e["itemID"].is_string() ? e["itemID"].get<std::string>() : "";
        r.Entry(std::string(key) + " item " + std::to_string(i) + (id.empty() ? "" : " \"" + id + "\""));
        out->items.push_back(readOne(e));
        if (out->IndexOf(out->items.back().itemID) != static_cast<int>(i)) r.Fail("itemID is used twice");
    }
    // A page opens on its first row as the no-accessory choice every player owns.
    r.Entry(std::string(key) + " item 0");
    if (out->items.front().Fits() || out->items.front().itemPrice != 0)
        r.Fail("the first item must be the free no-accessory entry (nothing to fit, price 0)");
    r.Entry("");
    return out;
}

}  // namespace

std::shared_ptr<GarageCatalogues> CatalogLoader::LoadGarage(const std::string& dataDir) {
    Reader r(dataDir, "garage.json");
    Json j = r.Parse();
    r.Known(j, {"steering", "wheel", "horn", "light", "charm", "bumper", "fuel"}, "garage");
    auto out = std::make_shared<GarageCatalogues>();
    auto model = [&](const char* section) {
        return [&r, section](const Json& e) {
            r.Known(e, {"itemID", "itemName", "itemPrice", "itemIcon", "showInStore", "itemModel"}, section);
            GarageItemModel item;
            ParseGarageItem(r, e, item);
            item.itemPrefab = ParseModel(r, e, item.itemID);
            return item;
        };
    };
    out->steering = ParseGarageCatalogue<GarageSOSteering>(r, j, "steering", [&](const Json& e) {
        r.Known(e, {"itemID", "itemName", "itemPrice", "itemIcon", "showInStore", "itemSprite"}, "steering");
        GarageItemSteering item;
        ParseGarageItem(r, e, item);
        item.itemSprite = r.Picture(e, "itemSprite");
        return item;
    });
    out->wheel = ParseGarageCatalogue<GarageSOWheel>(r, j, "wheel", model("wheel"));
    out->horn = ParseGarageCatalogue<GarageSOHorn>(r, j, "horn", [&](const Json& e) {
        r.Known(e, {"itemID", "itemName", "itemPrice", "itemIcon", "showInStore", "itemAudio"}, "horn");
        GarageItemHorn item;
        ParseGarageItem(r, e, item);
        if (auto a = e.find("itemAudio"); a != e.end() && !a->is_null()) {
            r.Known(*a, {"clip", "seconds"}, "itemAudio");
            std::string clip;
            float seconds = 0;
            r.Get(*a, "clip", clip);
            r.Get(*a, "seconds", seconds);
            if (clip.empty() || seconds <= 0) r.Fail("itemAudio needs a clip name and a positive length");
            item.itemAudio = engine::AudioClip::Create(clip, seconds);
        }
        return item;
    });
    out->light = ParseGarageCatalogue<GarageSOLight>(r, j, "light", model("light"));
    out->charm = ParseGarageCatalogue<GarageSOCharm>(r, j, "charm", model("charm"));
    out->bumper = ParseGarageCatalogue<GarageSOBumper>(r, j, "bumper", model("bumper"));
    out->fuel = ParseGarageCatalogue<GarageSOFuel>(r, j, "fuel", [&](const Json& e) {
        r.Known(e, {"itemID", "itemName", "itemPrice", "itemIcon", "showInStore", "itemTankSize"}, "fuel");
        GarageItemFuel item;
        ParseGarageItem(r, e, item);
        r.Get(e, "itemTankSize", item.itemTankSize);
        if (item.itemTankSize < 0) r.Fail("itemTankSize is negative");
        return item;
    });

    Reader b(dataDir, "bumpers.json");
    Json bj = b.Parse();
    b.Known(bj, {"bumperData"}, "bumpers");
    auto models = bj.find("bumperData");
    if (models == bj.end() || !models->is_object()) b.Fail("bumperData is missing");
    for (const auto& [busId, table] : models->items()) {
        b.Entry("bus " + busId);
        b.Known(table, {"bumpers"}, "BumperData");
        auto data = std::make_shared<BumperData>();
        auto list = table.find("bumpers");
        if (list == table.end() || !list->is_array()) b.Fail("bumpers is not a list");
        // Entry i poses bumper item i; a table may stop early, and the rest keep their own pose.
        if (list->size() > out->bumper->items.size()) b.Fail("more bumper poses than bumper items");
        for (size_t i = 0; i < list->size(); ++i) {
            const Json& e = (*list)[i];
            b.Entry("bus " + busId + " bumper " + std::to_string(i));
            b.Known(e, {"bumperID", "pos", "size"}, "Bumper");
            BumperData::Bumper pose;
            b.Get(e, "bumperID", pose.bumperID);
            pose.pos = ParseVector(b, e, "pos", {});
            pose.size = ParseVector(b, e, "size", {1, 1, 1});
            if (pose.bumperID != out->bumper->items[i].itemID)
                b.Fail("bumperID \"" + pose.bumperID + "\" is not bumper item " + std::to_string(i) + " \"" +
                       out->bumper->items[i].itemID + "\"");
            data->bumpers.push_back(pose);
        }
        out->bumperData[busId] = data;
    }
    return out;
}

namespace {

template <class T>
std::shared_ptr<T> Cached(std::shared_ptr<T> (*load)(const std::string&)) {
    static std::mutex mutex;
    static std::shared_ptr<T> value;
    std::lock_guard lock(mutex);
    if (!value) value = load(CatalogLoader::DataDirectory());
    return value;
}

}  // namespace

std::string CatalogLoader::DataDirectory() {
#ifdef CITYBUS_REPO_DATA_DIR
    return GameSettings::GetString("catalogDir", CITYBUS_REPO_DATA_DIR);
#else
    return GameSettings::GetString("catalogDir", "data");
#endif
}

std::shared_ptr<TerminalObject> CatalogLoader::LoadTerminalObject(const std::string& dataDir) {
    Reader r(dataDir, "terminals.json");
    Json j = r.Parse();
    r.Known(j, {"terminals", "externalTerminal"}, "TerminalObject");
    auto out = std::make_shared<TerminalObject>();
    r.List(j, "terminals", out->terminals, [&](const Json& e) { return ParseTerminal(r, e); });
    r.List(j, "externalTerminal", out->externalTerminal, [&](const Json& e) { return ParseExternalTerminal(r, e); });
    return out;
}

std::shared_ptr<AllBusesScriptable> CatalogLoader::LoadAllBuses(const std::string& dataDir) {
    Reader r(dataDir, "buses.json");
    Json j = r.Parse();
    r.Known(j, {"normalBusSO", "premiumBusSO"}, "AllBusesScriptable");
    auto out = std::make_shared<AllBusesScriptable>();
    if (auto it = j.find("normalBusSO"); it != j.end() && !it->is_null()) {
        r.Known(*it, {"maxSpeed", "maxTourqe", "maxFuelCapasity", "buses"}, "BusData");
        auto data = std::make_shared<BusData>();
        r.Get(*it, "maxSpeed", data->maxSpeed);
        r.Get(*it, "maxTourqe", data->maxTourqe);
        r.Get(*it, "maxFuelCapasity", data->maxFuelCapasity);
        r.List(*it, "buses", data->buses, [&](const Json& e) { return ParseBus(r, e); });
        out->normalBusSO = data;
    }
    if (auto it = j.find("premiumBusSO"); it != j.end() && !it->is_null()) {
        r.Known(*it, {"buses"}, "PremiumBusData");
        auto data = std::make_shared<PremiumBusData>();
        r.List(*it, "buses", data->buses, [&](const Json& e) {
            r.Known(e, {"showInStore", "packId", "packBanner", "packPrice", "busDetails", "packBus"}, "PremiumBusPack");
            PremiumBusData::PremiumBusPack pack;
            r.Get(e, "showInStore", pack.showInStore);
            r.Get(e, "packId", pack.packId);
            pack.packBanner = r.Picture(e, "packBanner");
            r.Get(e, "packPrice", pack.packPrice);
            r.Get(e, "busDetails", pack.busDetails);
            if (auto b = e.find("packBus"); b != e.end() && !b->is_null()) pack.packBus = ParseBus(r, *b);
            return pack;
        });
        out->premiumBusSO = data;
    }
    return out;
}

std::shared_ptr<BadgeSO> CatalogLoader::LoadBadges(const std::string& dataDir) {
    Reader r(dataDir, "badges.json");
    Json j = r.Parse();
    r.Known(j, {"badges"}, "BadgeSO");
    auto out = std::make_shared<BadgeSO>();
    r.List(j, "badges", out->badges, [&](const Json& e) {
        r.Known(e, {"id", "spriteNormal", "spritePremium"}, "Badge");
        BadgeSO::Badge b;
        r.Get(e, "id", b.id);
        b.spriteNormal = r.Picture(e, "spriteNormal");
        b.spritePremium = r.Picture(e, "spritePremium");
        return b;
    });
    return out;
}

std::shared_ptr<TerminalObject> CatalogLoader::Terminals() { return Cached(&LoadTerminalObject); }
std::shared_ptr<AllBusesScriptable> CatalogLoader::Buses() { return Cached(&LoadAllBuses); }
std::shared_ptr<BadgeSO> CatalogLoader::Badges() { return Cached(&LoadBadges); }
std::shared_ptr<GarageCatalogues> CatalogLoader::Garage() { return Cached(&LoadGarage); }

}  // namespace game
