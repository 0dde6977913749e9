#include "game/menu/MenuController.h"

#include "engine/core/NumberFormat.h"
#include "game/ads/AdManager.h"
#include "game/driving/SceneLoader.h"
#include "game/menu/MenuHooks.h"
#include "game/menu/TerminalController.h"
#include "game/player/BackendController.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "game/shared/CurrencyController.h"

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
        if (self) self->OnRewardCoinIncrease();
    });
}

void MenuController::OnRewardCoinIncrease() {
    if (!BackendController::instance || !Global::zarvoUser) return;
    Ref<MenuController> self = this;
    // Paid onto the stored balance, not the device's copy.
    BackendController::instance->ChangeCoins(Global::zarvoUser->UID, static_cast<float>(kAdCoins)).OnSuccess([self] {
        const float total = Global::coins;
        if (self && self->menuUIController) self->menuUIController->SetCoins(total);
        Debug::Log(NumberFormat::Composite("Rewarded! Player got {0} coins. Now have {1}", kAdCoins, total));
    });
}

void MenuController::ShowSuccessIAP(const std::string& id, float amount) {
    const bool coins = id == "coin";
    if (textMsg)
        textMsg->text = coins ? CurrencyController::CacualateToShort(amount) + " coins has been added to your account successfully!"
                              : NumberFormat::Composite("{0}", amount) + " cash has been added to your account successfully!";
    if (itemIcon) itemIcon->sprite = coins ? coin : cash;
    if (iapSuccess) iapSuccess->SetActive(true);
}

void MenuController::Btn_LoadCustomSkins() {
    if (!Global::hasSeasonPass) return;
    Debug::Log("updating bus custom skins");
    GlobalData::UpdateBusCustomSkins();
}

void MenuController::Btn_ResetGlobalData() { GlobalData::ResetGlobalData(); }

}  // namespace game
