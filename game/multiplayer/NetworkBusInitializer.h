#pragma once
// On the race's networked bus template: when a bus appears on this client, the own one becomes
// the player's vehicle and the others are moved to the remote layer and follow their owners'
// poses; each wears the look received in the exchange.
#include <vector>

#include "engine/Engine.h"
#include "packages/rooms/RoomCallbacks.h"
#include "packages/vehicle/Vehicle.h"

namespace game {

class NetworkBusInitializer : public engine::MonoBehaviour, public rooms::NetSpawnHandler {
public:
    static constexpr int kRemoteLayer = 25;
    static inline engine::Ref<vehicle::Vehicle> ownVehicle;

    void OnNetworkSpawn(rooms::NetView& view) override;
    void SetSkinTexture(const std::vector<std::uint8_t>& texData);
    void SetGlassTexture(const std::vector<std::uint8_t>& texData);

private:
    bool own_ = false;
    std::string from_;
};

}  // namespace game
