#pragma once
// The ad a screen asks for. Its name is the value of the analytics event "ad_failed".
namespace game {

enum class AdType { Reward = 0, SkinReward = 1, FuelReward = 2, Interstitial = 3 };

constexpr const char* ToString(AdType type) {
    switch (type) {
        case AdType::Reward: return "Reward";
        case AdType::SkinReward: return "SkinReward";
        case AdType::FuelReward: return "FuelReward";
        case AdType::Interstitial: return "Interstitial";
    }
    return "Reward";
}

}  // namespace game
