#pragma once
// A list of text options of which one (value) is chosen and shown in the caption.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Sprite;
class Text;

class Dropdown : public Selectable {
public:
    struct OptionData {
        std::string text;
        std::shared_ptr<Sprite> image;
    };

    std::vector<OptionData> options;
    Ref<Text> captionText;
    UIEvent<int> onValueChanged;  // only when the value actually changes

    int value() const { return value_; }
    // Kept within the options; ignored while there are none. Refreshes the caption.
    void set_value(int v) { Set(v, true); }
    void SetValueWithoutNotify(int v) { Set(v, false); }

    // Empties the list and goes back to option 0 without notifying.
    void ClearOptions();
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<OptionData>& more);
    // The caption shows the chosen option's text, or nothing when there are no options.
    void RefreshShownValue();
    // The text of the chosen option, empty when there are none.
    std::string shownText() const;

    // The player picks option `index` from the open list: applied when the dropdown can be used
    // and the index names an option. True if it was.
    bool Choose(int index);

    // The list of options a tap opens. The window draws it below the dropdown and hands the
    // chosen row to Choose; headless, scripts choose directly.
    bool IsExpanded() const { return expanded_; }
    void Show();
    void Hide() { expanded_ = false; }

private:
    void Set(int v, bool notify);
    int value_ = 0;
    bool expanded_ = false;
};

}  // namespace engine
