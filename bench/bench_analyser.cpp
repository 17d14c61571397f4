// One analysis frame at order 12 (curves and a spectrogram column) against the framework's
// frequency-only transform of the same size, measured in the same run.
#include "engine/spectrum_analyser.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int bench_order = 12;
constexpr int bench_size = 1 << bench_order;

std::vector<float> noise (int count)
{
    juce::Random random (1234);
    std::vector<float> values ((size_t) count);
    for (auto& v : values)
        v = random.nextFloat() * 2.0f - 1.0f;
    return values;
}

// An analyser as the default settings run it with the spectrum and spectrogram shown:
// Hann, tilt on, 512 rows, a sweep of 32 columns, curves and column both wanted.
struct TBENCH_ANALYSER
{
    int32_t rate_index = 2;
    int32_t frame_length = 512;
    TSPECTRO_SETTINGS settings;
    std::unique_ptr<TSpectrum> analyser = std::make_unique<TSpectrum> (&rate_index, &frame_length, &settings);

    TBENCH_ANALYSER()
    {
        settings.show = 1;
        analyser->resizeImages (32, 512);
        analyser->active = 1;
        analyser->draw_flags[0] = 1;
        analyser->draw_flags[1] = 1;
        const auto input = noise (bench_size);
        std::memcpy (analyser->input_ring[0], input.data(), sizeof (float) * bench_size);
    }

    float tint_hue = -1.0f;   // a position's columns take its hue when "Tint from sound" is on

    void frame()
    {
        analyser->column = (analyser->column + 1) % 32;
        analyser->runFrame (false, false, tint_hue);
    }
};

struct TBENCH_BASELINE
{
    juce::dsp::FFT fft { bench_order };
    std::vector<float> input = noise (bench_size);
    std::vector<float> buffer = std::vector<float> (2 * bench_size);

    void frame()
    {
        std::memcpy (buffer.data(), input.data(), sizeof (float) * bench_size);
        fft.performFrequencyOnlyForwardTransform (buffer.data());
    }
};

template <typename Work>
double nanosecondsPerCall (Work& work, int calls)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        work.frame();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano> (end - start).count() / calls;
}
}

static void BM_JuceFrequencyOnlyTransform (benchmark::State& state)
{
    TBENCH_BASELINE baseline;
    for (auto _ : state)
    {
        baseline.frame();
        benchmark::DoNotOptimize (baseline.buffer.data());
    }
}
BENCHMARK (BM_JuceFrequencyOnlyTransform);

static void BM_AnalyserRunFrame (benchmark::State& state)
{
    TBENCH_ANALYSER bench;
    for (auto _ : state)
    {
        bench.frame();
        benchmark::DoNotOptimize (bench.analyser->average[0]);
    }
}
BENCHMARK (BM_AnalyserRunFrame);

// Both in interleaved batches, so drifts of the machine fall on both alike.
static void frameRatio (benchmark::State& state, float tintHue)
{
    TBENCH_ANALYSER bench;
    bench.tint_hue = tintHue;
    TBENCH_BASELINE baseline;
    double frameNs = 0, baselineNs = 0;
    double fastestFrame = 1.0e30, fastestBaseline = 1.0e30;
    int batches = 0;
    for (auto _ : state)
    {
        const double b = nanosecondsPerCall (baseline, 100);
        const double f = nanosecondsPerCall (bench, 100);
        baselineNs += b;
        frameNs += f;
        fastestBaseline = std::min (fastestBaseline, b);
        fastestFrame = std::min (fastestFrame, f);
        ++batches;
    }
    state.counters["frame_ns"] = frameNs / batches;
    state.counters["juce_ns"] = baselineNs / batches;
    state.counters["ratio"] = frameNs / baselineNs;
    // The fastest batches: what a quiet machine gives, whatever else runs meanwhile.
    state.counters["ratio_best"] = fastestFrame / fastestBaseline;
}

// The sum's frame (no tint): the figure the analyser is held to.
static void BM_AnalyserFrameRatio (benchmark::State& state) { frameRatio (state, -1.0f); }
BENCHMARK (BM_AnalyserFrameRatio)->Iterations (300)->Unit (benchmark::kMillisecond);

// A position's frame with its columns tinted by the sound's hue.
static void BM_AnalyserFrameRatioTinted (benchmark::State& state) { frameRatio (state, 0.33f); }
BENCHMARK (BM_AnalyserFrameRatioTinted)->Iterations (300)->Unit (benchmark::kMillisecond);
