#pragma once
// Selects an owned bus, or buys a normal bus with coins.
#include <string>

#include "engine/Engine.h"

namespace game {

class BusDataHolder;

class BusBuyManager : public engine::MonoBehaviour {
public:
    void BuyBusNormal();
    bool CheckIfBought(const std::string& itemID) const;
    void Buy(const std::string& busId, const std::string& skinId, bool isPremium, float moneyLeft,
             engine::Ref<BusDataHolder> tile);

    bool Buying() const { return buying_; }

private:
    bool buying_ = false;
};

}  // namespace game
