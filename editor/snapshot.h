// Saving the editor's captured picture (TSNAPSHOT, in the store): the file name, the
// encoding by extension and the write that never loses an existing file. The chooser and
// the message box are TSNAPSHOT::save; these functions are what it does with the answer.
// Message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct TSAVE_RESULT;

// "Trelvik " + the local time as "%y-%m-%d %Hh %Mm %Ss" + ".png".
juce::String snapshotFileName (juce::Time now);

// The picture encoded in the format the file's extension names (PNG or JPEG); empty for an
// unknown extension, a format that cannot write (GIF) or no picture.
juce::MemoryBlock encodeSnapshot (const juce::Image& image, const juce::File& file);

// Encodes first, then writes the picture whole or not at all (writeWholeFile): any failure,
// a full disk included, leaves the old file as it was and comes back as a failure.
TSAVE_RESULT writeSnapshot (const juce::Image& image, const juce::File& file);
