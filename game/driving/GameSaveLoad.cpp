#include "game/driving/GameSaveLoad.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "engine/core/FileUtil.h"
#include "game/driving/GameController.h"
#include "game/driving/GameTimer.h"
#include "game/driving/PassengerHandler.h"
#include "game/driving/SpeedChecker.h"
#include "game/menu/GameSaveLoadHelper.h"
#include "game/menu/MenuController.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleManager.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "game/player/catalog/CatalogLoader.h"

namespace game {

using namespace engine;

namespace {

std::string ShortestFloat(float v) {
    if (!std::isfinite(v)) v = 0.f;  // JSON has no infinities; a ride never stores one
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

float Angle360(float degrees) {
    float a = std::fmod(degrees, 360.f);
    if (a < 0) a += 360.f;
    if (a >= 360.f) a = 0.f;
    return a;
}

template <class T>
T Field(const Json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end()) throw std::runtime_error(std::string("missing field ") + key);
    if constexpr (std::is_same_v<T, std::string>) {
        if (!it->is_string()) throw std::runtime_error(std::string("field ") + key + " is not a text");
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!it->is_boolean()) throw std::runtime_error(std::string("field ") + key + " is not true or false");
    } else if constexpr (std::is_integral_v<T>) {
        if (!it->is_number_integer()) throw std::runtime_error(std::string("field ") + key + " is not a whole number");
    } else {
        if (!it->is_number()) throw std::runtime_error(std::string("field ") + key + " is not a number");
    }
    return it->get<T>();
}

}  // namespace

void GameSaveLoad::Awake() {
    if (self && self.get() != this) {
        Object::Destroy(gameObject());
        return;
    }
    self = this;
    Object::DontDestroyOnLoad(gameObject());
}

std::string GameSaveLoad::SavePath() { return Application::persistentDataPath() + "/InGameSavedData.json"; }

std::string GameSaveLoad::ToJson(const SaveDataInGame& d) {
    std::string out = "{";
    bool first = true;
    auto key = [&](const char* k) {
        if (!first) out += ",";
        first = false;
        out += "\"";
        out += k;
        out += "\":";
    };
    auto text = [&](const char* k, const std::string& v) { key(k); out += Json(v).dump(); };
    auto num = [&](const char* k, long long v) { key(k); out += std::to_string(v); };
    auto flt = [&](const char* k, float v) { key(k); out += ShortestFloat(v); };
    num("SELECTED_TERMINAL", d.SELECTED_TERMINAL);
    num("SELECTED_ROUTE", d.SELECTED_ROUTE);
    text("SELECTED_TERMINAL_NAME", d.SELECTED_TERMINAL_NAME);
    text("SELECTED_ROUTE_NAME", d.SELECTED_ROUTE_NAME);
    text("SELECTED_TERMINAL_ID", d.SELECTED_TERMINAL_ID);
    text("SELECTED_ROUTE_ID", d.SELECTED_ROUTE_ID);
    num("DISTANCE_BTW_TERMINAL_ROUTE", d.DISTANCE_BTW_TERMINAL_ROUTE);
    num("PLAY_TIME", d.PLAY_TIME);
    text("DEFAULT_SUBSCENE", d.DEFAULT_SUBSCENE);
    text("SELECTED_MOTHER_SCENE_NAME", d.SELECTED_MOTHER_SCENE_NAME);
    text("CURRENT_SUBSCENE", d.CURRENT_SUBSCENE);
    text("ADITIONAL_SUBSCENE", d.ADITIONAL_SUBSCENE);
    num("SPAWN_POINT_INDEX", d.SPAWN_POINT_INDEX);
    flt("BUSACCELERATION", d.BUSACCELERATION);
    flt("BUSTOTALRUN", d.BUSTOTALRUN);
    num("currentWeatherMode", static_cast<int>(d.currentWeatherMode));
    num("GAME_MODE_TYPE", static_cast<int>(d.GAME_MODE_TYPE));
    flt("busPosX", d.busPosX);
    flt("busPosY", d.busPosY);
    flt("busPosZ", d.busPosZ);
    flt("busRotX", d.busRotX);
    flt("busRotY", d.busRotY);
    flt("busRotZ", d.busRotZ);
    flt("busFuel", d.busFuel);
    text("busID", d.busID);
    flt("timeSinceRideStarted", d.timeSinceRideStarted);
    key("inPassengerMission");
    out += d.inPassengerMission ? "true" : "false";
    num("overSpeedDuration", d.overSpeedDuration);
    out += "}";
    return out;
}

GameSaveLoad::SaveDataInGame GameSaveLoad::FromJson(const std::string& text) {
    Json j;
    try {
        j = Json::parse(text);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("not JSON: ") + e.what());
    }
    if (!j.is_object()) throw std::runtime_error("not a JSON object");
    SaveDataInGame d;
    d.SELECTED_TERMINAL = Field<int>(j, "SELECTED_TERMINAL");
    d.SELECTED_ROUTE = Field<int>(j, "SELECTED_ROUTE");
    d.SELECTED_TERMINAL_NAME = Field<std::string>(j, "SELECTED_TERMINAL_NAME");
    d.SELECTED_ROUTE_NAME = Field<std::string>(j, "SELECTED_ROUTE_NAME");
    d.SELECTED_TERMINAL_ID = Field<std::string>(j, "SELECTED_TERMINAL_ID");
    d.SELECTED_ROUTE_ID = Field<std::string>(j, "SELECTED_ROUTE_ID");
    d.DISTANCE_BTW_TERMINAL_ROUTE = Field<int>(j, "DISTANCE_BTW_TERMINAL_ROUTE");
    d.PLAY_TIME = Field<int>(j, "PLAY_TIME");
    d.DEFAULT_SUBSCENE = Field<std::string>(j, "DEFAULT_SUBSCENE");
    d.SELECTED_MOTHER_SCENE_NAME = Field<std::string>(j, "SELECTED_MOTHER_SCENE_NAME");
    d.CURRENT_SUBSCENE = Field<std::string>(j, "CURRENT_SUBSCENE");
    d.ADITIONAL_SUBSCENE = Field<std::string>(j, "ADITIONAL_SUBSCENE");
    d.SPAWN_POINT_INDEX = Field<int>(j, "SPAWN_POINT_INDEX");
    d.BUSACCELERATION = Field<float>(j, "BUSACCELERATION");
    d.BUSTOTALRUN = Field<float>(j, "BUSTOTALRUN");
    int weather = Field<int>(j, "currentWeatherMode");
    int mode = Field<int>(j, "GAME_MODE_TYPE");
    if (weather < 0 || weather > static_cast<int>(WeatherMode::Automatic))
        throw std::runtime_error("currentWeatherMode out of range");
    if (mode < 0 || mode > static_cast<int>(GameMode::Other)) throw std::runtime_error("GAME_MODE_TYPE out of range");
    d.currentWeatherMode = static_cast<WeatherMode>(weather);
    d.GAME_MODE_TYPE = static_cast<GameMode>(mode);
    d.busPosX = Field<float>(j, "busPosX");
    d.busPosY = Field<float>(j, "busPosY");
    d.busPosZ = Field<float>(j, "busPosZ");
    d.busRotX = Field<float>(j, "busRotX");
    d.busRotY = Field<float>(j, "busRotY");
    d.busRotZ = Field<float>(j, "busRotZ");
    d.busFuel = Field<float>(j, "busFuel");
    d.busID = Field<std::string>(j, "busID");
    d.timeSinceRideStarted = Field<float>(j, "timeSinceRideStarted");
    d.inPassengerMission = Field<bool>(j, "inPassengerMission");
    d.overSpeedDuration = Field<int>(j, "overSpeedDuration");
    return d;
}

std::string GameSaveLoad::Validate(const SaveDataInGame& d, const TerminalObject& catalogue) {
    if (d.SELECTED_TERMINAL < 0 || d.SELECTED_TERMINAL >= static_cast<int>(catalogue.terminals.size()))
        return "terminal index out of range";
    const Terminal& t = catalogue.terminals[static_cast<size_t>(d.SELECTED_TERMINAL)];
    if (d.SELECTED_ROUTE < 0 || d.SELECTED_ROUTE >= static_cast<int>(t.availableRoutes.size()))
        return "route index out of range";
    const Route& r = t.availableRoutes[static_cast<size_t>(d.SELECTED_ROUTE)];
    if (d.SELECTED_MOTHER_SCENE_NAME != r.motherSceneName) return "mother scene is not the route's";
    auto onRoute = [&](const std::string& name) {
        if (name.empty()) return true;
        for (const auto& s : r.subScenesNames)
            if (s == name) return true;
        return false;
    };
    for (const std::string* s : {&d.DEFAULT_SUBSCENE, &d.CURRENT_SUBSCENE, &d.ADITIONAL_SUBSCENE})
        if (!onRoute(*s)) return "sub-scene " + *s + " is not on the route";
    for (float f : {d.busPosX, d.busPosY, d.busPosZ, d.busRotX, d.busRotY, d.busRotZ, d.busFuel,
                    d.timeSinceRideStarted, d.BUSACCELERATION, d.BUSTOTALRUN})
        if (!std::isfinite(f)) return "a number is not finite";
    if (d.overSpeedDuration < 0 || d.timeSinceRideStarted < 0) return "negative ride time";
    bool owned = false;
    for (const auto* list : {&Global::ownedBuses, &Global::ownedPremiumBuses})
        for (const auto& b : *list)
            if (b.busId == d.busID) owned = true;
    if (!owned) return "bus " + d.busID + " is not owned";
    return {};
}

void GameSaveLoad::SaveGame() {
    SaveDataInGame d;
    d.SELECTED_TERMINAL = GlobalData::SELECTED_TERMINAL;
    d.SELECTED_ROUTE = GlobalData::SELECTED_ROUTE;
    d.SELECTED_TERMINAL_NAME = GlobalData::SELECTED_TERMINAL_NAME;
    d.SELECTED_ROUTE_NAME = GlobalData::SELECTED_ROUTE_NAME;
    d.SELECTED_TERMINAL_ID = GlobalData::SELECTED_TERMINAL_ID;
    d.SELECTED_ROUTE_ID = GlobalData::SELECTED_ROUTE_ID;
    d.DISTANCE_BTW_TERMINAL_ROUTE = GlobalData::DISTANCE_BTW_TERMINAL_ROUTE;
    d.PLAY_TIME = GlobalData::PLAY_TIME;
    d.DEFAULT_SUBSCENE = GlobalData::DEFAULT_SUBSCENE;
    d.SELECTED_MOTHER_SCENE_NAME = GlobalData::SELECTED_MOTHER_SCENE_NAME;
    d.CURRENT_SUBSCENE = GlobalData::CURRENT_SUBSCENE;
    d.ADITIONAL_SUBSCENE = GlobalData::ADITIONAL_SUBSCENE;
    d.SPAWN_POINT_INDEX = GlobalData::SPAWN_POINT_INDEX;
    d.BUSACCELERATION = GlobalData::BUSACCELERATION;
    d.BUSTOTALRUN = GlobalData::BUSTOTALRUNTIME;
    d.currentWeatherMode = GlobalData::currentWeatherMode;
    d.GAME_MODE_TYPE = GlobalData::GAME_MODE_TYPE;
    std::string vehicleName = "none";
    if (auto* v = vehicle::VehicleManager::activePlayerVehicle()) {
        Transform* bus = v->transform();
        Vector3 p = bus->position();
        Vector3 e = bus->eulerAngles();
        d.busPosX = p.x;
        d.busPosY = p.y + 1.f;
        d.busPosZ = p.z;
        d.busRotX = Angle360(e.x);
        d.busRotY = Angle360(e.y);
        d.busRotZ = Angle360(e.z);
        d.busFuel = v->fuelTank;
        vehicleName = bus->gameObject()->name;
    }
    d.busID = PlayerPrefs::GetString("bs", "");
    if (auto* gc = GameController::instance.get()) {
        if (gc->gameTimer) d.timeSinceRideStarted = gc->gameTimer->GetTimeSinceRideStarted();
        if (gc->passengerHandler) d.inPassengerMission = gc->passengerHandler->InMission();
        if (gc->speedChecker) d.overSpeedDuration = gc->speedChecker->overSpeedDriveTime;
    }
    Debug::Log("saving ride of " + vehicleName + " to " + SavePath());
    if (!WriteFileAtomic(SavePath(), ToJson(d))) Debug::LogError("could not write " + SavePath());
}

bool GameSaveLoad::LoadFromJson() {
    std::string text;
    if (!std::filesystem::exists(SavePath()) || !ReadFile(SavePath(), text)) {
        HasSavedData = false;
        return false;
    }
    try {
        SaveDataInGame d = FromJson(text);
        auto catalogue = CatalogLoader::Terminals();
        std::string why = catalogue ? Validate(d, *catalogue) : "no route catalogue";
        if (!why.empty()) throw std::runtime_error(why);
        LoadedData = d;
        busPos = Vector3(d.busPosX, d.busPosY, d.busPosZ);
        busRot = Quaternion::Euler(Vector3(d.busRotX, d.busRotY, d.busRotZ));
        HasSavedData = true;
        return true;
    } catch (const std::exception& e) {
        Debug::LogWarning(std::string("saved ride ignored: ") + e.what());
        HasSavedData = false;
        return false;
    }
}

void GameSaveLoad::Btn_SavedGameDataCheck() {
    if (!LoadFromJson()) return;
    auto* menu = MenuController::instance.get();
    if (menu && menu->gameSaveLoadHelper && menu->gameSaveLoadHelper->continueGamePopup)
        menu->gameSaveLoadHelper->continueGamePopup->SetActive(true);
}

void GameSaveLoad::Btn_ContinueGame() {
    if (!LoadedData) return;
    const SaveDataInGame& d = *LoadedData;
    GlobalData::SELECTED_TERMINAL = d.SELECTED_TERMINAL;
    GlobalData::SELECTED_ROUTE = d.SELECTED_ROUTE;
    GlobalData::SELECTED_TERMINAL_NAME = d.SELECTED_TERMINAL_NAME;
    GlobalData::SELECTED_ROUTE_NAME = d.SELECTED_ROUTE_NAME;
    GlobalData::SELECTED_TERMINAL_ID = d.SELECTED_TERMINAL_ID;
    GlobalData::SELECTED_ROUTE_ID = d.SELECTED_ROUTE_ID;
    GlobalData::DISTANCE_BTW_TERMINAL_ROUTE = d.DISTANCE_BTW_TERMINAL_ROUTE;
    GlobalData::PLAY_TIME = d.PLAY_TIME;
    GlobalData::DEFAULT_SUBSCENE = d.DEFAULT_SUBSCENE;
    GlobalData::CURRENT_SUBSCENE = d.CURRENT_SUBSCENE;
    GlobalData::ADITIONAL_SUBSCENE = d.ADITIONAL_SUBSCENE;
    GlobalData::SELECTED_MOTHER_SCENE_NAME = d.SELECTED_MOTHER_SCENE_NAME;
    GlobalData::SPAWN_POINT_INDEX = d.SPAWN_POINT_INDEX;
    Debug::Log("Spown point index " + std::to_string(d.SPAWN_POINT_INDEX));
    GlobalData::BUSACCELERATION = d.BUSACCELERATION;
    GlobalData::BUSTOTALRUNTIME = d.BUSTOTALRUN;
    GlobalData::currentWeatherMode = d.currentWeatherMode;
    GlobalData::GAME_MODE_TYPE = d.GAME_MODE_TYPE;
    GlobalData::loadingInProgress = true;
    // The menu's hand-over loads the saved mother scene behind its loading panel; without the
    // menu (a route scene started on its own) the scene is loaded directly.
    if (auto* menu = MenuController::instance.get())
        menu->SetTerminalInfoToGlobalDataAndLoad(d.SELECTED_TERMINAL, d.SELECTED_ROUTE);
    else
        SceneManager::LoadScene(d.SELECTED_MOTHER_SCENE_NAME);
}

void GameSaveLoad::Btn_DeleteSavedData() {
    std::error_code ec;
    std::filesystem::remove(SavePath(), ec);
    HasSavedData = false;
    GlobalData::PLAY_TIME = 0;
    GlobalData::BUSTOTALRUNTIME = 0;
}

}  // namespace game
