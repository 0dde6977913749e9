/*
 * Keeps the chosen index, the caption and the open state in step. Player choices and value changes
 * from code meet in Set, which clamps, refreshes the caption and then notifies.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/ui/Text.h"

namespace engine {

void Dropdown::Set(int v, bool notify) {
    if (options.empty()) return;
    // With three options, -1 becomes 0 and 99 becomes 2.
    int next = std::clamp(v, 0, static_cast<int>(options.size()) - 1);
    if (next == value_) return;
    value_ = next;
    // The caption is updated first, so listeners already see the new text.
    RefreshShownValue();
    if (notify) onValueChanged.Invoke(value_);
}

void Dropdown::ClearOptions() {
    options.clear();
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const auto& t : texts) options.push_back({t, nullptr});
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& more) {
    options.insert(options.end(), more.begin(), more.end());
    RefreshShownValue();
}

std::string Dropdown::shownText() const {
    if (options.empty()) return {};
    // Clamped again because options is public and may have shrunk since value_ was set.
    return options[static_cast<size_t>(std::clamp(value_, 0, static_cast<int>(options.size()) - 1))].text;
}

void Dropdown::RefreshShownValue() {
    if (Text* caption = captionText.get()) caption->text = shownText();
}

void Dropdown::Show() {
    if (CanBeUsed() && !options.empty()) expanded_ = true;
}

bool Dropdown::Choose(int index) {
    // The list closes even when the choice is refused. Picking the current option returns true but
    // notifies nobody.
    expanded_ = false;
    if (!CanBeUsed() || index < 0 || index >= static_cast<int>(options.size())) return false;
    set_value(index);
    return true;
}

}  // namespace engine
