#pragma once

namespace game {

// A catalogue asset type that carries no data of its own.
struct SpawnPointObject {};

}  // namespace game
