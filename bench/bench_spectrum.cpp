// The spectrum layer at 1920 x 1080 with the software renderer: the layers view of 16
// positions and the sum at FFT 4096, curves with peak curves, the merged spectrogram at half
// opacity, tilt on, as a full repaint (the frame's path build and the paint); and the band one
// acting frame repaints when the spectrogram is shown alone over a "beat" sweep (the new
// column). Each against a plain fill of the same image in the same run. The curves are
// stroked; BM_SpectrumFilledRepaint shows what filling all 17 under their curves adds.
// TRELVIK_SPECTRUM_DUMP=file.png writes the full repaint out, to look at what is measured.
#include "engine/data_manager.h"
#include "engine/sound_store.h"
#include "engine/spectrum_settings.h"
#include "views/layer_fft.h"
#include "views/zoom_horizontal.h"

#include <benchmark/benchmark.h>

#include "bench/bench_fixture.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>

namespace
{
    constexpr int WIDTH = 1920;
    constexpr int HEIGHT = 1080;

    struct TSPECTRUM_BENCH
    {
        TSOUND_STORE& s;
        std::unique_ptr<DATA_MANAGER> record;
        ZOOM_HORIZONTAL zoom;
        ZOOM_HORIZONTAL zoom_vertical;
        LAYER_FFT layer;
        LAYER_FFT band_layer;   // the spectrogram-alone case, a layer of its own as in another editor
        juce::Image image { juce::Image::RGB, WIDTH, HEIGHT, true, juce::SoftwareImageType() };
        int column = 0;

        TSPECTRUM_BENCH() : s (*getSoundStore())
        {
            record = std::make_unique<DATA_MANAGER>();
            fft_use_tilt = 1;
            fft_peaks_curve = 1;
            s.fft.show_fft = 1;
            s.fft.grid = 3;
            s.fft.stroke = 1;
            s.fft.fill = 0;   // curves are the strokes; BM_SpectrumFilledRepaint adds the fills
            s.view.setMode (1);
            s.view.sum_with_layers = 1;
            s.sync.index = 2;
            s.dur.sweep_samples = 4.0 * 22050.0;   // 4 beats at 120 bpm: 172 columns of 512

            std::mt19937 random (7);
            std::uniform_real_distribution<float> jitter (-0.05f, 0.05f);
            const auto fill = [&] (TSpectrum& a, int p)
            {
                for (int j = 0; j < FFT_LEVEL_ENTRIES_MAX; ++j)
                {
                    const float shape = 0.8f - 0.5f * (float) j / 2048.0f + 0.3f * std::exp (-std::abs (j - 40.0f * (p + 1)) * 0.2f);
                    a.average[0][j] = juce::jlimit (0.0f, 1.0f, shape + jitter (random));
                    a.peaks[0][j] = juce::jlimit (0.0f, 1.0f, a.average[0][j] + 0.05f);
                }
            };
            for (int p = 0; p < GROUP_SIZE; ++p)
            {
                s.slots[p].in_use = 1;
                s.slots[p].enabled = 1;
                fill (s.fft.analysers[p], p);
            }
            fill (s.fft.sum_analyser, 16);
            s.resizeSpectrograms (0);

            auto& merged = s.fft.spectro.images[1];
            {
                juce::Image::BitmapData data (merged, juce::Image::BitmapData::writeOnly);
                for (int y = 0; y < merged.getHeight(); ++y)
                    for (int x = 0; x < merged.getWidth(); ++x)
                        data.setPixelColour (x, y, juce::Colour::fromHSV ((float) y / (float) merged.getHeight(), 1.0f, 1.0f,
                                                                          juce::jlimit (0.0f, 1.0f, 0.5f + jitter (random) * 8.0f)));
            }
            auto& sumImage = s.fft.sum_analyser.images[1];
            {
                juce::Image::BitmapData data (sumImage, juce::Image::BitmapData::writeOnly);
                for (int y = 0; y < sumImage.getHeight(); ++y)
                    for (int x = 0; x < sumImage.getWidth(); ++x)
                        data.setPixelColour (x, y, juce::Colour (0x80FF8040));
            }

            for (auto* l : { &layer, &band_layer })
            {
                l->store = &s;
                l->record = record.get();
                l->zoom = &zoom;
                l->zoom_vertical = &zoom_vertical;
                l->setBounds (0, 0, WIDTH, HEIGHT);
            }
        }

        void full()
        {
            s.fft.spectro.show = 1;
            s.fft.spectro.only = 0;
            layer.updateDirtyRegion();
            juce::Graphics g (image);
            layer.paint (g);
        }

        void filled()
        {
            s.fft.fill = 1;
            full();
            s.fft.fill = 0;
        }

        void band()
        {
            // Spectrogram alone: one new column per frame, painted through its rectangles.
            s.fft.spectro.show = 1;
            s.fft.spectro.only = 1;
            const int frames = juce::jmax (1, s.fft.sum_analyser.images[1].getWidth());
            column = (column + 1) % frames;
            s.fft.sum_analyser.column = column;
            for (auto& r : band_layer.updateDirtyRegion())
            {
                juce::Graphics g (image);
                g.reduceClipRegion (r);
                band_layer.paint (g);
            }
        }

        void plainFill()
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xFF262929));
        }
    };

    TSPECTRUM_BENCH& bench() { return repaintBench<TSPECTRUM_BENCH> ("TRELVIK_SPECTRUM_DUMP"); }

    void BM_SpectrumFullRepaint (benchmark::State& state)
    {
        auto& b = bench();
        for (auto _ : state)
            b.full();
    }

    void BM_SpectrumFilledRepaint (benchmark::State& state)
    {
        auto& b = bench();
        for (auto _ : state)
            b.filled();
    }

    void BM_SpectrumBandRepaint (benchmark::State& state)
    {
        auto& b = bench();
        for (auto _ : state)
            b.band();
    }

    void BM_SpectrumRatio (benchmark::State& state)
    {
        reportRepaintRatios (state, bench());
    }
}

BENCHMARK (BM_SpectrumFullRepaint)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SpectrumFilledRepaint)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SpectrumBandRepaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_SpectrumRatio)->UseManualTime()->Unit (benchmark::kMillisecond)->MinTime (2.0);
