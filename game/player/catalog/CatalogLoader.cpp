#include "game/player/catalog/CatalogLoader.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <mutex>
#include <stdexcept>

#include "engine/core/FileUtil.h"
#include "engine/core/Json.h"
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
        throw std::runtime_error("catalogue file " + file_ + ": " + what);
    }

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
             "acceleration", "fuelCapacity", "intregity", "skins"},
            "Bus");
    Bus b;
    r.Get(j, "isPremium", b.isPremium);
    r.Get(j, "busID", b.busID);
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
    r.List(j, "skins", b.skins, [&](const Json& e) { return ParseSkin(r, e); });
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

}  // namespace game
