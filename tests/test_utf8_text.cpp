// Text from outside bytes: the valid UTF-8 characters kept in order, every other byte dropped.
#include "engine/utf8_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST (Utf8Text, KeepsOnlyValidCharacters)
{
    // Bytes are held in a std::string so the zero-byte case keeps all 5 bytes, not just the ones
    // before the zero.
    struct TCASE { const char* label; std::string bytes; const char* text; };
    const TCASE cases[] = {
        { "plain",                   "1.3.11",                        "1.3.11" },
        { "two, three, four bytes",  "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5" },
        { "stray continuations",     "1.3.\xA5\xAD\xAD\xAD" "11",     "1.3.11" },
        { "bytes no lead takes",     "a\xF8\xFF\xFE" "b",             "ab" },
        { "overlong slash",          "a\xC0\xAF" "b",                 "ab" },
        { "surrogate",               "a\xED\xA0\x80" "b",             "ab" },
        { "beyond U+10FFFF",         "a\xF4\x90\x80\x80" "b",         "ab" },
        { "lead without its bytes",  "a\xE2\x82" "b",                 "ab" },
        { "cut at the end",          "ab\xF0\x9F\x8E",                "ab" },
        { "a zero byte ends it",     std::string ("ab\0cd", 5),       "ab" },
        { "nothing",                 "",                              "" },
    };
    for (const auto& c : cases)
    {
        // Each failure is tagged with the case label, since the loop would otherwise give the same
        // location for every case.
        SCOPED_TRACE (c.label);
        const auto text = textFromUtf8Bytes (c.bytes.data(), c.bytes.size());
        // The expected bytes are always valid UTF-8, so juce::String::fromUTF8 builds the
        // reference text from them directly.
        EXPECT_EQ (text, juce::String::fromUTF8 (c.text));
        // Besides matching, the result's own UTF-8 encoding must pass validation over its whole
        // strlen length.
        const char* raw = text.toRawUTF8();
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (raw, (int) std::strlen (raw)));
    }
}
