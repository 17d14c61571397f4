// The live editor's part of the automatic frequency follower: the gate, the highlight of a
// retriggered note and the readout. The follow itself is engine/auto_hz.cpp.
#include "editor/plugin_editor.h"
#include "engine/sound_store.h"

void TrelvikAudioProcessorEditor::followAutoHz (juce::Graphics& g)
{
    if (! active || ! store->free_hz_mode || store->auto_hz.mode <= 0 || record == nullptr)
        return;

    const auto step = followAutoHzStep (*store, *record, auto_hz_follower);
    if (step.flash)
        store->flash.add (0.4f, { 0.4f * (float) content_width, 3.0f, 8.0f, 8.0f }, this);

    g.setColour (store->skin_main.getColour (4));
    g.setFont (store->fonts.font_12_bold);
    g.drawText (store->auto_hz.readout, content_area, juce::Justification::centredTop, true);
}
