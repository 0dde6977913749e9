#include "game/menu/TierView.h"

#include "game/menu/MenuController.h"
#include "game/menu/SeasonPassManager.h"

namespace game {

using namespace engine;

namespace {

SeasonPassManager* Season() {
    return MenuController::instance ? MenuController::instance->seasonPassManager.get() : nullptr;
}

}  // namespace

void TierView::Setup(int _index, bool _isPremium) {
    if (flag) return;
    flag = true;
    index = _index;
    isPremium = _isPremium;
    UpdateUI();
    if (SeasonPassManager* season = Season()) {
        Ref<TierView> self = this;
        season->RefreshTier.AddListener(this, "UpdateUI", [self] {
            if (self) self->UpdateUI();
        });
        subscribedTo_ = season;
    }
}

void TierView::OnDestroy() {
    if (SeasonPassManager* season = subscribedTo_.get()) season->RefreshTier.RemoveListener(this, "UpdateUI");
}

void TierView::UpdateUI() {
    if (infoText) infoText->text = tier ? Tier::SecondWord(tier->claimMessage) : std::string();
    SeasonPassManager* season = Season();
    if (!season) return;
    const auto& row = isPremium ? season->PassConfig.premiumTires : season->PassConfig.freeTiers;
    TierState state = index >= 0 && static_cast<size_t>(index) < row.size() ? row[static_cast<size_t>(index)] : TierState::Locked;
    if (lockIcon) lockIcon->SetActive(state == TierState::Locked);
    if (claimedIcon) claimedIcon->SetActive(state == TierState::Claimed);
    if (btn) btn->interactable = state == TierState::Unlocked;
}

void TierView::Btn_Tier() {
    SeasonPassManager* season = Season();
    if (!season) return;
    std::shared_ptr<Sprite> sprite = icon ? icon->sprite : nullptr;
    Ref<Tier> reward = tier;
    season->Btn_Tier(index, isPremium, sprite, tier ? tier->claimMessage : std::string(), [reward] {
        if (reward) reward->ClaimBtn();
    });
}

void TierView::UnlockTier() {
    SeasonPassManager* season = Season();
    if (!season) return;
    auto& row = isPremium ? season->PassConfig.premiumTires : season->PassConfig.freeTiers;
    if (index >= 0 && static_cast<size_t>(index) < row.size()) row[static_cast<size_t>(index)] = TierState::Unlocked;
    UpdateUI();
}

}  // namespace game
