#pragma once
// The mystery box screen of the menu: boxes sold for coins, each drawing one reward (coins,
// multiplayer tickets, a bus, or nothing) with a pity rule per box kind. The price and every
// coin or ticket prize are written when they happen.
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/media/Animator.h"
#include "engine/media/Sprite.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

class MysteryBox : public engine::MonoBehaviour {
public:
    enum class Rarity { Common = 0, Rare = 1, UltraRare = 2 };
    enum class Type { Coin = 0, Ticket = 1, Bus = 2, Empty = 3 };

    struct RewardMystery {
        std::string name;
        Rarity rarity = Rarity::Common;
        Type type = Type::Coin;
        int amount = 0;
        std::string busId, skinId;
        std::shared_ptr<engine::Sprite> icon;
    };
    struct Rewards {
        int cost = 0;
        std::shared_ptr<engine::Sprite> busSprite;
        std::vector<RewardMystery> rewards;  // at least one Common
    };

    std::vector<Rewards> rewards;
    const Rewards* selectedBox = nullptr;
    int index = 0;
    float claimPopupDelay = 3.5f;
    engine::Ref<engine::Text> btnPriceText;
    engine::Ref<engine::Image> iconRewardBus, rewardItem;
    engine::Ref<engine::GameObject> popupClaim;
    engine::Ref<engine::Image> iconClaim;
    engine::Ref<engine::Text> msgText;
    engine::Ref<engine::GameObject> popupEmptyBox, popupLowCoin;
    // Told when a box could not be paid for or its prize not saved.
    engine::Ref<engine::GameObject> popupFailed;
    engine::Ref<engine::CanvasGroup> menuCanvas, mysteryboxCanvas;
    engine::Ref<engine::Animator> animCam, animBus;
    // Coins or tickets changed and not yet written; leaving the screen writes them.
    bool isCoin = false, isTicket = false;

    void Btn_Mysterybox();
    void Btn_BoxSelect(int _index);
    void Btn();
    void Btn_Claim();
    void Btn_Back();
    void LookBus();
    void LookBox();

    RewardMystery GetReward();
    void Backend(const RewardMystery& reward);

    bool Opening() const { return opening_; }

private:
    void ShowClaim(const RewardMystery& reward, const std::string& message);
    void PayCoins(float amount, std::function<void()> then);
    void Fade(engine::CanvasGroup* leaving, engine::CanvasGroup* coming);
    // From the purchase until the prize is paid: one box at a time.
    bool opening_ = false;
};

}  // namespace game
