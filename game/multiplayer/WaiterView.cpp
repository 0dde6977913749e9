#include "game/multiplayer/WaiterView.h"

#include "game/multiplayer/RoomSession.h"

namespace game {

using namespace engine;

void WaiterView::Awake() {
    if (instance && instance.get() != this) return;
    instance = this;
}

void WaiterView::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void WaiterView::AddPlayers() {
    ++playersCount;
    playersJoined.push_back(playersCount);
    Check();
}

void WaiterView::Check() {
    const rooms::Room* room = RoomSession::Exists() ? RoomSession::Client().CurrentRoom() : nullptr;
    const int inRoom = room ? room->PlayerCount() : 0;
    const int present = static_cast<int>(playersJoined.size());
    if (playersCountText) playersCountText->text = std::to_string(present) + "/" + std::to_string(inRoom);
    if (isWaiting && present >= inRoom) DsiableWaiting();
}

void WaiterView::DsiableWaiting() {
    isWaiting = false;
    gameObject()->SetActive(false);
}

}  // namespace game
