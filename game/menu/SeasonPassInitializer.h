#pragma once
// Greets a pass holder once per user name on this device, and shows what marks the pass as bought.
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace game {

class SeasonPassInitializer : public engine::MonoBehaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> success;
    engine::Ref<engine::GameObject> claimedPopup;

    void OnEnable() override;
    void ShowPopup();
    void ShowClaimed();

    static std::string PreferenceKey();
};

}  // namespace game
