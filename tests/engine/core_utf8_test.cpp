/*
 * Pins down how the UTF-8 helpers treat malformed text: splitting and counting take each stray
 * byte as a character of its own, while the conversions to and from UTF-16 throw on it.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Utf8.h"

namespace {

using engine::utf8::FromUtf16;
using engine::utf8::Length;
using engine::utf8::Split;
using engine::utf8::ToUtf16;

TEST(Utf8Test, SplitCountsCharactersAndStrayBytesAlone) {
    struct Case {
        std::string text;
        std::vector<std::string> chars;
    };
    const Case cases[] = {
        {"", {}},
        {"abc", {"a", "b", "c"}},
        {"Zürich", {"Z", "\xC3\xBC", "r", "i", "c", "h"}},
        {"\xF0\x9F\x9A\x8C!", {"\xF0\x9F\x9A\x8C", "!"}},
        {"a\xFF" "b", {"a", "\xFF", "b"}},                  // a byte no sequence starts with
        {"\xE2\x82", {"\xE2", "\x82"}},                    // cut short
        {"\xC0\xAF", {"\xC0", "\xAF"}},                    // overlong '/'
        {"\xED\xA0\x80", {"\xED", "\xA0", "\x80"}},        // a surrogate half
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Split(c.text), c.chars);
        EXPECT_EQ(Length(c.text), c.chars.size());
    }
}

TEST(Utf8Test, Utf16RoundTripsEveryPlaneAndRefusesMalformedInput) {
    const std::string text = "a\xC3\xBC\xE2\x82\xAC\xF0\x9F\x9A\x8C";  // 1, 2, 3 and 4 bytes
    std::u16string units = ToUtf16(text);
    // The last character, U+1F68C, needs a surrogate pair: less 0x10000 it is 0xF68C, whose upper
    // bits 0x3D give 0xD83D and lower ten bits 0x28C give 0xDE8C.
    EXPECT_EQ(units, (std::u16string{u'a', u'\u00FC', u'\u20AC', 0xD83D, 0xDE8C}));
    EXPECT_EQ(FromUtf16(units), text);

    // The last entry would decode to U+110000, one past the highest code point.
    for (const char* bad : {"\xFF", "\xE2\x82", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"})
        EXPECT_THROW(ToUtf16(bad), std::runtime_error) << std::string(bad).size();
    // A high half at the end, a low half first, and a high half followed by a letter.
    const std::u16string lone[] = {{0xD83D}, {0xDE8C, u'a'}, {0xD83D, u'a'}};
    for (const auto& bad : lone) EXPECT_THROW(FromUtf16(bad), std::runtime_error);
}

}  // namespace
