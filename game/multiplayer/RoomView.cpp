#include "game/multiplayer/RoomView.h"

#include "game/menu/MenuController.h"
#include "game/multiplayer/MultiplayerController.h"
#include "game/multiplayer/NetworkController.h"
#include "game/multiplayer/RoomSession.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "game/shared/LoadingScreen.h"

namespace game {

using namespace engine;

void RoomView::SetUp(const std::string& name, const std::string& players, const std::string& status, bool isLocked,
                     bool isSpecialTrip, bool _isExclusive, const std::string& bus) {
    roomNameString = name;
    gameObject()->name = name;
    if (roomName) roomName->text = name;
    if (roomStatus) roomStatus->text = status;
    if (playersInRoom) playersInRoom->text = players;
    if (roomType) roomType->text = isLocked ? "Private" : "Public";
    if (specialIcon) specialIcon->SetActive(isSpecialTrip);
    roomLocked = isLocked;
    isSpecial = isSpecialTrip;
    isExclusive = _isExclusive;
    busID = bus;
    if (isExclusive && !Global::hasSeasonPass) gameObject()->SetActive(false);
}

void RoomView::JoinRoom() {
    MenuController* hub = MenuController::instance;
    NetworkController* net = hub ? hub->networkController.get() : nullptr;
    MultiplayerController* mp = hub ? hub->multiplayerController.get() : nullptr;
    if (!net || !mp) return;
    if (isSpecial && !Global::hasSeasonPass) {
        if (net->preimumRoom) net->preimumRoom->SetActive(true);
        return;
    }
    auto it = mp->cachedRoomList.find(roomNameString);
    if (it != mp->cachedRoomList.end()) {
        const rooms::RoomInfo& info = it->second;
        auto status = info.props.find("Status");
        if (status != info.props.end() && status->second == "In Game") {
            net->ShowRoomInGame();
            return;
        }
        if (info.players >= info.maxPlayers) {
            net->ShowRoomFull();
            return;
        }
    }
    if (roomLocked) {
        net->pendingSpecial = isSpecial;
        net->pendingBusID = busID;
        net->ShowPasswordInput(roomNameString);
        return;
    }
    MultiplayerController::SetLocalProperty("JoinPassword", "");
    net->joinedWithPassword = false;
    if (LoadingScreen::instance) LoadingScreen::instance->Show("");
    RoomSession::Client().JoinRoom(roomNameString);
    GlobalData::isSpecialTrip = isSpecial;
    GlobalData::specialTripBusID = busID;
}

void RoomView::UpdateStatus() {
    const rooms::Room* room = RoomSession::Client().CurrentRoom();
    if (!room || room->name != roomNameString || !roomStatus) return;
    roomStatus->text = room->Get("Status");
}

}  // namespace game
