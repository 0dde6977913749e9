#pragma once
// On the grey hint text of an input field: shown while the field is empty, so an empty field
// says what goes in it, and gone once the player has typed anything.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class InputField;

class FieldPlaceholder : public MonoBehaviour {
public:
    Ref<InputField> field;

    void OnEnable() override { Refresh(); }
    void LateUpdate() override { Refresh(); }
    // Shows or hides the text on this object after the field's text.
    void Refresh();
};

}  // namespace engine
