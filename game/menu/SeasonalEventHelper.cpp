#include "game/menu/SeasonalEventHelper.h"

#include "engine/core/NumberFormat.h"
#include "game/menu/SeasonalEventsManager.h"
#include "game/player/DataManager.h"
#include "game/player/GlobalData.h"

namespace game {

using namespace engine;

void SeasonalEventHelper::Start() {
    if (!SeasonalEventsManager::self) return;
    Ref<SeasonalEventHelper> me = this;
    SeasonalEventsManager::self->OnDataLoad.AddListener(this, "UpdateData", [me](int i) {
        if (me) me->UpdateData(i);
    });
}

void SeasonalEventHelper::OnDestroy() {
    if (SeasonalEventsManager::self) SeasonalEventsManager::self->OnDataLoad.RemoveListener(this, "UpdateData");
}

void SeasonalEventHelper::Btn_Drive(int index) {
    GlobalData::ResetGlobalData();
    if (SeasonalEventsManager::self) SeasonalEventsManager::self->Btn_Play(index);
}

void SeasonalEventHelper::Show(int i, const char* achievedLabel) {
    SeasonalEventsManager* events = SeasonalEventsManager::self.get();
    if (!events || i < 0 || static_cast<size_t>(i) >= data.size()) return;
    const SeasonalEventsManager::EventsConfig* e = events->At(i);
    if (!e) return;
    Data& card = data[static_cast<size_t>(i)];
    auto bar = [](Slider* slider, Text* count, int value) {
        float shown = static_cast<float>(value);
        if (slider) {
            slider->set_value(shown);
            shown = slider->value();
        }
        if (count) count->text = NumberFormat::Composite("{0}/{1}", static_cast<long long>(shown),
                                                         static_cast<long long>(slider ? slider->maxValue() : shown));
    };
    bar(card.adsSlider.get(), card.adsCountText.get(), e->watchedAdsAmount);
    bar(card.travelSlider.get(), card.travelCountText.get(), e->travelAmount);
    if (card.btnText) card.btnText->text = e->isAchived ? achievedLabel : "Start Mission";
    if (e->isClaimed) {
        if (card.btnText) card.btnText->text = "Claimed";
        if (card.seasonalEventDriveBtn) card.seasonalEventDriveBtn->interactable = false;
    }
}

void SeasonalEventHelper::UpdateData(int i) { Show(i, "Claim Reward"); }

void SeasonalEventHelper::UpdateData() {
    Debug::Log("called ");
    for (size_t i = 0; i < data.size(); ++i) {
        Show(static_cast<int>(i), "Claim Bus");
        if (DataManager::self) DataManager::self->FetchEventData(static_cast<int>(i));
    }
}

}  // namespace game
