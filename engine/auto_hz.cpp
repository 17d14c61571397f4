#include "engine/auto_hz.h"
#include "engine/relaxed.h"
#include "engine/data_manager.h"
#include "engine/numeric_helpers.h"
#include "engine/setting_ranges.h"
#include "engine/sound_store.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

int32_t auto_hz_last_crossing = 0;

int autoHzNote (double hz, int octave)
{
    int note = (int) (std::round (frequencyToNoteNumber (hz)) + 12.0);
    const int o = clampToRange (octave, RANGE_AUTO_HZ_OCTAVE);
    if (o > 1)
        note += 12 - 12 * o;
    return note;
}

float autoHzNoteFrequency (int note)
{
    const auto hz = (float) (std::pow (2.0, (double) (note - 69) / 12.0) * 440.0);
    return clampToRange (hz, RANGE_FREE_HZ);
}

juce::String autoHzNoteName (int note)
{
    return juce::MidiMessage::getMidiNoteName (note, true, true, 4);
}

int firstRisingCrossing (const float* source, int n)
{
    // A trace an audio thread may be writing meanwhile: sample by sample, relaxed.
    float previous = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const float value = relaxedLoad (source[i]);
        if (value > 0.0f && previous < 0.0f)
            return i;
        previous = value;
    }
    return 0;
}

void requestPhaseShift (TSOUND_STORE& store, DATA_MANAGER& own, int64_t shift)
{
    DATA_MANAGER* asked[POSITION_COUNT + 1];
    int count = 0;
    const auto ask = [&] (DATA_MANAGER* record)
    {
        for (int i = 0; i < count; ++i)
            if (asked[i] == record)
                return;
        asked[count++] = record;
        record->phase_shift_samples.store (shift);
        record->phase_shift.raise();
    };

    ask (&own);
    for (int id = 0; id < POSITION_COUNT; ++id)
        if (auto* record = store.slots[id].data.load(); record != nullptr && store.slots[id].in_use
                                                         && id != own.instance_index)
            ask (record);
}

void takePhaseShift (DATA_MANAGER& record) noexcept
{
    if (record.phase_shift.take())
        relaxedStore (record.sample_counter, relaxedLoad (record.sample_counter) + record.phase_shift_samples.load());
}

namespace
{
// "Midi in": the frequency the received notes set, named like the "FFT" mode names it.
void followMidi (TSOUND_STORE& s)
{
    const double hz = relaxedLoad (s.free_hz);   // a MIDI note on an audio thread sets it
    if (! std::isfinite (hz) || hz <= 0.0)
        return;
    const int note = (int) std::round (frequencyToNoteNumber (hz)) + 12;
    s.auto_hz.readout = "Midi " + juce::String (hz, 1) + " Hz | " + autoHzNoteName (note);
}

// Peak holds of the sum and of the shown position start again, each cleared by its writer.
void requestPeakResets (TSOUND_STORE& s)
{
    s.dsp.peak_reset_sum.raise();
    s.dsp.peak_reset[clampToRange (s.view.selected_position, RANGE_VIEW_POSITION)].raise();
}
}

TAUTO_HZ_STEP followAutoHzStep (TSOUND_STORE& s, DATA_MANAGER& own, TAUTO_HZ_FOLLOWER& f)
{
    TAUTO_HZ_STEP step;
    if (! s.free_hz_mode)
        return step;
    if (s.auto_hz.mode == 2)
    {
        followMidi (s);
        return step;
    }
    if (s.auto_hz.mode != 1)
        return step;

    // The source: the shown position in a single-position view, else the sum.
    const int position = clampToRange (s.view.selected_position, RANGE_VIEW_POSITION);
    const bool single = s.view.is_sound != 0;
    const auto& analyser = single ? s.fft.analysers[position] : s.fft.sum_analyser;
    const auto& zeroCross = single ? s.dsp.zero_cross[position] : s.dsp.zero_cross_sum;

    // 1. Below 100 Hz (0 included: no spectral estimate) the zero-crossing period, when
    //    there is one, is preferred; when neither gives a positive frequency nothing changes.
    double d = relaxedLoad (analyser.detected_hz);   // the audio thread's frames write it
    if (! std::isfinite (d))
        return step;
    const int32_t period = relaxedLoad (zeroCross.period);
    if (d < 100.0 && period > 0)
    {
        const double p = relaxedLoad (s.sample_rate) / (double) period;
        if (p > 5.0 && p < 100.0)
            d = p;
    }
    if (d <= 0.0)
        return step;

    // 2. - 4.
    const int note = autoHzNote (d, s.auto_hz.octave);
    const float freq = autoHzNoteFrequency (note);
    const int change = std::abs (note - f.auto_hz_note);
    f.auto_hz_note = note;

    // 5. A new note retunes the sweep to one period.
    if (change > 0)
    {
        f.auto_hz_counter = 0;
        relaxedStore (s.free_hz, freq);
        s.setTempo ((double) freq * 60.0, false, false);
        relaxedStore (s.dur.sweep_samples, relaxedLoad (s.sample_rate) / (double) freq);
        step.retuned = true;
        if (s.auto_hz.retrigger)
        {
            step.flash = true;
            requestPeakResets (s);
        }
    }

    // 6.
    s.auto_hz.readout = s.fft.show_fft ? "Auto " + juce::String (freq, 1) + " Hz | " + autoHzNoteName (note)
                                       : juce::String ("! FFT must be on and visible if using FFT Hz auto detect !");

    // 7. Phase lock, on every second paint while the note stays.
    if (s.auto_hz.retrigger && change == 0 && ++f.auto_hz_counter > 1)
    {
        const double written = relaxedLoad (s.dur.sweep_samples);
        const double sweep = std::isfinite (written) ? written : 0.0;
        const int n = (int) juce::jlimit (0.0, 2048.0, sweep);
        const float* source = s.traces[single ? 1 + position : 0][0];
        const int v = firstRisingCrossing (source, n);
        if (std::abs (v - auto_hz_last_crossing) > 2)
        {
            auto_hz_last_crossing = v;
            requestPhaseShift (s, own, (int64_t) (sweep - (double) v));
            step.shifted = true;
        }
        f.auto_hz_counter = 0;
    }
    return step;
}
