/*
 * Keeps a text entry to what its content type and character limit allow. Typed keys and whole
 * replacements both go character by character through Accepts, which judges each one against the
 * text kept before it. A resulting change runs through Changed, which refreshes the label and then
 * notifies, while ending the edit fires its own event whether or not the text changed.
 */
#include "engine/ui/InputField.h"

#include <string_view>

#include "engine/ui/Text.h"
#include "engine/core/Utf8.h"

namespace engine {

namespace {

bool IsAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

constexpr std::string_view kEmailPunctuation = "!#$%&'*+-/=?^_`{|}~";

}  // namespace

bool InputField::Accepts(const std::string& current, const std::string& ch) const {
    if (ch == "\n" || ch == "\r") return false;  // one line only
    if (characterLimit_ > 0 && utf8::Length(current) >= static_cast<size_t>(characterLimit_)) return false;
    switch (contentType) {
        case ContentType::Standard:
        case ContentType::Password:
            return true;
        case ContentType::IntegerNumber:
            if (ch.size() != 1) return false;
            // A minus counts only as the first kept character, so 4-2 becomes 42.
            return (ch[0] >= '0' && ch[0] <= '9') || (ch[0] == '-' && current.empty());
        case ContentType::EmailAddress: {
            // A character of several UTF-8 bytes is refused here, so ch[0] below is the whole
            // character.
            if (ch.size() != 1) return false;
            char c = ch[0];
            if (IsAsciiAlnum(c) || kEmailPunctuation.find(c) != std::string_view::npos) return true;
            if (c == '@') return current.find('@') == std::string::npos;
            if (c == '.') return current.empty() || current.back() != '.';
            return false;
        }
    }
    return false;
}

std::string InputField::Filter(const std::string& value) const {
    std::string out;
    // The rules see the kept text, not the raw value: in an email field a..b is stored as a.b.
    for (const std::string& ch : utf8::Split(value))
        if (Accepts(out, ch)) out += ch;
    return out;
}

void InputField::Changed(bool notify) {
    if (Text* label = textComponent.get()) label->text = displayedText();
    if (notify) onValueChanged.Invoke(text_);
}

void InputField::Set(const std::string& value, bool notify) {
    std::string next = Filter(value);
    // Compared after filtering, so a value that differs only by refused characters notifies
    // nobody.
    if (next == text_) return;
    text_ = std::move(next);
    Changed(notify);
}

void InputField::set_characterLimit(int limit) {
    characterLimit_ = limit < 0 ? 0 : limit;
    if (characterLimit_ == 0) return;
    auto chars = utf8::Split(text_);
    if (chars.size() <= static_cast<size_t>(characterLimit_)) return;
    std::string cut;
    for (size_t i = 0; i < static_cast<size_t>(characterLimit_); ++i) cut += chars[i];
    text_ = std::move(cut);
    Changed(true);
}

std::string InputField::displayedText() const {
    if (contentType != ContentType::Password) return text_;
    return std::string(utf8::Length(text_), '*');
}

bool InputField::Type(const std::string& keys) {
    if (!CanBeUsed()) return false;
    for (const std::string& ch : utf8::Split(keys)) {
        // Skips rather than stops: 1x2 typed into an integer field leaves 12.
        if (!Accepts(text_, ch)) continue;
        text_ += ch;
        Changed(true);
    }
    return true;
}

bool InputField::EndEdit() {
    if (!CanBeUsed()) return false;
    onEndEdit.Invoke(text_);
    return true;
}

bool InputField::SetTextAndEndEdit(const std::string& value) {
    if (!CanBeUsed()) return false;
    set_text(value);
    // Value-change handlers have already run, so this event carries any text they set.
    onEndEdit.Invoke(text_);
    return true;
}

}  // namespace engine
