#include "game/multiplayer/NetworkBusInitializer.h"

#include <algorithm>

#include "engine/physics/Rigidbody.h"
#include "game/driving/BusController.h"
#include "game/multiplayer/RemoteBusMotion.h"
#include "game/multiplayer/RoomSession.h"
#include "game/multiplayer/SkinPicture.h"
#include "game/multiplayer/WaiterView.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "packages/rooms/NetView.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleCamera.h"
#include "packages/vehicle/VehicleManager.h"

namespace game {

using namespace engine;

namespace {
void SetLayer(Transform* t, int layer) {
    t->gameObject()->layer = layer;
    for (Transform* c : t->children()) SetLayer(c, layer);
}
}  // namespace

void NetworkBusInitializer::OnNetworkSpawn(rooms::NetView& view) {
    if (WaiterView::instance) WaiterView::instance->AddPlayers();
    own_ = view.IsMine();
    int lookOf = view.ownerActor;
    if (own_) {
        if (auto* v = GetComponent<vehicle::Vehicle>()) {
            vehicle::VehicleManager::RegisterPlayerVehicle(v, true);
            ownVehicle = v;
            if (auto* cam = vehicle::VehicleManager::activePlayerCamera()) cam->cameraTarget = v;
        }
    } else {
        SetLayer(transform(), kRemoteLayer);
        if (auto* v = GetComponent<vehicle::Vehicle>()) {
            // Made from the same template, it took the player's place when it woke: give it back.
            v->registerAsPlayerVehicle = false;
            if (vehicle::VehicleManager::activePlayerVehicle() == v) {
                if (ownVehicle)
                    vehicle::VehicleManager::RegisterPlayerVehicle(ownVehicle.get());
                else
                    vehicle::VehicleManager::DeRegisterPlayerVehicle();
            }
            v->canControl = false;
            v->set_enabled(false);
        }
        if (auto* rb = GetComponent<Rigidbody>()) rb->isKinematic = true;
        view.followPose = false;
        auto* motion = gameObject()->AddComponent<RemoteBusMotion>();
        motion->view = &view;
    }
    if (GlobalData::isSpecialTrip) {
        if (const rooms::Room* room = RoomSession::Client().CurrentRoom()) lookOf = room->masterActor;
    }
    from_ = "player " + std::to_string(view.ownerActor);
    const std::string key = std::to_string(lookOf);
    auto look = std::find_if(GlobalData::skin.begin(), GlobalData::skin.end(),
                             [&](const SkinDataTransfer& s) { return s.userName == key; });
    if (look == GlobalData::skin.end()) return;  // the template's paint stays
    SetSkinTexture(look->skinTex);
    SetGlassTexture(look->glassTex);
    if (auto* bus = GetComponent<BusController>()) bus->AddDirtMP(look->dirtValue);
}

void NetworkBusInitializer::SetSkinTexture(const std::vector<std::uint8_t>& texData) {
    auto texture = SkinPicture::Decode(texData, from_);
    if (texture)
        if (auto* bus = GetComponent<BusController>()) bus->AddSkinBody(texture);
    if (own_ && !Global::hasSeasonPass) {
        // Without the pass a gallery skin lasts one drive.
        const std::string id = GlobalData::GetSelectedBusID();
        for (size_t i = 0; i < GlobalData::customSkins.size(); ++i)
            if (GlobalData::customSkins[i].cutsomSkinBusId == id) {
                GlobalData::RemoveCustomSkin(static_cast<int>(i));
                break;
            }
    }
}

void NetworkBusInitializer::SetGlassTexture(const std::vector<std::uint8_t>& texData) {
    auto texture = SkinPicture::Decode(texData, from_);
    if (texture)
        if (auto* bus = GetComponent<BusController>()) bus->AddSkinGlass(texture);
}

}  // namespace game
