#include "game/menu/TerminalController.h"

#include "engine/core/NumberFormat.h"
#include "game/menu/MenuController.h"
#include "game/shared/ClearChildren.h"
#include "game/menu/TerminalView.h"
#include "game/player/BackendController.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "game/player/PreferenceKeys.h"
#include "game/shared/CurrencyController.h"

namespace game {

using namespace engine;

namespace {

TerminalView* Make(const Prefab& prefab, Transform* holder) {
    if (!prefab || !holder) return nullptr;
    GameObject* go = Instantiate(prefab, holder);
    return go->GetComponent<TerminalView>();
}

}  // namespace

void TerminalController::ShowTerminal(int) {
    ClearChildren(terminalHolder.get());
    if (!terminalData) return;
    for (size_t i = 0; i < terminalData->terminals.size(); ++i) {
        const Terminal& t = terminalData->terminals[i];
        if (t.isExclusive) continue;
        if (TerminalView* v = Make(terminalView, terminalHolder.get())) v->SetupTerminal(t, static_cast<int>(i), false);
    }
}

TerminalView* TerminalController::InstantiateTerminal(const Terminal& terminal, int id) {
    TerminalView* v = Make(terminalView, terminalHolder.get());
    if (v) v->SetupTerminal(terminal, id, false);
    return v;
}

void TerminalController::SelectTerminal(int index) {
    if (!terminalData) return;
    const Terminal& terminal = terminalData->terminals.at(static_cast<size_t>(index));
    if (GlobalData::GAME_MODE_TYPE != GameMode::Multiplayer) {
        TerminalController* hub = MenuController::instance ? MenuController::instance->terminalController.get() : this;
        if (!hub) hub = this;
        ClearChildren(hub->routeHolder.get());
        for (size_t i = 0; i < terminal.availableRoutes.size(); ++i) {
            const Route& r = terminal.availableRoutes[i];
            TerminalView* v = Make(hub->terminalView, hub->routeHolder.get());
            if (v) v->SetUpRoute(terminal.terminalId, r, static_cast<int>(i), r.subScenesNames.empty() ? "" : r.subScenesNames[0], false);
        }
        return;
    }
    if (clearRoomRoutes) clearRoomRoutes();
    if (!addRoomRoute) return;
    for (const std::string& owned : Global::ownedTerminals) {
        for (size_t i = 0; i < terminal.availableRoutes.size(); ++i) {
            const Route& r = terminal.availableRoutes[i];
            if (r.routeId != owned) continue;
            if (!r.hasFastTravel) addRoomRoute(terminal.terminalId, r, static_cast<int>(i), false);
            break;
        }
    }
    if (terminal.isExclusive && !terminal.availableRoutes.empty())
        addRoomRoute(terminal.terminalId, terminal.availableRoutes[0], 0, true);
}

TerminalView* TerminalController::InstantiateRoute(const Route& route, const std::string& terminal, int id) {
    TerminalView* v = Make(terminalView, routeHolder.get());
    if (v) v->SetUpRoute(terminal, route, id, route.subScenesNames.empty() ? "" : route.subScenesNames[0], false);
    return v;
}

void TerminalController::UpdateXpCoinText(int xp, int coin) {
    if (xpCoinText)
        xpCoinText->text = NumberFormat::Composite("XP: {0}    COIN: {1}", xp, CurrencyController::CacualateToShort(static_cast<float>(coin)));
}

void TerminalController::ShowUnlockPopUp(const std::string& message, int terminalIndex, int routeIndex, GameObject* lockIcon) {
    if (unlockTerminalPopupText) unlockTerminalPopupText->text = message;
    if (terminalData && priceText) {
        const Route& r = terminalData->terminals.at(static_cast<size_t>(terminalIndex)).availableRoutes.at(static_cast<size_t>(routeIndex));
        priceText->text = CurrencyController::CacualateToShort(static_cast<float>(r.routePrice));
    }
    if (unlockTerminalPopup) unlockTerminalPopup->SetActive(true);
    _lockIcon = lockIcon;
}

void TerminalController::ShowUnlockPopUp(const std::string& message, int index) {
    currentSelectedTerminalIndex = index;
    if (unlockTerminalPopupText) unlockTerminalPopupText->text = message;
    if (terminalData && priceText)
        priceText->text = CurrencyController::CacualateToShort(
            static_cast<float>(terminalData->terminals.at(static_cast<size_t>(index)).terminalPrice));
    if (unlockTerminalPopup) unlockTerminalPopup->SetActive(true);
}

void TerminalController::UpdateUnlockRouteBtn(int index) {
    if (!unlockBtn) return;
    unlockBtn->onClick.RemoveAllListeners();
    Ref<TerminalController> self = this;
    unlockBtn->onClick.AddListener([self, index] {
        if (self) self->UnlockRoute(index);
    });
}

void TerminalController::UnlockRoute(int index) {
    if (!terminalData) return;
    const Route& route = terminalData->terminals.at(static_cast<size_t>(currentSelectedTerminalIndex))
                             .availableRoutes.at(static_cast<size_t>(index));
    float coins = Global::coins;
    if (coins < static_cast<float>(route.routePrice)) {
        if (notEnoughCoinPopup) notEnoughCoinPopup->SetActive(true);
        Debug::Log("Not enough money");
        return;
    }
    if (!BackendController::instance || !Global::zarvoUser) return;
    TerminalRouteObject record{route.routeId, BackendController::GetPushID()};
    std::string uid = Global::zarvoUser->UID;
    const float price = static_cast<float>(route.routePrice);
    Ref<TerminalController> self = this;
    BackendController::instance->StoreTerminal(uid, record).OnSuccess([self, uid, price, record] {
        // Taken from the stored balance, not from the device's copy.
        if (BackendController::instance)
            BackendController::instance->ChangeCoins(uid, -price).OnSuccess([] {
                if (MenuController::instance && MenuController::instance->menuUIController)
                    MenuController::instance->menuUIController->SetCoins(Global::coins);
            });
        Global::AddTerminal(record);
        if (!self) return;
        if (self->terminalHolder)
            for (Transform* child : self->terminalHolder->children())
                if (auto* v = child->gameObject()->GetComponent<TerminalView>()) v->CheckUnlock();
        if (self->_lockIcon) self->_lockIcon->SetActive(false);
    });
}

namespace {

// The terminal id is the flag's key: one that names a preference of the game's own is refused.
bool UsableKey(const std::string& id) {
    if (!PreferenceKeys::IsReserved(id)) return true;
    Debug::LogError("Refused preference key: the terminal id \"" + id + "\" is empty or names one of the game's own preferences");
    return false;
}

}  // namespace

bool TerminalController::IsDownloadedTerminal() const {
    if (!terminalData) return false;
    const std::string& id = terminalData->terminals.at(static_cast<size_t>(currentSelectedTerminalIndex)).terminalId;
    return UsableKey(id) && PlayerPrefs::GetInt(id, 0) == 1;
}

void TerminalController::DownloadTerminalBtn() {
    if (!terminalData) return;
    const std::string& id = terminalData->terminals.at(static_cast<size_t>(currentSelectedTerminalIndex)).terminalId;
    if (UsableKey(id)) PlayerPrefs::SetInt(id, 1);
}

void FreeRoamController::InstantiateTerminal() {
    ClearChildren(terminalHolder.get());
    if (!terminalData) return;
    for (const std::string& id : Global::ownedTerminals) {
        int catalogueIndex = -1;
        for (size_t i = 0; i < terminalData->terminals.size(); ++i)
            if (terminalData->terminals[i].terminalId == id) catalogueIndex = static_cast<int>(i);
        const ExternalTerminal* external = nullptr;
        for (const auto& e : terminalData->externalTerminal)
            if (e.terminalId == id) external = &e;
        if (catalogueIndex >= 0 && terminalData->terminals[static_cast<size_t>(catalogueIndex)].isExclusive) break;
        if (external) {
            for (const ExternalRoute& r : external->route) {
                if (!Global::RouteExists(external->terminalId, r.routeId)) continue;
                if (TerminalView* v = Make(terminalView, terminalHolder.get()))
                    v->SetupTerminal(external->terminalId, r.terminalName, r.mainSceneName, r.defaultSubScene, true);
            }
        } else if (catalogueIndex >= 0) {
            if (TerminalView* v = Make(terminalView, terminalHolder.get()))
                v->SetupTerminal(terminalData->terminals[static_cast<size_t>(catalogueIndex)], catalogueIndex, false);
        }
    }
    // An entry selects itself from the second place. A lone entry may stand elsewhere; it takes
    // the choice itself rather than leave the last trip's scene chosen.
    if (!terminalHolder) return;
    TerminalView* lone = nullptr;
    int entries = 0, place = 0, lonePlace = 0;
    for (Transform* child : terminalHolder->children()) {
        auto* v = child->gameObject()->GetComponent<TerminalView>();
        if (v && v->isMultipleTerminal) {
            ++entries;
            lone = v;
            lonePlace = place;
        }
        ++place;
    }
    if (entries == 1 && lonePlace != 1) lone->SelectButton();
}

}  // namespace game
