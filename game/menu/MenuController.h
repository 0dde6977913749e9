#pragma once
// The "Menu" scene's hub: the references other screens reach through it, the start terminal and
// route, and the game-mode entry points, each ending in the hand-over to a drive: the selection
// in GlobalData, the analytics events "map" and "bus", and the load of the route's scene.
#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/menu/MenuBusSpawner.h"
#include "game/menu/MenuUIController.h"
#include "game/menu/SeasonPassManager.h"
#include "game/player/GameMode.h"
#include "game/player/catalog/AllBusesScriptable.h"
#include "game/player/catalog/TerminalObject.h"

namespace game {

class TerminalController;
class FreeRoamController;
class MainDatabaseController;
class SceneLoader;
class ShopUI;
class GameSaveLoadHelper;
class MultiplayerController;
class NetworkController;
class RoomProperties;

class MenuController : public engine::MonoBehaviour {
public:
    static inline engine::Ref<MenuController> instance;

    std::shared_ptr<TerminalObject> terminalData;
    std::shared_ptr<AllBusesScriptable> allBuses;
    engine::Ref<MenuUIController> menuUIController;
    engine::Ref<TerminalController> terminalController;
    engine::Ref<FreeRoamController> freeRoamController;
    engine::Ref<MainDatabaseController> mainDBController;
    engine::Ref<SeasonPassManager> seasonPassManager;
    engine::Ref<GameSaveLoadHelper> gameSaveLoadHelper;
    engine::Ref<MenuBusSpawner> busSpawner;
    engine::Ref<ShopUI> shopUI;
    // Online races.
    engine::Ref<MultiplayerController> multiplayerController;
    engine::Ref<NetworkController> networkController;
    engine::Ref<RoomProperties> roomProperties;
    // The purchase panels: an error panel, and a success panel with an icon and a line.
    engine::Ref<engine::GameObject> iapErrorPanel, iapSuccess;
    engine::Ref<engine::Image> itemIcon;
    engine::Ref<engine::Text> textMsg;
    std::shared_ptr<engine::Sprite> cash, coin;
    int currentSelectedTerminal = 0;
    int currentSelectedRoute = 0;
    engine::Ref<engine::GameObject> sceneLoadingPanel;
    engine::Ref<engine::Slider> loadingBar;
    engine::Ref<engine::Text> loadingTxt;

    engine::Ref<SceneLoader> sceneLoader;

    void Awake() override;

    void CareerMode();
    void FreeRoamMode();
    void RandomRouteMode(int _terminalIndex, int _routeIndex, WeatherMode weather);
    void MissionMode(int terminalIndexOfCatalogue, int routeIndexOfCatalogue, int missionIndex);
    void SelectStartTerminal(int index);
    void SelectEndTerminal(int route);
    void LoadSelectedTerminal();
    void SetTerminalInfoToGlobalDataAndLoad(int index, int route);
    // A route's scene is loading: the selection it was started with holds until it is up, so
    // mode, terminal and route choices are refused meanwhile.
    bool RouteLoading() const;
    void CoinIncreaseAdsBtn();
    void Btn_LoadCustomSkins();
    void Btn_ResetGlobalData();
    // Fills and shows the purchase success panel: "coin" in short form with the coin icon, any
    // other id as it is with the cash icon.
    void ShowSuccessIAP(const std::string& id, float amount);
    void ShowInterstatialAds() {}
    // The coin ad's grant: 500 coins more, shown once stored.
    void OnRewardCoinIncrease();

    static constexpr int kAdCoins = 500;

private:
    void SendHandOverEvents();
};

}  // namespace game
