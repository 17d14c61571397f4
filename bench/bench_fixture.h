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

#include <benchmark/benchmark.h>
#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>

// Wall-clock seconds that one call of f takes.
template <typename F>
double secondsOf (F&& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
}

// A benchmark's rig, built once (HOME moved, the framework's GUI side up) and kept until
// the process ends: shutting the framework down among the other statics at exit would free
// what they still hold. When the environment variable `dumpVariable` names a file, the rig's
// image after one render goes there as a PNG, to look at what is measured.
template <typename RIG, typename RENDER>
RIG& benchRig (const char* dumpVariable, RENDER render)
{
    moveHomeForBench();
    static RIG& rig = *[] { juce::initialiseJuce_GUI(); return new RIG(); }();
    static const bool dumped = [&] {
        if (const char* path = std::getenv (dumpVariable))
        {
            render (rig);
            juce::File file (path);
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (rig.image, out);
        }
        return true;
    }();
    juce::ignoreUnused (dumped);
    return rig;
}

// A repaint benchmark's rig: the dump shows its full repaint.
template <class TBENCH>
TBENCH& repaintBench (const char* dumpVariable)
{
    return benchRig<TBENCH> (dumpVariable, [] (TBENCH& b) { b.full(); });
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
        const double f = secondsOf ([&] { b.full(); });
        const double n = secondsOf ([&] { for (int i = 0; i < 10; ++i) b.band(); }) / 10.0;
        const double p = secondsOf ([&] { b.plainFill(); });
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
