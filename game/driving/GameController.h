#pragma once
// The route scene's hub: every driving component reaches the scene's shared screens and services
// through GameController::instance. When the mother scene starts it loads the first sub-scene (or
// a continued ride's saved ones) and applies the stored settings.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/media/Delegate.h"
#include "engine/ui/CanvasGroup.h"
#include "game/player/catalog/TerminalObject.h"

namespace vehicle {
class MobileControls;
}

namespace game {

class GameUIController;
class BusUiController;
class SceneLoader;
class PlayerXPHandler;
class SpeedChecker;
class GameTimer;
class InGameMenuController;
class MinimapManager;
class TabUI;
class SettingsQIRO;
class PassengerHandler;
class CraneController;
class TrafficControlCenter;
class WeatherController;
class FastTravelController;
class RepairService;

class GameController : public engine::MonoBehaviour {
public:
    static inline engine::Ref<GameController> instance;

    std::shared_ptr<TerminalObject> terminalData;
    engine::Ref<GameUIController> gameUIController;
    engine::Ref<BusUiController> busUiController;
    engine::Ref<SceneLoader> sceneLoader;
    engine::Ref<PlayerXPHandler> playerXPHandler;
    engine::Ref<SpeedChecker> speedChecker;
    engine::Ref<GameTimer> gameTimer;
    engine::Ref<InGameMenuController> inGameMenuController;
    engine::Ref<MinimapManager> minimapManager;
    engine::Ref<CraneController> craneController;
    engine::Ref<TabUI> tabUI;
    engine::Ref<engine::CanvasGroup> busControllerUI;
    engine::Ref<vehicle::MobileControls> carUiMobileBtns;
    engine::Ref<SettingsQIRO> settingsQIRO;
    engine::Ref<RepairService> repairService;
    std::vector<engine::Ref<engine::GameObject>> carStuffUI;
    std::vector<engine::Ref<engine::Transform>> seasonalEventSpawnPos;
    std::vector<engine::Ref<engine::Transform>> seasonalEventEndPos;
    bool insideTerminal = false;
    bool hasPassenger = false;
    bool isRepairRunning = false;
    std::vector<engine::Ref<engine::GameObject>> trafficStuffs;
    engine::Ref<PassengerHandler> passengerHandler;
    engine::Ref<TrafficControlCenter> trafficControlCenter;
    engine::Delegate<> OnPlayerBusSpawn;
    engine::Ref<WeatherController> weatherController;
    engine::Ref<FastTravelController> fastTravelController;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Exact, case-sensitive: is `subSceneName` one of the selected route's sub-scenes?
    bool CheckIfCurrentSceneIsOnAvaliableRoutes(const std::string& subSceneName) const;
    // The selected route, or none when the selection indexes past the catalogue.
    const Route* SelectedRoute() const;
    void LoadSelectedTerminal();
    engine::Routine LoadAdditionalScene(bool doLoadDefaultSceneTemporary);
    engine::Routine LoadSceneTemporary();

    // A route scene that cannot be built (a sub-scene name no scene answers to): the spawner is
    // released, the game runs again, the player reads why, and the menu comes back.
    void AbortRide(const std::string& message);
    // A sub-scene the hub itself is still bringing in (the streaming volumes leave it alone).
    bool IsLoadInFlight(const std::string& sceneName) const { return loadsInFlight_.count(sceneName) > 0; }
    static inline float abortSecondsBeforeMenu = 3.f;
    bool rideAborted() const { return rideAborted_; }

private:
    void LoadFirst(const std::string& sceneName, std::function<void()> afterwards);
    void SavedStepA();
    void SavedStepB();
    engine::Routine WatchLoad(std::shared_ptr<engine::AsyncOperation> op, float from, float span);

    std::string savedDefault_, savedCurrent_, savedAdditional_;
    bool rideAborted_ = false;
    std::set<std::string> loadsInFlight_;
};

}  // namespace game
