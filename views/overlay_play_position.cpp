// The overlay's per-frame step: where the write head of this instance stands in the view,
// and the strip of the waveform it crossed since the last frame (the repaint region).
#include "views/layer_overlay.h"
#include "engine/data_manager.h"
#include "engine/relaxed.h"
#include "engine/sound_store.h"
#include "views/zoom_horizontal.h"

#include <cmath>

void LAYER_OVERLAY::updatePlayPosition()
{
    if (store == nullptr || record == nullptr)
        return;

    auto& region = record->dirty_region;
    const double beats = relaxedLoad (store->sync.beats);
    const double samplesPerBeat = relaxedLoad (store->dur.samples_per_beat);
    region.sweep_samples = beats * samplesPerBeat;

    // The display runs behind by the largest latency of the group; a summing FL host
    // delivers the sum one block later still.
    double latency = store->updateMaxLatency();
    const auto& view = store->view;
    const bool sumShown = view.is_sum || view.sum_with_layers || view.sum_with_stack
                          || (store->layers_as_sum && store->fft.show_fft);
    if (relaxedLoad (store->host_is_fruity_loops) && store->secure_summing && sumShown)
        latency += relaxedLoad (store->host_block_size);

    const int width = getWidth();
    float x = 0.0f;
    if (beats > 0.0 && samplesPerBeat > 0.0 && std::isfinite (beats) && std::isfinite (samplesPerBeat))
    {
        const double q = (relaxedLoad (record->beat_position) - latency / samplesPerBeat + beats) / beats;
        const double fraction = q - std::floor (q);
        if (store->scroll)
        {
            x = (float) (fraction * width);
        }
        else
        {
            const double start = zoom != nullptr ? zoom->start : 0.0;
            const double end = zoom != nullptr ? zoom->end : 1.0;
            x = end > start ? (float) ((fraction - start) / (end - start) * width) : 0.0f;
        }
    }
    region.play_x = std::isfinite (x) ? x : 0.0f;

    // Fast sweeps and free-Hz mode above 10 Hz move too far per frame for a band.
    const bool wholeArea = (relaxedLoad (store->free_hz_mode) && relaxedLoad (store->free_hz) > 10.0f)
                           || (store->sync.index <= 1 && ! store->optimize_fast_syncs);
    if (region.moveHead (width, wave_area, wholeArea))
    {
        // A new sweep: the expired peak holds of the sum and the shown position start decaying.
        const int shown = juce::jlimit (0, 15, (int) view.selected_position);
        for (TPEAK* peak : { (TPEAK*) &store->dsp.peak_sum, (TPEAK*) &store->dsp.peaks[shown] })
            if (relaxedLoad (peak->hold_expired))
                relaxedStore (peak->decaying, 1);
        if (store->show_true_peaks)
            for (TPEAK* peak : { (TPEAK*) &store->dsp.true_peak_sum, (TPEAK*) &store->dsp.true_peaks[shown] })
                if (relaxedLoad (peak->hold_expired))
                    relaxedStore (peak->decaying, 1);
    }
}
