#include "game/menu/MenuController.h"

#include "game/ads/AdManager.h"
#include "game/driving/SceneLoader.h"
#include "game/menu/MenuHooks.h"
#include "game/menu/TerminalController.h"
#include "game/player/BackendController.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"

namespace game {

using namespace engine;

void MenuController::Awake() {
    if (instance && instance.get() != this) {
        Object::Destroy(this);
    } else {
        instance = this;
    }
    MenuHooks::Call(MenuHooks::applySettings);
}

bool MenuController::RouteLoading() const { return sceneLoader && sceneLoader->LoadInFlight(); }

void MenuController::CareerMode() {
    if (RouteLoading()) return;
    GlobalData::GAME_MODE_TYPE = GameMode::Career;
    if (terminalController) terminalController->ShowTerminal(0);
}

void MenuController::FreeRoamMode() {
    if (RouteLoading()) return;
    GlobalData::GAME_MODE_TYPE = GameMode::FreeRoaming;
    if (freeRoamController) freeRoamController->InstantiateTerminal();
}

void MenuController::RandomRouteMode(int t, int r, WeatherMode weather) {
    if (RouteLoading()) return;
    GlobalData::GAME_MODE_TYPE = GameMode::Other;
    GlobalData::currentWeatherMode = weather;
    SelectStartTerminal(t);
    SelectEndTerminal(r);
    SetTerminalInfoToGlobalDataAndLoad(t, r);
}

void MenuController::MissionMode(int t, int r, int missionIndex) {
    if (RouteLoading()) return;
    GlobalData::GAME_MODE_TYPE = GameMode::Mission;
    GlobalData::currentWeatherMode = WeatherMode::Day;
    GlobalData::missionIndex = missionIndex;
    SelectStartTerminal(t);
    SelectEndTerminal(r);
    SetTerminalInfoToGlobalDataAndLoad(t, r);
}

void MenuController::SelectStartTerminal(int index) {
    if (RouteLoading()) return;
    currentSelectedTerminal = index;
    GlobalData::SELECTED_TERMINAL = index;
    const Terminal& t = terminalData->terminals.at(static_cast<size_t>(index));
    GlobalData::SELECTED_TERMINAL_NAME = t.terminalName;
    GlobalData::SELECTED_TERMINAL_ID = t.terminalId;
}

void MenuController::SelectEndTerminal(int route) {
    if (RouteLoading()) return;
    currentSelectedRoute = route;
    GlobalData::SELECTED_ROUTE = route;
    const Route& r = terminalData->terminals.at(static_cast<size_t>(currentSelectedTerminal))
                         .availableRoutes.at(static_cast<size_t>(route));
    GlobalData::SELECTED_ROUTE_ID = r.routeId;
    GlobalData::SELECTED_ROUTE_NAME = r.routeName;
    GlobalData::SELECTED_MOTHER_SCENE_NAME = r.motherSceneName;
}

void MenuController::LoadSelectedTerminal() { SetTerminalInfoToGlobalDataAndLoad(currentSelectedTerminal, currentSelectedRoute); }

void MenuController::SendHandOverEvents() {
    try {
        if (!allBuses) return;
        auto buses = AllBuses(*allBuses);
        std::string fallback = allBuses->normalBusSO && !allBuses->normalBusSO->buses.empty()
                                   ? allBuses->normalBusSO->buses[0].busID
                                   : "";
        std::string id = PlayerPrefs::GetString("bs", fallback);
        for (const Bus& bus : buses) {
            if (bus.busID != id) continue;
            auto& analytics = BackendController::instance->Analytics;
            analytics->SendEvent("map", GlobalData::SELECTED_TERMINAL_NAME + "_" + GlobalData::SELECTED_ROUTE_NAME);
            analytics->SendEvent("bus", bus.busName);
            return;
        }
    } catch (const std::exception& e) {
        Debug::LogWarning(std::string("hand-over events not sent: ") + e.what());
    }
}

void MenuController::SetTerminalInfoToGlobalDataAndLoad(int index, int route) {
    if (RouteLoading()) return;
    GlobalData::SELECTED_TERMINAL = index;
    GlobalData::SELECTED_ROUTE = route;
    SendHandOverEvents();
    if (sceneLoader)
        sceneLoader->LoadTargetedScene(GlobalData::SELECTED_MOTHER_SCENE_NAME, sceneLoadingPanel.get(), loadingBar.get(),
                                       loadingTxt.get());
}

void MenuController::CoinIncreaseAdsBtn() {
    if (!AdManager::instance) return;
    Ref<MenuController> self = this;
    AdManager::instance->ShowGoogleRewardAd([self] {
        if (!BackendController::instance || !Global::zarvoUser) return;
        BackendController::instance->ChangeCoins(Global::zarvoUser->UID, static_cast<float>(kAdCoins)).OnSuccess([self] {
            const float total = Global::coins;
            if (self && self->menuUIController) self->menuUIController->SetCoins(total);
            Debug::Log("Rewarded! Player got " + std::to_string(kAdCoins) + " coins. Now have " +
                       std::to_string(static_cast<long long>(total)));
        });
    });
}

void MenuController::Btn_LoadCustomSkins() {
    if (!Global::hasSeasonPass) return;
    Debug::Log("updating bus custom skins");
    GlobalData::UpdateBusCustomSkins();
}

void MenuController::Btn_ResetGlobalData() { GlobalData::ResetGlobalData(); }

}  // namespace game
