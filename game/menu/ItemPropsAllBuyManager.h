#pragma once
// Selects an owned accessory or buys one with coins, for the category page on show.
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "game/player/Props.h"
#include "game/player/catalog/GarageSO.h"

namespace game {

class ItemPropsAllBuyManager : public engine::MonoBehaviour {
public:
    std::string propCategory;
    // The page catalogues: their no-accessory entries are owned by everyone.
    std::shared_ptr<GarageCatalogues> catalogues;

    std::vector<Props>& GetOwnedList();
    bool CheckIfBought(const std::string& itemID);
    void UpdateCacheData();
    void BuyProps();
    void Buy(const std::string& itemID, int itemPrice);

    bool Buying() const { return buying_; }

private:
    bool IsNoAccessory(const std::string& itemID) const;
    // One purchase at a time: a second confirm or a tap during the writes charges nothing.
    bool buying_ = false;
};

}  // namespace game
