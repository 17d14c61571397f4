// A spectrum layer on the store of its test process, with its record and zoom bars, painted
// headless into an image. Every test leaves the store and the process-wide FFT configuration
// as it found them (tests/store_guard.h), so each starts at their defaults (order 12,
// 44.1 kHz, lowest bin 2).
#pragma once

#include "engine/data_manager.h"
#include "engine/sound_store.h"
#include "engine/spectrum_settings.h"
#include "tests/wave_fixture.h"
#include "views/layer_fft.h"
#include "views/zoom_horizontal.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

struct TFFT_RIG
{
    TSOUND_STORE& s = *getSoundStore();
    std::unique_ptr<DATA_MANAGER> record = std::make_unique<DATA_MANAGER>();
    ZOOM_HORIZONTAL zoom;
    ZOOM_HORIZONTAL zoom_vertical;
    LAYER_FFT layer;

    // A layer of this size showing the spectrum of the given view mode, grid off, plain
    // colours: black background, white sum stroke, no fill.
    explicit TFFT_RIG (int viewMode = 0, int width = 800, int height = 400)
    {
        s.fft.show_fft = 1;
        s.fft.grid = 0;
        s.fft.fill = 0;
        s.fft.stroke = 1;
        s.fft.show_values = 0;
        s.view.setMode (viewMode);
        auto& skin = s.skin_main;
        skin.colours[COLOUR_BACKGROUND] = 0xFF000000;
        skin.colours[COLOUR_SUM_STROKE] = 0xFFFFFFFF;
        skin.colours[COLOUR_SUM_FILL] = 0xFF00FF00;
        skin.colours[COLOUR_GRID] = 0xFF4080FF;
        skin.stroke_width = 2.0f;
        record->ui_scale = 1.0f;
        layer.store = &s;
        layer.record = record.get();
        layer.zoom = &zoom;
        layer.zoom_vertical = &zoom_vertical;
        layer.setBounds (0, 0, width, height);
    }

    // Every entry of the analyser's channel at level v.
    static void fillLevels (TSpectrum& a, float v, int channel = 0)
    {
        for (int j = 0; j < FFT_LEVEL_ENTRIES_MAX; ++j)
        {
            a.average[channel][j] = v;
            a.peaks[channel][j] = v;
        }
    }

    void enable (int position)
    {
        s.slots[position].in_use = 1;
        s.slots[position].enabled = 1;
    }

    // One frame: the paths (updateDirtyRegion), then a paint.
    juce::Image render()
    {
        layer.updateDirtyRegion();
        return paintOnly();
    }

    juce::Image paintOnly()
    {
        juce::Image image (juce::Image::ARGB, layer.getWidth(), layer.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        layer.paint (g);
        return image;
    }

    // The mouse over the layer at (x, y).
    void mouseAt (int x, int y)
    {
        record->over_fft = 1;
        record->mouse_fft = { x, y };
    }

    // The spectrogram images of an analyser at frames x rows, usable.
    void sizeSpectrogram (TSpectrum& a, int frames, int rows)
    {
        THANDOVER_REBUILD rebuild (fft_handover);
        a.resizeImages (frames, rows);
        a.active = 1;
    }

    // The sum's spectrogram alone, opaque, frames x 512: column x of the image gets colour (x).
    TSPECTRO_SETTINGS& spectrogramAlone (int frames, const std::function<juce::Colour (int x, int y)>& colour)
    {
        auto& sum = s.fft.sum_analyser;
        sizeSpectrogram (sum, frames, 512);
        {
            juce::Image::BitmapData data (sum.images[1], juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < 512; ++y)
                for (int x = 0; x < frames; ++x)
                    data.setPixelColour (x, y, colour (x, y));
        }
        auto& spectro = s.fft.spectro;
        spectro.show = 1;
        spectro.only = 1;
        spectro.alpha = 1.0f;
        return spectro;
    }
};

inline bool isBright (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200; }
