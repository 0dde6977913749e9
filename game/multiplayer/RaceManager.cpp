#include "game/multiplayer/RaceManager.h"

#include "game/driving/PlayerSpawner.h"
#include "game/multiplayer/RacerPositionController.h"
#include "game/multiplayer/RoomSession.h"
#include "game/player/GlobalData.h"
#include "packages/rooms/NetView.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleManager.h"

namespace game {

using namespace engine;

std::vector<Bus> RaceManager::AllOf(const AllBusesScriptable& all) { return PlayerSpawner::DrivableBuses(all); }

int RaceManager::IndexOf(const std::vector<Bus>& list, const std::string& busId) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].busID == busId) return static_cast<int>(i);
    Debug::LogWarning("The bus \"" + busId + "\" is not in the catalogue; racing the first normal bus");
    return 0;
}

void RaceManager::Awake() {
    if (instance && instance.get() != this) {
        Object::Destroy(this);
        return;
    }
    instance = this;
    Ref<RaceManager> self = this;
    SpawnForwardCalls::raceSpawn = [self](const std::vector<Ref<Transform>>& points) -> GameObject* {
        return self ? self->SpawnVehicle(points) : nullptr;
    };
}

void RaceManager::Start() {
    if (busData) busList = AllOf(*busData);
    busIndex = IndexOf(busList, GlobalData::GetSelectedBusID());
}

void RaceManager::OnDestroy() {
    if (instance.get() != this) return;
    instance = nullptr;
    SpawnForwardCalls::raceSpawn = [](const std::vector<Ref<Transform>>&) -> GameObject* { return nullptr; };
}

GameObject* RaceManager::SpawnVehicle(const std::vector<Ref<Transform>>& points) {
    if (busList.empty() && busData) {
        busList = AllOf(*busData);
        busIndex = IndexOf(busList, GlobalData::GetSelectedBusID());
    }
    auto& client = RoomSession::Client();
    if (auto* active = vehicle::VehicleManager::activePlayerVehicle())
        if (auto* view = active->GetComponent<rooms::NetView>()) client.Destroy(view);
    if (GlobalData::isSpecialTrip) busIndex = IndexOf(busList, GlobalData::specialTripBusID);
    if (busList.empty() || points.empty()) return nullptr;
    const size_t at = static_cast<size_t>(std::max(0, GlobalData::playerIndex)) % points.size();
    Transform* pose = points[at].get();
    if (!pose) return nullptr;
    rooms::NetView* view = client.Instantiate(TemplateName(busList[static_cast<size_t>(busIndex)].busID), pose->position(),
                                              pose->rotation());
    return view ? view->gameObject() : nullptr;
}

void RaceManager::ClaimReward() {
    if (auto* r = GetComponent<RacerPositionController>()) r->ClaimReward();
}

void RaceManager::ClaimDoubleReward() {
    if (auto* r = GetComponent<RacerPositionController>()) r->ClaimDoubleReward();
}

void RaceManager::LeaveRoom() {
    GlobalData::busSpawned = false;
    if (auto* r = GetComponent<RacerPositionController>()) r->LeaveRoom();
}

}  // namespace game
