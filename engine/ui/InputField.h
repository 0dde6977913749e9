#pragma once
// A single-line text entry with an optional character limit and content filter.
#include <string>

#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Text;

class InputField : public Selectable {
public:
    enum class ContentType {
        Standard,
        IntegerNumber,  // digits, with one leading minus sign
        EmailAddress,   // letters, digits, one '@', no two dots in a row, the address punctuation
        Password,       // any text, shown as one '*' per character
    };

    ContentType contentType = ContentType::Standard;
    Ref<Text> textComponent;           // the label that shows the entry, when the scene has one
    UIEvent<std::string> onValueChanged;  // each time the text changes
    UIEvent<std::string> onEndEdit;       // when the player leaves the field

    const std::string& text() const { return text_; }
    // Filtered and cut to the limit like typing would be, then notifies if it changed.
    void set_text(const std::string& value) { Set(value, true); }
    void SetTextWithoutNotify(const std::string& value) { Set(value, false); }
    // Characters (not bytes); 0 means no limit. Lowering it cuts the text.
    int characterLimit() const { return characterLimit_; }
    void set_characterLimit(int limit);
    // What the label shows: the text, or its mask for a password.
    std::string displayedText() const;

    // The player types `keys` at the end of the text, one character at a time: each accepted
    // character notifies; refused ones and those beyond the limit are dropped. False (nothing
    // typed) when the field cannot be used.
    bool Type(const std::string& keys);
    // The player leaves the field.
    bool EndEdit();
    // The player replaces the whole entry with `value` and leaves the field.
    bool SetTextAndEndEdit(const std::string& value);

private:
    bool Accepts(const std::string& current, const std::string& ch) const;
    std::string Filter(const std::string& value) const;
    void Set(const std::string& value, bool notify);
    void Changed(bool notify);

    std::string text_;
    int characterLimit_ = 0;
};

}  // namespace engine
