#include "game/menu/OtherEventHelper.h"

#include "engine/core/NumberFormat.h"
#include "game/menu/OtherEventManager.h"
#include "game/player/Global.h"

namespace game {

using namespace engine;

void OtherEventHelper::Init() {
    if (usernameText) usernameText->text = Global::user ? Global::user->Username : std::string();
    int count = OtherEventManager::self ? OtherEventManager::self->GetRewardCount() : PlayerPrefs::GetInt("otherEventReward", 0);
    if (rewardText) rewardText->text = NumberFormat::Composite("{0:00}", count);
}

void OtherEventHelper::Btn_Play() {
    if (OtherEventManager::self) OtherEventManager::self->Btn_Play();
}

}  // namespace game
