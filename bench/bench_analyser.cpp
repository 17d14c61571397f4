// One analysis frame against a bare FFTW real-to-complex transform of the same size (its
// own plan, measured in the same run), at orders 10, 12 and 15, with the spectrogram on and
// off, for the sum (no tint) and for a position tinted by its sound's hue.
// Counters: frame_over_fftw (mean of interleaved batches), frame_over_fftw_best (fastest
// batches), and, in BM_AnalyserStageShares, each stage's share of the frame.
// The baseline plan is FFTW_ESTIMATE, out of place on aligned arrays (what the analyser
// runs); frame_over_fftw_measured compares with an FFTW_MEASURE plan of the same size.
#include "engine/spectrum_analyser.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
std::vector<float> noise (int count)
{
    juce::Random random (1234);
    std::vector<float> values ((size_t) count);
    for (auto& v : values)
        v = random.nextFloat() * 2.0f - 1.0f;
    return values;
}

// An analyser as the default settings run it: Hann, tilt on, 512 spectrogram rows, a
// sweep of 32 columns, curves (and the column, when the spectrogram is on) wanted.
struct TBENCH_ANALYSER
{
    int32_t rate_index = 2;
    int32_t frame_length = 512;
    TSPECTRO_SETTINGS settings;
    std::unique_ptr<TSpectrum> analyser = std::make_unique<TSpectrum> (&rate_index, &frame_length, &settings);
    float tint_hue = -1.0f;   // a position's columns take its hue when "Tint from sound" is on

    TBENCH_ANALYSER (int order, bool spectrogram)
    {
        analyser->reconfigure (order);
        analyser->clear();
        buildSpectroRowTable (SPECTRO_MIN_ROWS);
        settings.show = spectrogram ? 1 : 0;
        analyser->resizeImages (32, SPECTRO_MIN_ROWS);
        analyser->active = 1;
        analyser->draw_flags[0] = 1;
        analyser->draw_flags[1] = 1;
        const auto input = noise (fft_size);
        std::memcpy (analyser->input_ring[0], input.data(), sizeof (float) * (size_t) fft_size);
    }

    // The process-wide order goes back to the default for the benchmarks that follow.
    ~TBENCH_ANALYSER() { analyser->reconfigure (FFT_ORDER_DEFAULT); }

    void frame()
    {
        analyser->column = (analyser->column + 1) % 32;
        analyser->runFrame (false, false, tint_hue);
    }
};

// The bare transform: N samples in, N/2 + 1 complex values out.
struct TBENCH_FFTW
{
    int size;
    float* in;
    fftwf_complex* out;
    fftwf_plan plan;

    TBENCH_FFTW (int order, unsigned flags)
        : size (1 << order),
          in (fftwf_alloc_real ((size_t) size)),
          out (fftwf_alloc_complex ((size_t) size / 2 + 1)),
          plan (fftwf_plan_dft_r2c_1d (size, in, out, flags))
    {
        const auto input = noise (size);   // after planning: FFTW_MEASURE overwrites the arrays
        std::memcpy (in, input.data(), sizeof (float) * (size_t) size);
    }

    ~TBENCH_FFTW()
    {
        fftwf_destroy_plan (plan);
        fftwf_free (in);
        fftwf_free (out);
    }

    void frame() { fftwf_execute (plan); }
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

// Interleaved batches of the three, so drifts of the machine fall on all alike.
void frameOverFftw (benchmark::State& state)
{
    const int order = (int) state.range (0);
    TBENCH_ANALYSER bench (order, state.range (1) != 0);
    bench.tint_hue = state.range (2) != 0 ? 0.33f : -1.0f;
    TBENCH_FFTW estimated (order, FFTW_ESTIMATE);
    TBENCH_FFTW measured (order, FFTW_MEASURE);
    const int calls = std::max (4, 400 >> (order - 10));

    double frameNs = 0, fftwNs = 0, measuredNs = 0;
    double fastestFrame = 1.0e30, fastestFftw = 1.0e30;
    int batches = 0;
    for (auto _ : state)
    {
        const double e = nanosecondsPerCall (estimated, calls);
        const double f = nanosecondsPerCall (bench, calls);
        const double m = nanosecondsPerCall (measured, calls);
        fftwNs += e;
        frameNs += f;
        measuredNs += m;
        fastestFftw = std::min (fastestFftw, e);
        fastestFrame = std::min (fastestFrame, f);
        ++batches;
    }
    state.counters["frame_ns"] = frameNs / batches;
    state.counters["fftw_ns"] = fftwNs / batches;
    state.counters["frame_over_fftw"] = frameNs / fftwNs;
    state.counters["frame_over_fftw_best"] = fastestFrame / fastestFftw;
    state.counters["frame_over_fftw_measured"] = frameNs / measuredNs;
}

// The stages' shares of a frame at order 12 with the spectrogram on and Enhance Bass,
// the frequency search and the peak curve on as well, so every stage runs.
void stageShares (benchmark::State& state)
{
    TBENCH_ANALYSER bench (FFT_ORDER_DEFAULT, true);
    bench.tint_hue = 0.33f;
    TFRAME_STAGE_TIMES times;
    bench.analyser->stage_times = &times;
    const uint8_t enhanceBass = fft_enhance_bass, peaksCurve = fft_peaks_curve;
    fft_enhance_bass = 1;
    fft_peaks_curve = 1;
    for (auto _ : state)
    {
        bench.analyser->column = (bench.analyser->column + 1) % 32;
        bench.analyser->runFrame (false, true, bench.tint_hue);
    }
    fft_enhance_bass = enhanceBass;
    fft_peaks_curve = peaksCurve;
    bench.analyser->stage_times = nullptr;

    double total = 0;
    for (const double ns : times.ns)
        total += ns;
    static const char* const names[FRAME_STAGES] = { "window", "transform", "magnitudes_db", "curves", "tilt",
                                                     "enhance_bass", "frequency_search", "spectrogram" };
    for (int s = 0; s < FRAME_STAGES; ++s)
        state.counters[names[s]] = total > 0 ? times.ns[s] / total : 0.0;
    state.counters["frame_ns"] = total / (double) state.iterations();
}
}

// Arguments: order, spectrogram on, tinted position.
BENCHMARK (frameOverFftw)
    ->Name ("BM_AnalyserFrameOverFftw")
    ->ArgNames ({ "order", "spectro", "tint" })
    ->ArgsProduct ({ { 10, 12, 15 }, { 0, 1 }, { 0, 1 } })
    ->Iterations (100)
    ->Unit (benchmark::kMillisecond);

BENCHMARK (stageShares)->Name ("BM_AnalyserStageShares")->Unit (benchmark::kMicrosecond);
