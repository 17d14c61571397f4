// How deep the elements of a markup text nest, found without building anything: the
// update check asks it before a reply reaches the framework's XML parser, which recurses
// once per level of nesting and so could run out of stack on a hostile reply.
// Any thread; a plain function of its text.
#pragma once

#include <juce_core/juce_core.h>

// The deepest element of text: 1 for a root alone, 2 for its children, and so on; 0 when
// there is no element. Comments, CDATA sections, processing instructions and quoted
// attribute values are skipped whole; a self-closing element counts as a level but holds
// nothing. -1 for text the scan cannot read plainly (an unterminated part, a stray '<',
// '&' or quote, a declaration, a close without an open): the parser could read such text
// otherwise than the scan did, so the caller refuses it too. -1 as well for a numeric
// character reference to no character (zero, a control code, a surrogate, U+FFFE, U+FFFF,
// past U+10FFFF), which the parser would turn into text that is not UTF-8. Iterative: any depth of text
// costs the same stack.
int elementNesting (const juce::String& text);
