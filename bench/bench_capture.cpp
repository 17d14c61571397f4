// The audio-thread cost of 16 instances of one group plus the sum owner at 48 kHz in
// 512-sample blocks, with every analysis on, against the same run with analysis off.
// Counters: "core_fraction" = time per host block / the block's duration on one core.
#include <benchmark/benchmark.h>

#include "bench/bench_fixture.h"

#include "engine/processor.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
    constexpr double RATE = 48000.0;
    constexpr int BLOCK = 512;

    struct TBENCH_HEAD : juce::AudioPlayHead
    {
        juce::int64 time = 0;
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (true);
            info.setBpm (120.0);
            info.setTimeInSamples (time);
            info.setPpqPosition ((double) time / RATE * 2.0);
            return info;
        }
    };

    struct TBENCH_RIG
    {
        TBENCH_HEAD head;
        std::vector<std::unique_ptr<TrelvikAudioProcessor>> processors;
        juce::AudioBuffer<float> buffer { 2, BLOCK };
        juce::MidiBuffer midi;
        TSOUND_STORE& s = *getSoundStore();

        TBENCH_RIG()
        {
            for (int i = 0; i < 16; ++i)
            {
                processors.push_back (std::make_unique<TrelvikAudioProcessor>());
                processors.back()->setPlayHead (&head);
                processors.back()->prepareToPlay (RATE, BLOCK);
            }
            s.slots[0].editor_shown = 1;
            s.editor_tracker.countOpen();
            s.sync.index = 6;
            s.sync.beats = 16.0;  // a 4-bar sweep
            s.view.setMode (1);   // layers: every analyser is drawn
        }

        void analysis (bool on)
        {
            s.fft.show_fft = on;
            s.fft.spectro.show = on;
            s.dsp.show_lufs = on;
            s.show_true_peaks = on;
            for (auto& analyser : s.fft.analysers)
                analyser.draw_flags[0] = analyser.draw_flags[1] = on;
            s.fft.sum_analyser.draw_flags[0] = s.fft.sum_analyser.draw_flags[1] = on;
        }

        void hostBlock()
        {
            for (int i = 0; i < BLOCK; ++i)
            {
                const float phase = (float) (head.time + i) * 0.0131f;
                buffer.setSample (0, i, 0.5f * std::sin (phase));
                buffer.setSample (1, i, 0.5f * std::sin (phase * 1.01f));
            }
            for (auto& p : processors)
                p->processBlock (buffer, midi);
            head.time += BLOCK;
        }
    };

    TBENCH_RIG& rig()
    {
        moveHomeForBench();
        static TBENCH_RIG instance;
        return instance;
    }

    void runCapture (benchmark::State& state, bool analysisOn)
    {
        auto& r = rig();
        r.analysis (analysisOn);
        for (auto _ : state)
            r.hostBlock();
        const double blockSeconds = BLOCK / RATE;
        state.counters["core_fraction"] = benchmark::Counter (blockSeconds,
            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }

    // Both runs in one benchmark, alternating, so the ratio compares like with like.
    void BM_CaptureRatio (benchmark::State& state)
    {
        auto& r = rig();
        double on = 0, off = 0;
        for (auto _ : state)
        {
            r.analysis (true);
            auto t0 = std::chrono::steady_clock::now();
            r.hostBlock();
            auto t1 = std::chrono::steady_clock::now();
            r.analysis (false);
            r.hostBlock();
            auto t2 = std::chrono::steady_clock::now();
            on += std::chrono::duration<double> (t1 - t0).count();
            off += std::chrono::duration<double> (t2 - t1).count();
        }
        const double blocks = (double) state.iterations();
        state.counters["on_core_fraction"] = on / blocks / (BLOCK / RATE);
        state.counters["off_core_fraction"] = off / blocks / (BLOCK / RATE);
        state.counters["on_over_off"] = off > 0 ? on / off : 0;
    }
}

static void BM_Capture16AnalysisOn (benchmark::State& state)  { runCapture (state, true); }
static void BM_Capture16AnalysisOff (benchmark::State& state) { runCapture (state, false); }

BENCHMARK (BM_Capture16AnalysisOff);
BENCHMARK (BM_Capture16AnalysisOn);
BENCHMARK (BM_CaptureRatio);
