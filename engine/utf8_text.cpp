/*
 * Keeps only complete, valid UTF-8 from outside bytes: one sequence is judged at a time, invalid
 * bytes are skipped one by one, and a string is checked by filtering its own bytes again.
 */
#include "engine/utf8_text.h"

#include <cstring>
#include <string>

int utf8SequenceLength (const uint8_t* text, int n) noexcept
{
    const uint8_t lead = text[0];
    if (lead < 0x80)
        return 1;

    int length = 0;
    uint32_t code = 0, lowest = 0;
    if ((lead & 0xE0) == 0xC0)      { length = 2; code = lead & 0x1Fu; lowest = 0x80; }
    else if ((lead & 0xF0) == 0xE0) { length = 3; code = lead & 0x0Fu; lowest = 0x800; }
    else if ((lead & 0xF8) == 0xF0) { length = 4; code = lead & 0x07u; lowest = 0x10000; }
    else
        return 0;

    if (length > n)
        return 0;
    for (int i = 1; i < length; ++i)
    {
        if ((text[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (text[i] & 0x3Fu);
    }
    // Overlong forms fail the lowest bound: C0 80 decodes to 0, which is below 0x80, so it is
    // rejected.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

juce::String textFromUtf8Bytes (const void* bytes, size_t size)
{
    const auto* in = static_cast<const uint8_t*> (bytes);
    std::string clean;
    clean.reserve (size);
    for (size_t i = 0; i < size && in[i] != 0;)
    {
        const size_t left = size - i;
        // Four bytes cover the longest sequence, and fewer are passed near the end, so a cut
        // sequence is rejected rather than read past the buffer.
        const int length = utf8SequenceLength (in + i, left > 4 ? 4 : (int) left);
        if (length == 0)
        {
            // Skipping one byte resumes the walk at the next possible lead byte.
            ++i;
            continue;
        }
        clean.append (reinterpret_cast<const char*> (in + i), (size_t) length);
        i += (size_t) length;
    }
    return juce::String::fromUTF8 (clean.data(), (int) clean.size());
}

bool holdsOnlyUtf8Characters (const juce::String& text)
{
    // Its bytes up to the terminating zero, never decoded (a string that is not UTF-8 cannot
    // be walked by character): valid when the filter keeps every one of them.
    const char* bytes = text.toRawUTF8();
    const size_t size = std::strlen (bytes);
    // The filter only ever drops bytes, so an equal length means every byte was kept.
    return std::strlen (textFromUtf8Bytes (bytes, size).toRawUTF8()) == size;
}
