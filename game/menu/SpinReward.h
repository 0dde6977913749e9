#pragma once
// One sector of the spin wheel: its prize is drawn from the game's seeded random source when
// the sector starts, so a seeded run draws the same wheel.
#include <array>
#include <memory>

#include "engine/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

enum class RewardType { Coins = 0, Cash = 1, Spin = 2 };

class SpinReward : public engine::MonoBehaviour {
public:
    RewardType type = RewardType::Coins;
    int rewardAmount = 0;  // for coins, the amount set on the sector
    std::array<std::shared_ptr<engine::Sprite>, 3> rewardIcons;
    engine::Ref<engine::Text> rewardAmountText;
    engine::Ref<engine::Image> rewardIconImage;
    engine::Ref<engine::GameObject> activeBorder;

    void Start() override { DetermineReward(); }
    void DetermineReward();
    std::shared_ptr<engine::Sprite> Icon() const { return rewardIcons[static_cast<size_t>(type)]; }
};

}  // namespace game
