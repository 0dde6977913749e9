#include "game/menu/SeasonPassInitializer.h"

#include "game/player/Global.h"

namespace game {

using namespace engine;

std::string SeasonPassInitializer::PreferenceKey() { return "seasonClaimed_" + (Global::user ? Global::user->Username : std::string()); }

void SeasonPassInitializer::OnEnable() {
    if (!Global::hasSeasonPass) {
        for (auto& o : success)
            if (o) o->SetActive(false);
        return;
    }
    if (PlayerPrefs::HasKey(PreferenceKey()) && PlayerPrefs::GetInt(PreferenceKey(), 0) != 0) ShowClaimed();
    else ShowPopup();
}

void SeasonPassInitializer::ShowPopup() {
    if (PlayerPrefs::GetInt(PreferenceKey(), 0) != 0) return;
    if (Global::hasSeasonPass && claimedPopup) claimedPopup->SetActive(true);
    PlayerPrefs::SetInt(PreferenceKey(), 1);
    ShowClaimed();
}

void SeasonPassInitializer::ShowClaimed() {
    for (auto& o : success)
        if (o) o->SetActive(true);
}

}  // namespace game
