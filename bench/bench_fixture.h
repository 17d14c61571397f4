// Shared set-up of the benchmarks.
#pragma once

#include <juce_core/juce_core.h>
#include <cstdlib>

// Points HOME at a private folder once per process, so the user's default preset, skin
// and log never change what is measured. Call before the first store use.
inline void moveHomeForBench()
{
    static const bool moved = [] {
        auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("trelvik_bench_home");
        home.createDirectory();
        return ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1) == 0;
    }();
    juce::ignoreUnused (moved);
}

// The repaint benchmarks' shared parts: one object built once per process (with the
// framework it needs, kept until the process ends), a PNG of its full repaint when the
// environment names a file, and the ratios of a full repaint and a band to a plain fill.
#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>

template <class TBENCH>
TBENCH& repaintBench (const char* dumpVariable)
{
    moveHomeForBench();
    static TBENCH& instance = *[] { juce::initialiseJuce_GUI(); return new TBENCH(); }();
    static const bool dumped = [&] {
        if (const char* path = std::getenv (dumpVariable))
        {
            instance.full();
            juce::File file (path);
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (instance.image, out);
        }
        return true;
    }();
    juce::ignoreUnused (dumped);
    return instance;
}

template <typename F>
double benchSeconds (F&& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
}

// Per round: one full repaint, ten bands (averaged), one plain fill; counters in ms and
// ratios, and the full repaint's share of half a 60 Hz frame.
template <class TBENCH>
void reportRepaintRatios (benchmark::State& state, TBENCH& b)
{
    double full = 0, band = 0, fill = 0;
    int64_t rounds = 0;
    for (auto _ : state)
    {
        const double f = benchSeconds ([&] { b.full(); });
        const double n = benchSeconds ([&] { for (int i = 0; i < 10; ++i) b.band(); }) / 10.0;
        const double p = benchSeconds ([&] { b.plainFill(); });
        full += f;
        band += n;
        fill += p;
        ++rounds;
        state.SetIterationTime (f + n + p);
    }
    state.counters["full_ms"] = 1e3 * full / rounds;
    state.counters["band_ms"] = 1e3 * band / rounds;
    state.counters["fill_ms"] = 1e3 * fill / rounds;
    state.counters["full_over_fill"] = full / fill;
    state.counters["band_over_fill"] = band / fill;
    state.counters["full_over_half_frame"] = (full / rounds) / (0.5 / 60.0);
}
