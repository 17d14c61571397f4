// The overlay's per-frame step: where the write head of this instance stands in the sweep
// and in the view, the strip of the waveform it crossed since the last frame (the repaint
// region), and the peak holds restarted at each new sweep.
#include "views/layer_overlay.h"
#include "engine/data_manager.h"
#include "engine/relaxed.h"
#include "engine/sound_store.h"
#include "views/zoom_horizontal.h"

#include <cmath>
#include <optional>

std::optional<double> LAYER_OVERLAY::followSweep()
{
    if (store == nullptr || record == nullptr)
        return std::nullopt;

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
    if (! (beats > 0.0 && samplesPerBeat > 0.0 && std::isfinite (beats) && std::isfinite (samplesPerBeat)))
        return std::nullopt;

    const double q = (relaxedLoad (record->beat_position) - latency / samplesPerBeat + beats) / beats;
    if (! std::isfinite (q))
        return std::nullopt;

    // A new sweep: the expired peak holds of the sum and the shown position start decaying.
    // Counted in sweeps, not pixels, so fast sweeps that wrap several times a frame, the
    // modes that repaint the whole view and the spectrum shown alone restart them alike.
    const double sweep = std::floor (q);
    if (std::isfinite (last_sweep) && sweep != last_sweep)
    {
        const int shown = juce::jlimit (0, 15, (int) view.selected_position);
        for (TPEAK* peak : { (TPEAK*) &store->dsp.peak_sum, (TPEAK*) &store->dsp.peaks[shown] })
            if (relaxedLoad (peak->hold_expired))
                relaxedStore (peak->decaying, 1);
        if (store->show_true_peaks)
            for (TPEAK* peak : { (TPEAK*) &store->dsp.true_peak_sum, (TPEAK*) &store->dsp.true_peaks[shown] })
                if (relaxedLoad (peak->hold_expired))
                    relaxedStore (peak->decaying, 1);
    }
    last_sweep = sweep;
    return q - sweep;
}

void LAYER_OVERLAY::updatePlayPosition()
{
    if (store == nullptr || record == nullptr)
        return;

    auto& region = record->dirty_region;
    const int width = getWidth();
    float x = 0.0f;
    if (const auto fraction = followSweep())
    {
        if (store->scroll)
        {
            x = (float) (*fraction * width);
        }
        else
        {
            const double start = zoom != nullptr ? zoom->start : 0.0;
            const double end = zoom != nullptr ? zoom->end : 1.0;
            x = end > start ? (float) ((*fraction - start) / (end - start) * width) : 0.0f;
        }
    }
    region.play_x = std::isfinite (x) ? x : 0.0f;

    // Fast sweeps and free-Hz mode above 10 Hz move too far per frame for a band.
    const bool wholeArea = (relaxedLoad (store->free_hz_mode) && relaxedLoad (store->free_hz) > 10.0f)
                           || (store->sync.index <= 1 && ! store->optimize_fast_syncs);
    region.moveHead (width, wave_area, wholeArea);
}
