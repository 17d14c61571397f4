// The demo scenes that build the plug-in's editor in this process: the editor of a
// processor at a given size (it takes the size from its state block on its first frame),
// shown in the test host's window at a fixed place on the screen. Message thread.
#pragma once

#include "editor/plugin_editor.h"
#include "engine/processor.h"
#include "tools/host_editor_window.h"

#include <memory>

// The window holding the editor, or null (with the reason in `error`); `editor` is the
// editor inside it.
inline std::unique_ptr<HOST_EDITOR_WINDOW> openDemoEditor (TrelvikAudioProcessor& processor, int width, int height,
                                                           TrelvikAudioProcessorEditor*& editor, juce::String& error)
{
    processor.record.preset.editor_width = processor.record.editor_width = width;
    processor.record.preset.editor_height = processor.record.editor_height = height;
    editor = dynamic_cast<TrelvikAudioProcessorEditor*> (processor.createEditor());
    if (editor == nullptr)
    {
        error = "the processor made no editor";
        return nullptr;
    }
    auto window = std::make_unique<HOST_EDITOR_WINDOW> ("Trelvik_Pro", editor);
    window->setTopLeftPosition (360, 200);
    return window;
}
