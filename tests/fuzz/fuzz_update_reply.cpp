// libFuzzer target: arbitrary bytes as the update service's version reply, the one text from
// outside that the plug-in parses as markup. Read as the transport reads a reply (its valid
// UTF-8 characters), then through the reply parser and the message the about panel shows.
// A reply the nesting scan refuses never reaches the framework's parser. What the parser made
// of one it reaches holds valid UTF-8 only, checked on the document before anything is
// filtered: a reference the parser decodes into no character makes text the framework's
// strings read past their end, which crashes only sometimes, so the text itself is checked.
// What is shown of the build stays one short line of valid UTF-8: that is the build text
// filter's work, checked on its output.
#include "editor/about/markup_depth.h"
#include "editor/about/update_check.h"
#include "engine/utf8_text.h"
#include "tests/fuzz/reply_document.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    THTTP_REPLY reply;
    reply.ok = true;
    reply.body = textFromUtf8Bytes (data, size);

    if (const auto document = parseReplyDocument (reply); document != nullptr && ! documentHoldsOnlyUtf8 (*document))
        std::abort();

    const auto parsed = parseVersionReply (reply);
    const int depth = elementNesting (reply.body);
    if (parsed.parsed && (depth < 1 || depth > UPDATE_REPLY_DEPTH))
        std::abort();
    if (! holdsOnlyUtf8Characters (parsed.online_text))
        std::abort();
    if (parsed.online_text.length() > 32 || parsed.online_text.containsAnyOf ("\r\n"))
        std::abort();

    const auto result = composeUpdateMessage (parsed);
    if (result.newer && (! parsed.parsed || isZeroBuild (parsed.online_text)))
        std::abort();
    return 0;
}
