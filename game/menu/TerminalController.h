#pragma once
// The career terminal list and the route list of the chosen terminal (also for the room screen
// in multiplayer), with the route-purchase popup; and the free-roam list of owned terminals.
#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/player/catalog/TerminalObject.h"

namespace game {

class TerminalView;

class TerminalController : public engine::MonoBehaviour {
public:
    std::shared_ptr<TerminalObject> terminalData;
    engine::Prefab terminalView;  // a template whose root carries a TerminalView
    engine::Ref<engine::Transform> terminalHolder, routeHolder;
    engine::Ref<engine::GameObject> unlockTerminalPopup;
    engine::Ref<engine::Text> unlockTerminalPopupText, priceText, xpCoinText;
    engine::Ref<engine::Button> unlockBtn;
    engine::Ref<engine::GameObject> downloadTerminalPopup, notEnoughCoinPopup;
    engine::Ref<engine::GameObject> _lockIcon;
    int currentSelectedTerminalIndex = 0;

    // The room screen's route list while multiplayer is not built: cleared, then one row per
    // (terminal id, route, index, exclusive).
    static inline std::function<void()> clearRoomRoutes;
    static inline std::function<void(const std::string&, const Route&, int, bool)> addRoomRoute;

    void ShowTerminal(int index);
    TerminalView* InstantiateTerminal(const Terminal& terminal, int id);
    void SelectTerminal(int index);
    TerminalView* InstantiateRoute(const Route& route, const std::string& terminal, int id);
    void UpdateXpCoinText(int xp, int coin);
    bool IsBoughtTerminal() const { return true; }
    bool IsBoughtRoute(int) const { return true; }
    void ShowUnlockPopUp(const std::string& message, int terminalIndex, int routeIndex, engine::GameObject* lockIcon);
    void ShowUnlockPopUp(const std::string& message, int index);
    void UpdateUnlockRouteBtn(int index);
    void UnlockRoute(int index);
    bool IsDownloadedTerminal() const;
    void DownloadTerminalBtn();
    void ResetSelectedTerminal() { currentSelectedTerminalIndex = 0; }
};

class FreeRoamController : public engine::MonoBehaviour {
public:
    engine::Prefab terminalView;
    engine::Ref<engine::Transform> terminalHolder;
    std::shared_ptr<TerminalObject> terminalData;

    void InstantiateTerminal();
};

}  // namespace game
