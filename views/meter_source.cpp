/*
 * Chooses the trace block, analyser and colour that both meters read for the current view. The
 * view position and group are clamped first, so every index into the store stays in range. The
 * sweep becomes the read length through traceReadLength.
 */
#include "views/meter_source.h"

#include "engine/setting_ranges.h"
#include "engine/sound_store.h"

TMETER_SOURCE meterSource (const TSOUND_STORE& store)
{
    TMETER_SOURCE source;
    // The same sweep length serves every channel, so sample() wraps all four channels at one
    // period.
    source.length = traceReadLength (relaxedLoad (store.dur.sweep_samples));

    int block = 0;
    const TSpectrum* analyser = &store.fft.sum_analyser;
    if (store.view.is_sound)
    {
        const int p = clampToRange (store.view.selected_position, RANGE_VIEW_POSITION);
        const int group = clampToRange (store.groups.current_group, RANGE_GROUP);
        block = 1 + p;
        analyser = &store.fft.analysers[p];
        source.colour = juce::Colour (store.skin_main.stroke[GROUP_SIZE * group + p]);
    }
    else
    {
        source.colour = store.skin_main.getColour (COLOUR_SUM_STROKE);
    }

    for (int c = 0; c < TRACE_CHANNELS; ++c)
        source.channels[c] = store.traces[block][c];
    // The newest index comes from the analyser of the same source, so it matches the block chosen
    // above.
    source.newest = relaxedLoad (analyser->trace_index);
    return source;
}
