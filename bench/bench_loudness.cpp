// Our loudness meter plus the true-peak follower against libebur128 (I | LRA | TRUE_PEAK)
// on the same stereo signal, in one process. BM_LoudnessRatio reports ours / libebur128.
#include "engine/loudness_meter.h"
#include "engine/true_peak.h"

#include <benchmark/benchmark.h>
#include <ebur128.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int32_t block = 512;
// 480000 frames make 937 full blocks of 512 and one last block of 256, which the loops below
// handle with their min.
constexpr size_t frames = 10 * 48000;

// 10 s of stereo programme-like material: two sines, a slow level swell and some noise.
struct TSIGNAL
{
    std::vector<float> left, right, interleaved;

    TSIGNAL() : left (frames), right (frames), interleaved (2 * frames)
    {
        // The fixed seed gives the same noise on every run, so both meters always measure an
        // identical signal.
        std::mt19937 random (5);
        std::normal_distribution<float> noise (0.0f, 0.05f);
        for (size_t i = 0; i < frames; ++i)
        {
            const double t = (double) i / rate;
            // The swell runs from 0.05 to 0.55 at 0.2 Hz, a 5 s period, so the 10 s signal holds
            // two full swells.
            const double swell = 0.3 + 0.25 * std::sin (6.283185307179586 * 0.2 * t);
            left[i] = (float) (swell * std::sin (6.283185307179586 * 220.0 * t)) + noise (random);
            right[i] = (float) (swell * std::sin (6.283185307179586 * 331.0 * t + 0.5)) + noise (random);
            interleaved[2 * i] = left[i];
            interleaved[2 * i + 1] = right[i];
        }
    }
};

const TSIGNAL& signal()
{
    // The signal is built once, on first use, and all benchmarks share it, so generating it is
    // never part of the timing.
    static const TSIGNAL s;
    return s;
}

struct TOURS
{
    TLOUDNESS meter;
    TTRUE_PEAK true_peak;
    uint32_t trace_index = 0;

    TOURS() { meter.prepareToPlay (rate, 2, block, 60); }

    // Nothing is reset between calls, so each run adds another 10 s to the same meter's history.
    void run (const TSIGNAL& s)
    {
        for (size_t done = 0; done < frames; done += block)
        {
            const auto n = (int32_t) std::min<size_t> (block, frames - done);
            const float* channels[2] = { s.left.data() + done, s.right.data() + done };
            meter.processBlock (channels, 2, n);
            for (int32_t i = 0; i < n; ++i)
            {
                // The true-peak follower gets the mid signal, the mean of the two channels, one
                // sample at a time.
                trackTruePeak (true_peak, 0.5f * (channels[0][i] + channels[1][i]), trace_index);
                // Wrapping at 960000 (twice frames) makes successive runs start the index at 0 and
                // at 480000 in turn.
                trace_index = (trace_index + 1) % 960000u;
            }
        }
        // Reading the results keeps the compiler from discarding the work.
        benchmark::DoNotOptimize (meter.getIntegrated());
        benchmark::DoNotOptimize (true_peak.peak);
    }
};

struct TREFERENCE
{
    ebur128_state* state = ebur128_init (2, (unsigned long) rate,
                                         EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
    ~TREFERENCE() { ebur128_destroy (&state); }

    void run (const TSIGNAL& s)
    {
        for (size_t done = 0; done < frames; done += block)
            ebur128_add_frames_float (state, s.interleaved.data() + 2 * done, std::min<size_t> (block, frames - done));
        double value = 0;
        ebur128_loudness_global (state, &value);
        benchmark::DoNotOptimize (value);
    }
};

template <typename METER>
void BM_LoudnessAlone (benchmark::State& state)
{
    const auto& s = signal();
    METER meter;
    for (auto _ : state)
        meter.run (s);
    // Items count frames, so the reported rate is frames per second.
    state.SetItemsProcessed ((int64_t) (state.iterations() * frames));
}

// Both on the same signal in every iteration, timed separately; the iteration time is ours.
void BM_LoudnessRatio (benchmark::State& state)
{
    using clock = std::chrono::steady_clock;
    const auto& s = signal();
    TOURS ours;
    TREFERENCE reference;
    double ours_seconds = 0, reference_seconds = 0;
    for (auto _ : state)
    {
        const auto t0 = clock::now();
        ours.run (s);
        const auto t1 = clock::now();
        reference.run (s);
        const auto t2 = clock::now();
        const double o = std::chrono::duration<double> (t1 - t0).count();
        ours_seconds += o;
        reference_seconds += std::chrono::duration<double> (t2 - t1).count();
        // With UseManualTime, only our meter's time sets the iteration time.
        state.SetIterationTime (o);
    }
    const double total_frames = (double) state.iterations() * frames;
    state.counters["ours_ns_per_frame"] = 1e9 * ours_seconds / total_frames;
    state.counters["libebur128_ns_per_frame"] = 1e9 * reference_seconds / total_frames;
    // Above 1 means ours is slower: 4 ms against 2 ms gives 2.0.
    state.counters["ratio"] = ours_seconds / reference_seconds;
}
}

BENCHMARK_TEMPLATE (BM_LoudnessAlone, TOURS)->Name ("BM_LoudnessOurs")->Unit (benchmark::kMillisecond);
BENCHMARK_TEMPLATE (BM_LoudnessAlone, TREFERENCE)->Name ("BM_LoudnessLibebur128")->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LoudnessRatio)->UseManualTime()->Unit (benchmark::kMillisecond)->MinTime (2.0);
