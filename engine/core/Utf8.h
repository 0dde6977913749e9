#pragma once
// UTF-8 as the engine and the game need it: validity, characters (code points) for limits and
// widths that count what the player sees rather than bytes, and UTF-16 for code that works on
// 16-bit units. Decoding and validation are utf8proc's.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::utf8 {

// Well formed: no stray continuation bytes, overlong forms, surrogates or code points past U+10FFFF.
bool IsValid(std::string_view s);

// A byte that starts no valid sequence counts as one character of its own.
std::vector<std::string> Split(std::string_view s);
size_t Length(std::string_view s);

// Strict: malformed input (invalid UTF-8, a lone surrogate) throws std::runtime_error.
std::u16string ToUtf16(std::string_view s);
std::string FromUtf16(std::u16string_view s);

// The canonical composed form (NFC), so two spellings of one text compare equal; none for text
// that is not valid UTF-8.
std::optional<std::string> Nfc(std::string_view s);
// Every character a letter or a digit of any script, a combining mark counting with the letter
// before it. False for invalid UTF-8; true for the empty text.
bool OnlyLettersAndDigits(std::string_view s);

}  // namespace engine::utf8
