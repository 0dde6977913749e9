#include "game/driving/PostProcessingSelectorView.h"

namespace game {

using namespace engine;

void PostProcessingSelectionButton::Awake() {
    selectorView = GetComponentInParent<PostProcessingSelectorView>();
    if (!button) button = GetComponent<Button>();
    if (!button) return;
    Ref<PostProcessingSelectionButton> self(this);
    button->onClick.AddListener(this, "ActivateButton", [self] {
        if (self && self->selectorView) self->selectorView->ActivateButton(self->postProcessingSelectionIndex);
    });
}

void PostProcessingSelectorView::Start() { ActivateButton(PlayerPrefs::GetInt("PostProcessingQuality", 1)); }

void PostProcessingSelectorView::ActivateButton(int selectedIndex) {
    for (size_t i = 0; i < buttons.size(); ++i)
        if (auto* b = buttons[i].get(); b && b->selectedObject)
            b->selectedObject->SetActive(static_cast<int>(i) == selectedIndex);
    PlayerPrefs::SetInt("PostProcessingQuality", selectedIndex);
    PlayerPrefs::Save();
}

}  // namespace game
