// The audio-thread cost of 16 instances of one group plus the sum owner at 48 kHz in
// 512-sample blocks, with every analysis on, against the same run with analysis off.
// Counters: "core_fraction" = time per host block / the block's duration on one core.
// BM_CaptureRecordOverFloor: analysis off against the floor, a plain loop writing L, R, M
// and S of the block into each instance's four trace channels at the sweep index.
// BM_CaptureOverLibebur128: everything on, the cost per instance and block against
// libebur128 (I | LRA | TRUE_PEAK) measuring the same stereo block.
#include <benchmark/benchmark.h>
#include <ebur128.h>

#include "bench/bench_fixture.h"
#include "bench/bench_play_head.h"

#include "engine/processor.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace
{
    constexpr double RATE = 48000.0;
    constexpr int BLOCK = 512;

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

        void fillBlock()
        {
            for (int i = 0; i < BLOCK; ++i)
            {
                const float phase = (float) (head.time + i) * 0.0131f;
                buffer.setSample (0, i, 0.5f * std::sin (phase));
                buffer.setSample (1, i, 0.5f * std::sin (phase * 1.01f));
            }
        }

        void hostBlock()
        {
            fillBlock();
            processBlocks();
        }

        // Every instance's processBlock on the block in the buffer.
        void processBlocks()
        {
            for (auto& p : processors)
                p->processBlock (buffer, midi);
            head.time += BLOCK;
        }

        // The floor of recording: each instance's block (already in the buffer) written into
        // its four channels at the sweep index, nothing else.
        void floorBlock()
        {
            const int sweep = std::max (1, (int) s.dur.sweep_samples);
            const float* left = buffer.getReadPointer (0);
            const float* right = buffer.getReadPointer (1);
            for (int b = 0; b < (int) processors.size(); ++b)
            {
                auto& trace = s.traces[1 + b];
                int index = (int) (head.time % sweep);
                for (int i = 0; i < BLOCK; ++i)
                {
                    const float l = left[i], r = right[i];
                    trace[0][index] = l;
                    trace[1][index] = r;
                    trace[2][index] = (l + r) * 0.5f;
                    trace[3][index] = (l - r) * 0.5f;
                    if (++index >= sweep)
                        index = 0;
                }
            }
            head.time += BLOCK;
        }
    };

    TBENCH_RIG& rig()
    {
        moveHomeForBench();
        static TBENCH_RIG instance;
        // A block to set the sweep, then one whole sweep of plain writes, so no benchmark
        // pays for the first touch of the traces.
        static const bool warmed = [] {
            instance.hostBlock();
            for (double written = 0; written < instance.s.dur.sweep_samples + BLOCK; written += BLOCK)
                instance.floorBlock();
            return true;
        }();
        juce::ignoreUnused (warmed);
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

    double secondsOf (const std::function<void()>& work)
    {
        const auto t0 = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
    }

    // Analysis off against the plain writes, alternating block by block.
    void BM_CaptureRecordOverFloor (benchmark::State& state)
    {
        auto& r = rig();
        r.analysis (false);
        double recorded = 0, floor = 0;
        for (auto _ : state)
        {
            r.fillBlock();
            recorded += secondsOf ([&] { r.processBlocks(); });
            r.fillBlock();
            floor += secondsOf ([&] { r.floorBlock(); });
        }
        const double instanceBlocks = (double) state.iterations() * (double) r.processors.size();
        state.counters["record_ns_per_instance"] = 1e9 * recorded / instanceBlocks;
        state.counters["floor_ns_per_instance"] = 1e9 * floor / instanceBlocks;
        state.counters["record_over_floor"] = floor > 0 ? recorded / floor : 0;
    }

    // Everything on (waveform traces, spectrum, spectrogram, loudness, true peak): the cost
    // of one instance's block against libebur128 measuring that block.
    void BM_CaptureOverLibebur128 (benchmark::State& state)
    {
        auto& r = rig();
        r.analysis (true);
        ebur128_state* reference = ebur128_init (2, (unsigned long) RATE,
                                                 EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
        std::vector<float> interleaved (2 * BLOCK);
        double recorded = 0, measured = 0;
        for (auto _ : state)
        {
            r.fillBlock();
            recorded += secondsOf ([&] { r.processBlocks(); });
            for (int i = 0; i < BLOCK; ++i)
            {
                interleaved[(size_t) (2 * i)] = r.buffer.getSample (0, i);
                interleaved[(size_t) (2 * i + 1)] = r.buffer.getSample (1, i);
            }
            measured += secondsOf ([&] { ebur128_add_frames_float (reference, interleaved.data(), BLOCK); });
        }
        double loudness = 0;
        ebur128_loudness_global (reference, &loudness);
        benchmark::DoNotOptimize (loudness);
        ebur128_destroy (&reference);

        const double blocks = (double) state.iterations();
        const double perInstance = recorded / blocks / (double) r.processors.size();
        state.counters["instance_ns"] = 1e9 * perInstance;
        state.counters["libebur128_ns"] = 1e9 * measured / blocks;
        state.counters["instance_over_libebur128"] = measured > 0 ? perInstance / (measured / blocks) : 0;
        state.counters["core_fraction"] = recorded / blocks / (BLOCK / RATE);
    }
}

static void BM_Capture16AnalysisOn (benchmark::State& state)  { runCapture (state, true); }
static void BM_Capture16AnalysisOff (benchmark::State& state) { runCapture (state, false); }

BENCHMARK (BM_Capture16AnalysisOff);
BENCHMARK (BM_Capture16AnalysisOn);
BENCHMARK (BM_CaptureRatio);
BENCHMARK (BM_CaptureRecordOverFloor)->MinTime (1.0);
BENCHMARK (BM_CaptureOverLibebur128)->MinTime (1.0);
