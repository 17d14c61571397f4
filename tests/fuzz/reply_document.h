// What the framework's parser made of an update reply, checked before anything of it is read
// or filtered: every tag name, attribute name and value and every text of the document holds
// valid UTF-8 only. A numeric reference to no character shows here, as the bytes the parser
// wrote for it. Shared by the reply fuzz target and the reply tests. Any thread.
#pragma once

#include "engine/utf8_text.h"

#include <juce_core/juce_core.h>

// Recursive: a document reaches the parser only when it nests no deeper than a version reply.
inline bool documentHoldsOnlyUtf8 (const juce::XmlElement& element)
{
    // A text element is an attribute of an element without a tag: the attributes cover it.
    if (! holdsOnlyUtf8Characters (element.getTagName()))
        return false;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (! holdsOnlyUtf8Characters (element.getAttributeName (i))
            || ! holdsOnlyUtf8Characters (element.getAttributeValue (i)))
            return false;
    for (auto* child : element.getChildIterator())
        if (! documentHoldsOnlyUtf8 (*child))
            return false;
    return true;
}
