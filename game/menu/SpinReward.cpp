#include "game/menu/SpinReward.h"

#include "engine/core/Random.h"
#include "game/shared/CurrencyController.h"

namespace game {

using namespace engine;

void SpinReward::DetermineReward() {
    type = static_cast<RewardType>(Random::Range(0, 3));
    if (type == RewardType::Spin) rewardAmount = Random::Range(1, 5);
    else if (type == RewardType::Cash) rewardAmount = Random::Range(5, 21);
    if (rewardIconImage) rewardIconImage->sprite = Icon();
    if (rewardAmountText) rewardAmountText->text = CurrencyController::CacualateToShort(static_cast<float>(rewardAmount));
    if (activeBorder) activeBorder->SetActive(false);
}

}  // namespace game
