// default.preset and default.skin in Documents/"Trelvik": what every new instance starts
// with. The loaders (DATA_MANAGER::loadDefaultPreset / loadDefaultSkin) run on the host
// thread that constructs the processor; the savers on the message thread. The savers'
// results are plain records so the text of the message box can be checked without a window.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct DATA_MANAGER;

// Documents/Trelvik/default.preset and .../default.skin; an empty File when the Documents
// folder is unknown (there is then nothing to read and nothing can be written).
juce::File getDefaultPresetFile();
juce::File getDefaultSkinFile();

// What a saver reports: "Success" or "error" and the box's message.
struct TSAVE_RESULT
{
    bool ok = false;
    juce::String title;
    juce::String text;
};

// Writes the whole file or nothing: the bytes go to a temporary file beside the target, and
// only when all of them arrived does it replace the target, so a failed or short write
// leaves the previous file as it was. False for an empty File, no data or a folder in the
// file's place. Message thread (it may wait a few hundred ms for a busy target).
bool writeWholeFile (const juce::File& file, const void* data, size_t size);

// writeWholeFile for a default file, creating its folder first, with the box's texts.
// successLead is the first line of the success text ("Default skin file saved to: ").
TSAVE_RESULT writeDefaultFile (const juce::File& file, const void* data, size_t size,
                               const juce::String& successLead);

// The work of the two savers without the message box. Message thread.
TSAVE_RESULT storeDefaultSkin (DATA_MANAGER& record);
TSAVE_RESULT storeDefaultPreset (DATA_MANAGER& record);

