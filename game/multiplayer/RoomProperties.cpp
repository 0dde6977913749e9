#include "game/multiplayer/RoomProperties.h"

#include <cstdio>

#include "game/menu/MenuController.h"
#include "game/menu/TerminalController.h"
#include "game/menu/TerminalView.h"
#include "game/multiplayer/MultiplayerController.h"
#include "game/multiplayer/NetworkController.h"
#include "engine/core/NumberFormat.h"
#include "engine/core/Random.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "game/shared/ClearChildren.h"
#include "game/shared/LoadingScreen.h"
#include "packages/calendar/Calendar.h"

namespace game {

using namespace engine;

namespace {

constexpr const char* kTestRoomName = "TEST_{0}";

bool Blank(const std::string& s) { return s.find_first_not_of(" \t\r\n\v\f") == std::string::npos; }

MultiplayerController* Mp() {
    return MenuController::instance ? MenuController::instance->multiplayerController.get() : nullptr;
}

}  // namespace

std::string RoomProperties::FreshName() {
    if (GlobalData::isTesting) return NumberFormat::Composite(kTestRoomName, engine::Random::Range(10, 100));
    const auto now = calendar::Calendar::LocalNow();
    return "ORVA" + calendar::Calendar::Format(now, "dd") + calendar::Calendar::Format(now, "ss") +
           std::to_string(engine::Random::Range(0, 100));
}

void RoomProperties::Awake() {
    if (MenuController::instance) MenuController::instance->roomProperties = this;
    Ref<RoomProperties> self = this;
    TerminalController::clearRoomRoutes = [self] {
        if (self) ClearChildren(self->routeHolder.get());
    };
    TerminalController::addRoomRoute = [self](const std::string& terminal, const Route& route, int id, bool exclusive) {
        if (self) self->InstantiateRoute(terminal, route, id, exclusive);
    };
}

void RoomProperties::OnDestroy() {
    TerminalController::clearRoomRoutes = nullptr;
    TerminalController::addRoomRoute = nullptr;
}

void RoomProperties::OnEnable() {
    if (roomNameIF) roomNameIF->set_text(FreshName());
}

void RoomProperties::ShowCount() {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", playerCount);
    if (maxPlayerText) maxPlayerText->text = buf;
}

void RoomProperties::Start() {
    ShowCount();
    if (trafficText) trafficText->text = trafficOn ? "ON" : "OFF";
    if (gameModeText) gameModeText->text = "Normal";
    if (passwordField) passwordField->SetActive(Global::hasSeasonPass);
    if (!gameData || !terminalHolder) return;
    for (size_t i = 0; i < gameData->terminals.size(); ++i) {
        const Terminal& t = gameData->terminals[i];
        const bool owned = std::find(Global::ownedTerminals.begin(), Global::ownedTerminals.end(), t.terminalId) !=
                           Global::ownedTerminals.end();
        bool exclusive = false;
        if (!owned) {
            if (!(Global::hasSeasonPass && t.isExclusive)) continue;
            exclusive = true;
        }
        GameObject* go = Instantiate(terminalView, terminalHolder.get());
        if (auto* v = go ? go->GetComponent<TerminalView>() : nullptr) v->SetupTerminal(t, static_cast<int>(i), exclusive);
    }
}

void RoomProperties::InstantiateRoute(const std::string& terminal, const Route& route, int id, bool isExclusive) {
    GameObject* go = Instantiate(terminalView, routeHolder.get());
    if (auto* v = go ? go->GetComponent<TerminalView>() : nullptr) v->SetUpRoute(terminal, route, id, "", isExclusive);
}

void RoomProperties::ManagePlayerCount(bool increaseCount) {
    if (!Global::hasSeasonPass) {
        ShowWarnPopup();
        return;
    }
    if (increaseCount)
        playerCount = playerCount < 10 ? playerCount + 1 : 2;
    else
        playerCount = playerCount < 3 ? 10 : playerCount - 1;
    ShowCount();
}

void RoomProperties::Btn_SpecialTrip(bool isOn) {
    if (!Global::hasSeasonPass) {
        ShowWarnPopup();
        return;
    }
    if (gameModeText) gameModeText->text = isOn ? "Special" : "Normal";
    isSpecialMode = isOn;
}

void RoomProperties::MuteUnmute(bool isMuted) {
    if (muteUnmuteButton) muteUnmuteButton->color = isMuted ? muteColor : unmuteColor;
    if (muteStatus) muteStatus->text = isMuted ? "Unmute" : "Mute";
}

void RoomProperties::ShowWarnPopup() {
    if (noSeasonPassWarnPopup) noSeasonPassWarnPopup->SetActive(true);
}

void RoomProperties::CreateRoom() {
    const std::string name = roomNameIF ? roomNameIF->text() : std::string();
    if (Blank(name)) {
        Debug::Log("Enter a valid room name!");
        return;
    }
    MultiplayerController* mp = Mp();
    if (!mp) return;
    if (LoadingScreen::instance) LoadingScreen::instance->Show("");
    mp->roomProperties.clear();
    MultiplayerController::SetLocalProperty("JoinPassword", "");
    if (MenuController::instance && MenuController::instance->networkController)
        MenuController::instance->networkController->joinedWithPassword = false;
    auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
    mp->AddRoomProperty("Premium", flag(Global::hasSeasonPass));
    mp->AddRoomProperty("IsExclusive", flag(GlobalData::isExclusive));
    mp->AddRoomProperty("SpecialMode", flag(isSpecialMode));
    GlobalData::isSpecialTrip = isSpecialMode;
    mp->AddRoomProperty("StartTerminal", GlobalData::SELECTED_TERMINAL_ID);
    mp->AddRoomProperty("EndTerminal", GlobalData::SELECTED_ROUTE_ID);
    mp->AddRoomProperty("SelectedTerminal", std::to_string(GlobalData::SELECTED_TERMINAL));
    mp->AddRoomProperty("SelectedRoute", std::to_string(GlobalData::SELECTED_ROUTE));
    mp->AddRoomProperty("Weather", std::to_string(static_cast<int>(GlobalData::currentWeatherMode)));
    mp->AddRoomProperty("Status", "In Lobby");
    if (isSpecialMode) {
        mp->AddRoomProperty("BusID", GlobalData::GetSelectedBusID());
        GlobalData::specialTripBusID = GlobalData::GetSelectedBusID();
    }
    const std::string password = passwordIF ? passwordIF->text() : std::string();
    if (!Blank(password)) {
        mp->AddRoomProperty("Password", password);
        mp->AddRoomProperty("IsPrivate", "true");
    } else {
        mp->AddRoomProperty("IsPrivate", "false");
    }
    mp->CreateRoom(name, playerCount);
}

}  // namespace game
