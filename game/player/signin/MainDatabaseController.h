#pragma once
// The menu's client of the account database for the cross-game balance (shown as cash).
// A balance change re-reads the stored balance and writes that one value, never the whole
// account record held since sign-in, so nothing another game changed meanwhile is lost.
#include <functional>
#include <memory>

#include "engine/Engine.h"
#include "game/player/signin/APIHelper.h"
#include "game/player/signin/Config.h"

namespace game {

class MainDatabaseController : public engine::MonoBehaviour {
public:
    Config config;
    std::unique_ptr<APIHelper> api;

    void Awake() override;

    // Writes Global.zarvoUser.ZarvoCoin as the stored balance, then runs ac.
    void UpdateUser(std::function<void()> ac);
    // Reads the stored balance into Global.zarvoUser.ZarvoCoin (its whole part), then runs ac.
    void GetCoins(std::function<void()> ac);
    // The stored balance read afresh, changed by `delta`, written back; ac after the write.
    // `failed` when the read or the write does not succeed; the held balance is then unchanged.
    void ChangeCoins(float delta, std::function<void()> ac, std::function<void()> failed = {});
};

}  // namespace game
