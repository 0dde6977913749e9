#include "game/menu/TerminalView.h"

#include "game/menu/MenuController.h"
#include "game/menu/TerminalController.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"

namespace game {

using namespace engine;

namespace {

TerminalController* Terminals() {
    return MenuController::instance ? MenuController::instance->terminalController.get() : nullptr;
}

int SiblingIndex(const Transform* t) {
    if (!t->parent()) return 0;
    const auto& siblings = t->parent()->children();
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == t) return static_cast<int>(i);
    return 0;
}

}  // namespace

void TerminalView::Show(const std::shared_ptr<Sprite>& sprite) {
    if (auto* image = GetComponent<Image>()) image->sprite = sprite;
}

void TerminalView::SetupTerminal(const Terminal& _terminal, int _index, bool _isExclusive) {
    index = _index;
    isExclusive = _isExclusive;
    terminalId = _terminal.terminalId;
    gameObject()->name = terminalId;
    if (terminalName) terminalName->text = _terminal.terminalName;
    isTerminal = true;
    isMultipleTerminal = false;
    bool locked = !Global::TermninalExists(terminalId);
    if (GlobalData::GAME_MODE_TYPE == GameMode::Multiplayer && _terminal.isExclusive) locked = false;
    if (lockIcon) lockIcon->SetActive(locked);
    Show(normalSprite);
    if (index == 0) SelectButton();
}

void TerminalView::SetupTerminal(const std::string& terminalID, const std::string& name, const std::string& mother,
                                 const std::string& sub, bool multiple) {
    terminalId = terminalID;
    gameObject()->name = terminalID + "-" + sub;
    if (terminalName) terminalName->text = name;
    motherScene = mother;
    subScene = sub;
    defaultSceneName = sub;
    isTerminal = true;
    isMultipleTerminal = multiple;
    if (lockIcon) lockIcon->SetActive(!Global::TermninalExists(terminalId));
    Show(normalSprite);
    if (SiblingIndex(transform()) == 1) SelectButton();
}

void TerminalView::SetUpRoute(const std::string& terName, const Route& r, int _index, const std::string& sub,
                              bool _isExclusive) {
    subScene = sub;
    index = _index;
    terminalId = terName;
    route = r;
    gameObject()->name = r.routeId;
    isExclusive = _isExclusive;
    if (terminalName) terminalName->text = r.routeName;
    isTerminal = false;
    if (lockIcon) lockIcon->SetActive(!isExclusive && !Global::RouteExists(terName, r.routeId));
    Show(normalSprite);
    if (index == 0) SelectButton();
}

void TerminalView::OnButton() {
    if (MenuController::instance && MenuController::instance->RouteLoading()) return;
    TerminalController* terminals = Terminals();
    if (GlobalData::GAME_MODE_TYPE == GameMode::Career && terminals) {
        if (isTerminal) {
            terminals->currentSelectedTerminalIndex = index;
            if (!terminals->IsBoughtTerminal()) return;
        } else if (!terminals->IsBoughtRoute(index)) {
            terminals->UpdateUnlockRouteBtn(index);
            terminals->ShowUnlockPopUp("Buy " + (terminalName ? terminalName->text : std::string()) + " for- ",
                                       GlobalData::SELECTED_TERMINAL, index, lockIcon.get());
            return;
        }
    }
    SelectButton();
}

void TerminalView::SelectButton() {
    if (MenuController::instance && MenuController::instance->RouteLoading()) return;
    if (transform()->parent())
        for (Transform* sibling : transform()->parent()->children())
            if (auto* v = sibling->gameObject()->GetComponent<TerminalView>()) v->Show(v->normalSprite);
    Show(selectedSprite);
    MenuController* hub = MenuController::instance;
    if (isTerminal) {
        GlobalData::isExclusive = isExclusive;
        if (isMultipleTerminal) {
            GlobalData::SELECTED_TERMINAL_NAME = terminalName ? terminalName->text : std::string();
            GlobalData::SELECTED_TERMINAL_ID = terminalId;
            GlobalData::SELECTED_MOTHER_SCENE_NAME = motherScene;
            GlobalData::DEFAULT_SUBSCENE = defaultSceneName;
        } else if (hub) {
            hub->SelectStartTerminal(index);
            if (TerminalController* terminals = Terminals()) terminals->SelectTerminal(index);
            hub->SelectEndTerminal(0);
        }
    } else if (hub) {
        hub->SelectEndTerminal(index);
        GlobalData::DISTANCE_BTW_TERMINAL_ROUTE = route.distance;
        GlobalData::PLAY_TIME = route.travelTime;
        GlobalData::DEFAULT_SUBSCENE = subScene;
        GlobalData::CURRENT_SUBSCENE = subScene;
    }
    if (!hub || !hub->terminalData) return;
    const auto& terminals = hub->terminalData->terminals;
    if (GlobalData::SELECTED_TERMINAL < 0 || static_cast<size_t>(GlobalData::SELECTED_TERMINAL) >= terminals.size()) return;
    const auto& routes = terminals[static_cast<size_t>(GlobalData::SELECTED_TERMINAL)].availableRoutes;
    if (GlobalData::SELECTED_ROUTE < 0 || static_cast<size_t>(GlobalData::SELECTED_ROUTE) >= routes.size()) return;
    const Route& shown = routes[static_cast<size_t>(GlobalData::SELECTED_ROUTE)];
    if (TerminalController* t = Terminals()) t->UpdateXpCoinText(shown.xp, shown.rewardCoinPerTrip);
}

void TerminalView::CheckUnlock() {
    if (isTerminal) {
        if (lockIcon) lockIcon->SetActive(false);
        return;
    }
    if (Global::RouteExists(terminalId, route.routeId) && lockIcon) lockIcon->SetActive(false);
}

void TerminalView::CheckUnlock(const std::string& id) {
    if (Global::RouteExists(terminalId, id) && lockIcon) lockIcon->SetActive(false);
}

}  // namespace game
