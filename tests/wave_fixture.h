// The waveform layer on its own, fed the way the plug-in feeds it: processors driven with
// a fake play head record sines into the store, the layer renders headless into an image.
// Shared by the waveform, cache and scope tests. Each test starts with a fresh store's
// traces and settings (tests/store_guard.h).
#pragma once

#include "engine/processor.h"
#include "tests/fixture.h"
#include "views/kiv_kh.h"
#include "views/layer_waves.h"
#include "views/zoom_horizontal.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

struct TWAVE_RIG
{
    static constexpr double RATE = 44100.0;
    static constexpr int BLOCK = 512;

    TTEST_HOME home = redirectHome (false, false);
    TSOUND_STORE& s = *getSoundStore();
    TFAKE_PLAY_HEAD head;
    std::vector<std::unique_ptr<TrelvikAudioProcessor>> processors;
    DATA_MANAGER* record = nullptr;
    ZOOM_HORIZONTAL zoom;
    LAYER_WAVES layer;

    // `positions` processors (positions 0.. of group A), prepared, playing at 120 bpm,
    // an editor open so the capture records.
    explicit TWAVE_RIG (int positions = 2)
    {
        head.time_in_samples = 0;
        head.ppq = 0.0;
        for (int i = 0; i < positions; ++i)
        {
            processors.push_back (std::make_unique<TrelvikAudioProcessor>());
            processors.back()->setPlayHead (&head);
            processors.back()->prepareToPlay (RATE, BLOCK);
        }
        s.slots[0].editor_shown = 1;
        s.editor_tracker.countOpen();
        s.editor_tracker.any_editor_open = 1;
        record = positions > 0 ? &processors[0]->record : nullptr;
        layer.record = record;
        layer.zoom = &zoom;
    }

    // Sines of the given amplitudes (one per processor), `period` samples long, recorded
    // through processBlock for at least `samples` samples.
    void capture (const std::vector<float>& amplitudes, int period, int samples)
    {
        juce::MidiBuffer midi;
        int64_t n = 0;
        while (n < samples)
        {
            for (size_t p = 0; p < processors.size(); ++p)
            {
                juce::AudioBuffer<float> buffer (2, BLOCK);
                for (int i = 0; i < BLOCK; ++i)
                {
                    const float v = amplitudes[p] * (float) std::sin (2.0 * juce::MathConstants<double>::pi * (double) (n + i) / period);
                    buffer.setSample (0, i, v);
                    buffer.setSample (1, i, v);
                }
                processors[p]->processBlock (buffer, midi);
            }
            head.advance (BLOCK, RATE);
            n += BLOCK;
        }
    }

    // One channel of a trace block written directly: value (sample index).
    void write (int block, int channel, int count, const std::function<float (int)>& value)
    {
        for (int i = 0; i < count; ++i)
            s.traces[block][channel][i] = value (i);
    }

    // The layer's size, and the view geometry the overlay would store for it.
    void place (int width, int height, double sweep = -1.0)
    {
        layer.setBounds (0, 0, width, height);
        if (record != nullptr)
        {
            record->dirty_region.sweep_samples = sweep > 0.0 ? sweep : s.sync.beats * s.dur.samples_per_beat;
            record->dirty_region.bounds = layer.getLocalBounds();
        }
    }

    // A headless paint of the layer, over an image filled with `under`. full: as after a
    // redraw request; otherwise the record's dirty list decides.
    juce::Image render (bool full = true, juce::Colour under = juce::Colours::transparentBlack)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, layer.getWidth()), juce::jmax (1, layer.getHeight()), true);
        image.clear (image.getBounds(), under);
        juce::Graphics g (image);
        s.redraw_waves = full ? 1 : 0;
        layer.paint (g);
        return image;
    }
};

// Pixels of an image that satisfy a test, inside an area.
inline int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& test)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += test (image.getPixelAt (x, y)) ? 1 : 0;
    return count;
}

inline bool sameColour (juce::Colour a, juce::Colour b, int tolerance = 0)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
        && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
        && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance
        && std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance;
}
