// The apply helpers the cells and the settings pages share, the clears of the "clear" cell
// and the sweep restarts. Sweep restarts reach each instance as a request its own audio
// thread takes; analyser and image clears and the spectrogram resize take fft_handover.
#include "editor/toolbar/toolbar.h"
#include "engine/data_manager.h"
#include "engine/numeric_helpers.h"
#include "engine/setting_ranges.h"
#include "engine/relaxed.h"
#include "engine/sound_store.h"

#include <cmath>

void TOOLBAR::applyLatency()
{
    relaxedStore (store->redraw_waves, 1);
    fireInvalidate();
    repaint (cells[CELL_LAT].bounds);
}

void TOOLBAR::applySyncLength()
{
    auto& s = *store;
    relaxedStore (s.dur.sweep_samples, relaxedLoad (s.sync.beats) * relaxedLoad (s.dur.samples_per_beat));
    s.resizeSpectrograms (-1);
    relaxedStore (s.redraw_waves, 1);
    fireInvalidate();
    repaint (cells[CELL_BEAT].bounds);
}

void TOOLBAR::applyChannelMode()
{
    relaxedStore (store->redraw_waves, 1);
    store->fft.redraw = 1;
    fireInvalidate();
    refreshCell (CELL_LR);
}

void TOOLBAR::applyViewMode()
{
    applyGroupChange();
    store->vu_redraw = 1;
}

void TOOLBAR::applyGroupChange()
{
    if (relaxedLoad (store->view.layout_changed))
        relaxedStore (store->redraw_waves, 1);
    store->fft.redraw = 1;
    fireRepaint();
}

void TOOLBAR::applyNoteHz()
{
    auto& s = *store;
    const double hz = 440.0 * std::pow (2.0, (s.note + 12.0 * (s.octave - 3.0)) / 12.0);
    relaxedStore (s.free_hz, clampToRange ((float) hz, RANGE_FREE_HZ));   // a MIDI note on an audio thread sets it too
    s.setTempo (relaxedLoad (s.free_hz) * 60.0, true, false);
}

void TOOLBAR::restartSweeps()
{
    auto& s = *store;
    if (s.free_hz_mode)
        s.setTempo (relaxedLoad (s.free_hz) * 60.0, false, true);
    requestSweepRestart (s, 0, POSITION_COUNT);
}

void TOOLBAR::clearAll()
{
    auto& s = *store;
    s.trace_access.clearSum();
    s.trace_access.clearPositions();
    s.fft.clearAll();
    s.fft.clearSlotImages();
    s.fft.sum_analyser.clearImage();
    fireInvalidate();
}

void TOOLBAR::clearView()
{
    auto& s = *store;
    const auto& view = s.view;
    if (view.is_sum)
    {
        s.trace_access.clearSum();
        s.fft.sum_analyser.clear();
        s.fft.sum_analyser.clearImage();
    }
    else if (view.is_layers || view.is_stack)
    {
        s.trace_access.clearPositions();
        s.fft.clearSlots();
        s.fft.clearSlotImages();
        s.fft.spectro.clearImage();
        if (s.fft.show_fft && s.layers_as_sum)
            s.trace_access.clearSum();
    }
    else if (view.is_sound)
    {
        const int p = positiveModulo (view.selected_position, GROUP_SIZE);
        s.trace_access.clearPosition (p);
        s.fft.analysers[p].clear();
        s.fft.analysers[p].clearImage();
    }

    if (view.is_sum || view.is_layers || view.is_stack || view.is_sound)
        fireInvalidate();

    // The sweeps of the group start again from their beginning.
    requestSweepRestart (s, s.currentGroup() * GROUP_SIZE, GROUP_SIZE);
}
