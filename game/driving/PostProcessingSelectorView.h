#pragma once
// The post-processing quality buttons of the settings panel: one marked, the choice stored at
// once; it takes effect with the next scene's loader.
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/Button.h"

namespace game {

class PostProcessingSelectorView;

class PostProcessingSelectionButton : public engine::MonoBehaviour {
public:
    int postProcessingSelectionIndex = 0;
    engine::Ref<engine::GameObject> selectedObject;
    engine::Ref<engine::Button> button;
    engine::Ref<PostProcessingSelectorView> selectorView;

    void Awake() override;
};

class PostProcessingSelectorView : public engine::MonoBehaviour {
public:
    std::vector<engine::Ref<PostProcessingSelectionButton>> buttons;

    void Start() override;
    void ActivateButton(int selectedIndex);
};

}  // namespace game
