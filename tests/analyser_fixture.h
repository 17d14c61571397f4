// A lone analyser with its settings, fed the way the block capture feeds it, for the
// analyser and spectrogram tests. Every test leaves the process-wide FFT configuration as
// it found it (tests/store_guard.h), so each starts at its defaults.
#pragma once

#include "engine/spectrum_analyser.h"

#include <cmath>
#include <functional>
#include <memory>

struct TANALYSER_RIG
{
    int32_t rate_index = 2;
    int32_t frame_length = 512;
    TSPECTRO_SETTINGS settings;
    std::unique_ptr<TSpectrum> analyser = std::make_unique<TSpectrum> (&rate_index, &frame_length, &settings);

    TSpectrum& operator*() { return *analyser; }
    TSpectrum* operator->() { return analyser.get(); }

    // Writes `count` samples of f (sample index) into channel 0 and, when given, channel 1.
    void feed (int count, const std::function<float (int)>& left, const std::function<float (int)>& right = {})
    {
        for (int i = 0; i < count; ++i)
        {
            analyser->input_ring[0][analyser->ring_write] = left (i);
            if (right)
                analyser->input_ring[1][analyser->ring_write] = right (i);
            analyser->ring_write = (analyser->ring_write + 1) % fft_size;
        }
    }

    void feedSine (double hz, double amplitude = 1.0, int count = -1)
    {
        const double rate = fft_sample_rate;
        feed (count < 0 ? fft_size : count,
              [=] (int i) { return (float) (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate)); });
    }

    void feedSilence (int count = -1)
    {
        feed (count < 0 ? fft_size : count, [] (int) { return 0.0f; });
    }

    // A frame as the block capture runs it: curves and spectrogram column wanted.
    void frame (bool stereo = false, bool autoHz = false, float tintHue = -1.0f)
    {
        analyser->draw_flags[0] = 1;
        analyser->draw_flags[1] = 1;
        analyser->runFrame (stereo, autoHz, tintHue);
    }

    // The level of entry j as dB relative to full scale, from the 0..1 value.
    static double levelDb (float value) { return value * (fft_max_db - fft_min_db) + fft_min_db; }
};

// Frequency of the centre of bin k at the current order and rate.
inline double binHz (double k) { return k * fft_sample_rate / fft_size; }
