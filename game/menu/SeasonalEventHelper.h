#pragma once
// The menu's seasonal-event cards: one per event, its two progress bars and counts, and the
// button that starts a mission or takes the reward.
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace game {

class SeasonalEventHelper : public engine::MonoBehaviour {
public:
    struct Data {
        engine::Ref<engine::Button> seasonalEventDriveBtn;
        engine::Ref<engine::Text> btnText;
        engine::Ref<engine::Slider> adsSlider, travelSlider;
        engine::Ref<engine::Text> adsCountText, travelCountText;
        engine::Ref<engine::GameObject> busClaimedPopup;
    };
    std::vector<Data> data;

    // Follows the events' loads from its start.
    void Start() override;
    void OnDestroy() override;

    void Btn_Drive(int index);
    void UpdateData(int i);
    void UpdateData();

private:
    void Show(int i, const char* achievedLabel);
};

}  // namespace game
