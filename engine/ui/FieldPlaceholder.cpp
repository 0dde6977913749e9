#include "engine/ui/FieldPlaceholder.h"

#include "engine/core/GameObject.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace engine {

void FieldPlaceholder::Refresh() {
    auto* text = GetComponent<Text>();
    if (!text) return;
    const bool show = field && field->text().empty();
    if (text->enabled() != show) text->set_enabled(show);
}

}  // namespace engine
