// Text from bytes that come from outside (a state block's names, a service's reply): only
// complete, valid UTF-8 characters are kept. The framework's strings take their bytes as
// valid UTF-8, and some of its conversions write past their buffer on anything else.
// No state; any thread.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

// Length of the valid UTF-8 sequence starting at text[0] within n bytes (n > 0), 0 when the
// bytes there are no complete, valid sequence (a stray continuation byte, an overlong form,
// a surrogate, a code point beyond U+10FFFF or a cut sequence).
int utf8SequenceLength (const uint8_t* text, int n) noexcept;

// The valid characters of the bytes in order, every byte that is not part of one dropped.
// A zero byte ends the text, as it ends any framework string.
juce::String textFromUtf8Bytes (const void* bytes, size_t size);

// Whether the string's bytes are valid UTF-8 throughout: the test for text that came through
// a parser from outside (checked on its bytes, never decoded).
bool holdsOnlyUtf8Characters (const juce::String& text);
