#pragma once
// One cell of the season-pass rows: its caption, lock and claimed marks, and the claim button,
// following the season's tier refresh.
#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/menu/Tier.h"

namespace game {

class SeasonPassManager;

class TierView : public engine::MonoBehaviour {
public:
    int index = 0;
    bool isPremium = false;
    engine::Ref<engine::Text> infoText;
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::GameObject> lockIcon, claimedIcon;
    engine::Ref<engine::Button> btn;
    engine::Ref<Tier> tier;
    bool flag = false;

    void Setup(int _index, bool _isPremium);
    void UpdateUI();
    void Btn_Tier();
    void UnlockTier();
    void OnDestroy() override;

private:
    engine::Ref<SeasonPassManager> subscribedTo_;
};

}  // namespace game
