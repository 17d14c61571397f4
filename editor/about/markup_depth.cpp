// The nesting scan (see markup_depth.h). It accepts only markup it reads exactly as the
// framework's parser does: well-formed tags, quoted attribute values, the five named
// entities and numeric ones. Where the parser would be lenient (an unquoted value, a stray
// quote, an unknown entity) it skips text in ways the scan cannot follow, so such text is
// refused rather than guessed at.
#include "editor/about/markup_depth.h"

#include <cstdint>
#include <cstring>

namespace
{
// A cursor over the text up to its first zero, where the parser stops too.
struct TMARKUP_CURSOR
{
    juce::CharPointer_UTF32 text;
    int size = 0;
    int at = 0;

    juce::juce_wchar peek (int ahead = 0) const { return at + ahead < size ? text[at + ahead] : 0; }

    bool startsWith (const char* ascii) const
    {
        for (int k = 0; ascii[k] != 0; ++k)
            if (peek (k) != (juce::juce_wchar) (unsigned char) ascii[k])
                return false;
        return true;
    }

    // Moves `from` characters on, then past the next `ascii`; false when it never comes.
    bool skipPast (int from, const char* ascii)
    {
        for (at += from; at < size; ++at)
            if (startsWith (ascii))
            {
                at += (int) std::strlen (ascii);
                return true;
            }
        return false;
    }

    // Skips characters while `accept` holds; returns how many.
    template <typename ACCEPT>
    int skipWhile (ACCEPT accept)
    {
        const int start = at;
        while (at < size && accept (text[at]))
            ++at;
        return at - start;
    }
};

bool isSpace (juce::juce_wchar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The ASCII part of the parser's name characters.
bool isNameChar (juce::juce_wchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || c == '_' || c == '-' || c == ':' || c == '.';
}

bool isDecimal (juce::juce_wchar c) { return c >= '0' && c <= '9'; }
bool isHex (juce::juce_wchar c) { return isDecimal (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The characters a document may hold. The parser turns a numeric reference into whatever
// code it names, and a code that is no character (a surrogate, zero, past U+10FFFF) makes a
// string that is not UTF-8, which the framework's string functions read past its end.
bool isDocumentCharacter (uint32_t code)
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF)
           || (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// Past an entity at the cursor ('&'); false for one the parser would resolve by searching
// further on (an unknown name) or read a different length of, and for a reference to no
// character.
bool skipEntity (TMARKUP_CURSOR& cursor)
{
    for (auto* named : { "&amp;", "&quot;", "&apos;", "&lt;", "&gt;" })
        if (cursor.startsWith (named))
        {
            cursor.at += (int) std::strlen (named);
            return true;
        }

    const bool hex = cursor.startsWith ("&#x") || cursor.startsWith ("&#X");
    if (! hex && ! cursor.startsWith ("&#"))
        return false;
    cursor.at += hex ? 3 : 2;
    const int first = cursor.at;
    const int digits = hex ? cursor.skipWhile (isHex) : cursor.skipWhile (isDecimal);
    if (digits < 1 || digits > 8 || cursor.peek() != ';')
        return false;

    uint32_t code = 0;   // eight digits fit: at most 0xFFFFFFFF or 99999999
    for (int k = first; k < cursor.at; ++k)
        code = hex ? (code << 4) | (uint32_t) juce::CharacterFunctions::getHexDigitValue (cursor.text[k])
                   : code * 10 + (uint32_t) (cursor.text[k] - '0');
    ++cursor.at;
    return isDocumentCharacter (code);
}

// Past a quoted attribute value at the cursor (on its quote).
bool skipQuoted (TMARKUP_CURSOR& cursor)
{
    const auto quote = cursor.peek();
    if (quote != '"' && quote != '\'')
        return false;
    ++cursor.at;
    for (;;)
    {
        const auto c = cursor.peek();
        if (c == 0)
            return false;
        if (c == quote)
        {
            ++cursor.at;
            return true;
        }
        if (c == '&')
        {
            if (! skipEntity (cursor))
                return false;
        }
        else
        {
            ++cursor.at;
        }
    }
}

enum class TTAG { open, self_closing, unreadable };

// Past a start tag at the cursor (on its name, after '<'): its name, its attributes, and
// '>' or "/>".
TTAG skipStartTag (TMARKUP_CURSOR& cursor)
{
    if (cursor.skipWhile (isNameChar) == 0)
        return TTAG::unreadable;
    for (;;)
    {
        cursor.skipWhile (isSpace);
        if (cursor.startsWith ("/>"))
        {
            cursor.at += 2;
            return TTAG::self_closing;
        }
        if (cursor.peek() == '>')
        {
            ++cursor.at;
            return TTAG::open;
        }
        // An attribute: name = "value".
        if (cursor.skipWhile (isNameChar) == 0)
            return TTAG::unreadable;
        cursor.skipWhile (isSpace);
        if (cursor.peek() != '=')
            return TTAG::unreadable;
        ++cursor.at;
        cursor.skipWhile (isSpace);
        if (! skipQuoted (cursor))
            return TTAG::unreadable;
    }
}
}

int elementNesting (const juce::String& text)
{
    TMARKUP_CURSOR cursor { text.toUTF32(), 0, 0 };
    cursor.size = (int) cursor.text.length();

    int depth = 0;
    int deepest = 0;
    while (cursor.at < cursor.size)
    {
        const auto c = cursor.peek();
        if (c == '&')
        {
            if (! skipEntity (cursor))
                return -1;
            continue;
        }
        if (c != '<')
        {
            ++cursor.at;
            continue;
        }

        bool skipped = true;
        if (cursor.startsWith ("<!--"))
            skipped = cursor.skipPast (4, "-->");
        else if (cursor.startsWith ("<![CDATA["))
            skipped = cursor.skipPast (9, "]]>");
        else if (cursor.startsWith ("<?"))
            skipped = cursor.skipPast (2, "?>");
        else if (cursor.startsWith ("<!"))
            return -1;   // a declaration: nothing a reply needs
        else if (cursor.startsWith ("</"))
        {
            if (depth == 0)
                return -1;
            --depth;
            skipped = cursor.skipPast (2, ">");   // the parser, too, closes at the first '>'
        }
        else
        {
            ++cursor.at;
            const auto tag = skipStartTag (cursor);
            if (tag == TTAG::unreadable)
                return -1;
            deepest = juce::jmax (deepest, depth + 1);
            if (tag == TTAG::open)
                ++depth;
        }
        if (! skipped)
            return -1;
    }
    return deepest;
}
