// The waveform layer at 1920 x 1080 with the software renderer: the layers view of 16
// positions over a 4-bar sweep at 48 kHz (384000 samples, 200 samples per pixel), as a
// full repaint and as the band one frame of the write head crosses; each against a plain
// fill of the same image in the same run. BM_WaveformRatio reports both ratios and the
// full repaint's share of half a 60 Hz frame (the budget).
// TRELVIK_WAVE_DUMP=file.png writes the full repaint out, to look at what is measured.
#include "engine/data_manager.h"
#include "engine/sound_store.h"
#include "views/layer_waves.h"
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
    constexpr double RATE = 48000.0;
    constexpr double SAMPLES_PER_BEAT = 24000.0;   // 120 bpm
    constexpr double SWEEP = 16.0 * SAMPLES_PER_BEAT;   // "4 bars"
    constexpr int BAND = 4 + 5;                      // 800 samples a frame at 60 Hz, plus the head's margins

    struct TWAVE_BENCH
    {
        TSOUND_STORE& s;
        std::unique_ptr<DATA_MANAGER> record;
        ZOOM_HORIZONTAL zoom;
        LAYER_WAVES layer;
        juce::Image image { juce::Image::RGB, WIDTH, HEIGHT, true, juce::SoftwareImageType() };
        int band_x = 0;

        TWAVE_BENCH() : s (*getSoundStore())
        {
            record = std::make_unique<DATA_MANAGER>();
            s.sample_rate = RATE;
            s.sync.index = 6;
            s.sync.beats = s.sync.durations[6];
            s.dur.samples_per_beat = SAMPLES_PER_BEAT;
            s.dur.sweep_samples = SWEEP;
            s.view.setMode (1);
            std::mt19937 random (3);
            std::normal_distribution<float> noise (0.0f, 0.02f);
            for (int p = 0; p < GROUP_SIZE; ++p)
            {
                s.slots[p].in_use = 1;
                s.slots[p].enabled = 1;
                const double hz = 55.0 * (p + 1);
                const double amplitude = 0.25 + 0.04 * p;
                for (int i = 0; i < (int) SWEEP; ++i)
                {
                    const double swell = 0.6 + 0.4 * std::sin (6.283185307179586 * 0.25 * i / RATE + p);
                    const float v = (float) (amplitude * swell * std::sin (6.283185307179586 * hz * i / RATE)) + noise (random);
                    s.traces[1 + p][2][i] = v;
                }
            }
            layer.record = record.get();
            layer.zoom = &zoom;
            layer.setBounds (0, 0, WIDTH, HEIGHT);
            record->dirty_region.sweep_samples = SWEEP;
        }

        void full()
        {
            juce::Graphics g (image);
            s.redraw_waves = 1;
            layer.paint (g);
        }

        void band()
        {
            record->dirty_region.dirty.add ({ band_x, 0, BAND, HEIGHT });
            band_x = (band_x + 4) % WIDTH;
            juce::Graphics g (image);
            s.redraw_waves = 0;
            layer.paint (g);
        }

        void plainFill()
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xFF262929));
        }
    };

    TWAVE_BENCH& bench() { return repaintBench<TWAVE_BENCH> ("TRELVIK_WAVE_DUMP"); }

    void BM_WaveformFullRepaint (benchmark::State& state)
    {
        auto& b = bench();
        for (auto _ : state)
            b.full();
    }

    void BM_WaveformBandRepaint (benchmark::State& state)
    {
        auto& b = bench();
        for (auto _ : state)
            b.band();
    }

    void BM_WaveformPlainFill (benchmark::State& state)
    {
        auto& b = bench();
        for (auto _ : state)
            b.plainFill();
    }

    void BM_WaveformRatio (benchmark::State& state)
    {
        reportRepaintRatios (state, bench());
    }
}

BENCHMARK (BM_WaveformFullRepaint)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_WaveformBandRepaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_WaveformPlainFill)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_WaveformRatio)->UseManualTime()->Unit (benchmark::kMillisecond)->MinTime (2.0);
