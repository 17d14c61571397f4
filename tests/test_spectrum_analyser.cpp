// The spectrum analyser: levels, layouts, decays, the frequency search and reconfiguration.
#include "analyser_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Returns the index of the largest value in [from, to), counted from values[0] rather than from
// `from`.
int argMax (const float* values, int from, int to)
{
    return (int) (std::max_element (values + from, values + to) - values);
}

// Levels are compared in dB to within 0.01 dB.
constexpr double db_tolerance = 0.01;
}

TEST (Analyser, FullScaleSineOnABinReadsMinus6dB)
{
    struct Case { int window; int bin; };
    // Window 2 is Hann and window 0 rectangular. With tilt off the level is the plain -6.02 dB, 20
    // log10 0.5, and the peak must sit on the fed bin.
    for (const Case c : { Case { 2, 100 }, Case { 2, 513 }, Case { 0, 100 }, Case { 0, 1500 } })
    {
        TANALYSER_RIG rig;
        fft_use_tilt = 0;
        setFftWindow (c.window);
        rig.feedSine (binHz (c.bin));
        rig.frame();
        EXPECT_NEAR (TANALYSER_RIG::levelDb (rig->average[0][c.bin]), -6.0206, db_tolerance)
            << "window " << c.window << " bin " << c.bin;
        EXPECT_EQ (argMax (rig->average[0], 1, fft_half_size), c.bin);
        // N/4 for Hann (N/2 - 1/2 of it: the window is symmetric), N/2 rectangular
        EXPECT_NEAR (rig->spectrum[0][c.bin], fft_size / (c.window == 2 ? 4.0 : 2.0), 0.3);
    }
}

TEST (Analyser, TiltRaisesHighBinsAndStereoHasTwoCurves)
{
    TANALYSER_RIG rig;
    // The left channel is a full-scale sine on bin 100 and the right on bin 300, so each channel's
    // average must peak at its own bin.
    rig.feed (fft_size,
              [] (int i) { return (float) std::sin (2.0 * juce::MathConstants<double>::pi * binHz (100) * i / fft_sample_rate); },
              [] (int i) { return (float) std::sin (2.0 * juce::MathConstants<double>::pi * binHz (300) * i / fft_sample_rate); });
    // frame (true) is the call that applies the tilt.
    rig.frame (true);
    EXPECT_EQ (argMax (rig->average[0], 1, fft_half_size), 100);
    EXPECT_EQ (argMax (rig->average[1], 1, fft_half_size), 300);
    // tilt 0.5 at bin 100: x 10, +20 dB
    EXPECT_NEAR (TANALYSER_RIG::levelDb (rig->average[0][100]), -6.0206 + 20.0, db_tolerance);
}

// At 44.1 kHz the length is 256 doubled per choice. Other rates scale it by rate / 44100 and drop
// the fraction: 1024 x 48000 / 44100 = 1114.6 gives 1114, and 256 at 96 kHz is 557.3, giving 557.
TEST (Analyser, FrameLengthPerRateChoice)
{
    const int at44k[] = { 256, 512, 1024, 2048, 4096 };
    const int at48k[] = { 278, 557, 1114, 2229, 4458 };
    for (int r = 0; r < 5; ++r)
    {
        EXPECT_EQ (fftFrameLength (r, 1.0), at44k[r]) << r;
        EXPECT_EQ (fftFrameLength (r, 48000.0 / 44100.0), at48k[r]) << r;
    }
    EXPECT_EQ (fftFrameLength (0, 96000.0 / 44100.0), 557);
}

// The expected lowest bin is 2 at order 12 with low end 2, doubling per order step and per low-end
// step, and halved above 48 kHz. Order 15 above 48k is therefore 2 x 8 / 2 = 8. Low-end indices 9
// and -1 give the same as 2.
TEST (Analyser, LowestBinPerOrderRateAndLowEnd)
{
    struct Case { int order; bool above48k; int lowEnd; float bin; };
    const Case cases[] = {
        { 10, false, 2, 0.5f }, { 11, false, 2, 1.0f }, { 12, false, 2, 2.0f }, { 13, false, 2, 4.0f },
        { 14, false, 2, 8.0f }, { 15, false, 2, 16.0f }, { 12, true, 2, 1.0f }, { 15, true, 2, 8.0f },
        { 12, false, 0, 0.5f }, { 12, false, 1, 1.0f }, { 12, false, 3, 4.0f }, { 12, false, 4, 8.0f },
        { 12, true, 0, 0.25f }, { 12, false, 9, 2.0f }, { 12, false, -1, 2.0f },
    };
    for (const auto& c : cases)
    {
        fft_order = c.order;
        fft_rate_above_48k = c.above48k ? 1 : 0;
        fft_low_end_index = c.lowEnd;
        updateLowestBin();
        EXPECT_FLOAT_EQ (fft_lowest_bin, c.bin) << c.order << " " << c.above48k << " " << c.lowEnd;
    }
}

TEST (Analyser, EnhanceBassLayoutLength)
{
    // Enhance Bass adds N/64 entries: 4096 gives 2048 + 64 = 2112, and 32768 gives 16384 + 512 =
    // 16896, the largest layout and equal to FFT_LEVEL_ENTRIES_MAX.
    EXPECT_EQ (TSpectrum::layoutLength (4096, false), 2048);
    EXPECT_EQ (TSpectrum::layoutLength (4096, true), 2112);
    EXPECT_EQ (TSpectrum::layoutLength (1024, true), 528);
    EXPECT_EQ (TSpectrum::layoutLength (32768, true), 16896);
    EXPECT_EQ (FFT_LEVEL_ENTRIES_MAX, 16896);
}

TEST (Analyser, EnhanceBassPlacesHalfBinsThenFullBins)
{
    TANALYSER_RIG rig;
    fft_use_tilt = 0;
    fft_enhance_bass = 1;
    // bin 10 of the full rate is half-bin entry 20; bin 500 is entry 500 + 64
    rig.feed (fft_size, [] (int i) {
        const double t = 2.0 * juce::MathConstants<double>::pi * i / fft_sample_rate;
        return (float) (0.5 * std::sin (t * binHz (10)) + 0.5 * std::sin (t * binHz (500)));
    });
    rig.frame();
    rig.feed (fft_size, [] (int i) {
        // The second block continues at i + fft_size, so the two frames see one unbroken signal of
        // two sines of amplitude 0.5 each, -12.04 dB apiece.
        const double t = 2.0 * juce::MathConstants<double>::pi * (i + fft_size) / fft_sample_rate;
        return (float) (0.5 * std::sin (t * binHz (10)) + 0.5 * std::sin (t * binHz (500)));
    });
    rig.frame();
    // The first 128 entries are half bins, so full-rate bin 10 sits at entry 20. Full bins follow
    // shifted by 64, putting bin 500 at entry 564. The half-bin level gets the looser tolerance.
    EXPECT_EQ (argMax (rig->average[0], 0, 128), 20);
    EXPECT_EQ (argMax (rig->average[0], 128, 2112), 564);
    EXPECT_NEAR (TANALYSER_RIG::levelDb (rig->average[0][564]), -12.04, 0.05);
    EXPECT_NEAR (TANALYSER_RIG::levelDb (rig->average[0][20]), -12.04, 0.3);
}

TEST (Analyser, EnhanceBassAtOrder15FillsTheLargestLayout)
{
    TANALYSER_RIG rig;
    rig->reconfigure (15);
    rig->clear();
    fft_use_tilt = 0;
    fft_enhance_bass = 1;
    // At order 15 the layout has 16896 entries, and entry 16895 is seeded at 0.5. After two frames
    // it must read 0.5 x 0.92², which shows the frame reaches the last entry and decays it at the
    // average rate. The sine on bin 16000 peaks at entry 16512.
    rig->average[0][16895] = 0.5f;   // the last entry: full-rate bin 16383
    for (int s = 0; s < 2; ++s)
    {
        rig.feedSine (binHz (16000), 1.0, fft_size);
        rig.frame (false, true);
    }
    EXPECT_EQ (argMax (rig->average[0], 512, 16896), 16000 + 512);
    EXPECT_NEAR (rig->average[0][16895], 0.5f * 0.92f * 0.92f, 1e-6);   // reached, decaying from 0.5
}

TEST (Analyser, AverageAndPeakDecayPerFrame)
{
    struct Case { int rateIndex; uint8_t inspectMax; double averageFactor; double peakFactor; };
    // Average decay per frame is 1 - 0.02 x 2^rateIndex: 0.98, 0.92 and 0.68 for indices 0, 2 and
    // 4. The peak falls by 0.25% per frame whatever the rate. Inspect Max holds both.
    const Case cases[] = {
        { 2, 0, 1.0 - 0.08, 1.0 - 0.5 * 0.005 },
        { 0, 0, 1.0 - 0.02, 1.0 - 0.5 * 0.005 },
        { 4, 0, 1.0 - 0.32, 1.0 - 0.5 * 0.005 },
        { 2, 1, 1.0, 1.0 },   // "Inspect Max": a maximum hold
    };
    for (const auto& c : cases)
    {
        TANALYSER_RIG rig;
        rig.rate_index = c.rateIndex;
        fft_peaks_curve = 1;
        fft_inspect_max = c.inspectMax;
        rig.feedSine (binHz (200));
        rig.frame();
        const float level = rig->average[0][200];
        EXPECT_FLOAT_EQ (rig->peaks[0][200], level);

        rig.feedSilence();
        rig.frame();
        EXPECT_NEAR (rig->average[0][200], level * c.averageFactor, 1e-6) << c.rateIndex;
        EXPECT_NEAR (rig->peaks[0][200], level * c.peakFactor, 1e-6) << c.rateIndex;
    }
}

TEST (Analyser, MinDbAtOrAboveMaxIsCorrected)
{
    TANALYSER_RIG rig;
    fft_min_db = 3.0f;
    fft_max_db = 0.0f;
    rig.feedSine (binHz (50));
    rig.frame();
    // A minimum at or above the maximum is pulled to 0.01 dB below it, here -0.01, and the levels
    // stay finite.
    EXPECT_FLOAT_EQ (fft_min_db, -0.01f);
    for (int j = 0; j < fft_half_size; ++j)
        ASSERT_TRUE (std::isfinite (rig->average[0][j])) << j;
}

TEST (Analyser, DetectedHzWithinOneBin)
{
    // Frequencies that fall between bins must still be found within one bin width.
    for (const double hz : { 220.0, 1000.0, 440.0, 3000.0 })
    {
        TANALYSER_RIG rig;
        rig.feedSine (hz, 0.5);
        rig.frame (false, true);
        EXPECT_NEAR (rig->detected_hz, hz, binHz (1)) << hz;
    }
}

TEST (Analyser, SilenceAndFlatSpectraKeepTheDetectedHz)
{
    TANALYSER_RIG rig;
    rig->detected_hz = 321.0f;

    rig.feedSilence();
    rig.frame (false, true);
    // detected_hz keeps its previous value for silence, for a flat spectrum and for a signal below
    // the gate.
    EXPECT_EQ (rig->detected_hz, 321.0f);

    // An impulse at the window's centre: every magnitude equal and far above the gate.
    rig.feed (fft_size, [] (int i) { return i == fft_size / 2 ? 1000.0f : 0.0f; });
    rig.frame (false, true);
    EXPECT_EQ (rig->detected_hz, 321.0f);

    rig.feedSine (1000.0, 0.01);   // below the gate: highest magnitude under 0.1 x N/2
    rig.frame (false, true);
    EXPECT_EQ (rig->detected_hz, 321.0f);
}

TEST (Analyser, SpectroOnlyFreezesTheCurves)
{
    TANALYSER_RIG rig;
    rig.settings.show = 1;
    rig.settings.only = 1;
    rig->active = 1;
    rig.feedSine (binHz (100));
    rig.frame();
    // With only the spectrogram shown, the curves are not updated, yet column 0 of the image gets
    // nonzero alpha.
    EXPECT_EQ (rig->average[0][100], 0.0f);
    uint32_t alphaSum = 0;
    for (int y = 0; y < rig->pixels.height; ++y)
        alphaSum += rig->pixels.image[y * rig->pixels.stride] >> 24;
    EXPECT_GT (alphaSum, 0u);
}

TEST (Analyser, FramesSkipWhileNotReadyOrRebuilding)
{
    TANALYSER_RIG rig;
    rig.feedSine (binHz (100));
    // A frame is skipped while fft_ready is 0, and while a THANDOVER_REBUILD on fft_handover
    // exists. Once it goes out of scope, the same input produces a level.
    fft_ready = 0;
    rig.frame();
    EXPECT_EQ (rig->average[0][100], 0.0f);
    fft_ready = 1;
    {
        THANDOVER_REBUILD rebuild (fft_handover);
        rig.frame();
        EXPECT_EQ (rig->average[0][100], 0.0f);
    }
    rig.frame();
    EXPECT_GT (rig->average[0][100], 0.0f);
}

TEST (Analyser, NonFiniteInputLeavesFiniteLevels)
{
    TANALYSER_RIG rig;
    rig.settings.show = 1;
    rig->active = 1;
    // Every third sample is NaN and every third infinite. The curves must stay finite and each
    // row's colour position must stay in [0, 1].
    rig.feed (fft_size, [] (int i) { return i % 3 == 0 ? std::nanf ("") : (i % 3 == 1 ? INFINITY : 0.5f); });
    rig.frame (false, true);
    for (int j = 0; j < fft_half_size; ++j)
        ASSERT_TRUE (std::isfinite (rig->average[0][j])) << j;
    for (int y = 0; y < rig->pixels.height; ++y)
        ASSERT_TRUE (rig->column_values[y] >= 0.0f && rig->column_values[y] <= 1.0f) << y;
}

TEST (Analyser, SetFftOrderRebuildsOnlyOnAChange)
{
    auto container = std::make_unique<TFFT_CONTAINER>();
    auto& sum = container->sum_analyser;
    sum.average[0][5] = 0.5f;

    setFftOrder (*container, 12);   // the current order: nothing changes, nothing clears
    EXPECT_EQ (sum.average[0][5], 0.5f);

    struct Case { int asked; int order; float lowestBin; };
    // Orders clamp to 10..15. For 13 the size is 8192, the half size 4096, the path reserve (4096
    // + 4) x 9 = 36900 and the lowest bin 4. A change clears every analyser's curves, rebuilds the
    // row table from the new half size and resizes every analyser's FFT. Asking for 12 after 10
    // counts as a change.
    for (const Case c : { Case { 13, 13, 4.0f }, Case { 99, 15, 16.0f }, Case { -3, 10, 0.5f }, Case { 12, 12, 2.0f } })
    {
        container->analysers[7].average[1][5] = 0.5f;
        setFftOrder (*container, c.asked);
        EXPECT_EQ (fft_order, c.order);
        EXPECT_EQ (fft_size, 1 << c.order);
        EXPECT_EQ (fft_half_size, (1 << c.order) / 2);
        EXPECT_EQ (fft_path_reserve, ((1 << c.order) / 2 + 4) * 9);
        EXPECT_FLOAT_EQ (fft_lowest_bin, c.lowestBin);
        EXPECT_EQ (fft_window_length, fft_size);
        EXPECT_EQ (fft_ready.load(), 1);
        EXPECT_EQ (container->analysers[7].average[1][5], 0.0f);
        EXPECT_NEAR (spectro_row_table[0], (float) fft_half_size, fft_half_size * 2e-3);
        EXPECT_EQ (sum.fft.getSize(), fft_size);
        for (auto& analyser : container->analysers)
            ASSERT_EQ (analyser.fft.getSize(), fft_size);
    }
}

TEST (Analyser, WindowChangeKeepsTheCurves)
{
    TANALYSER_RIG rig;
    rig.feedSine (binHz (100));
    rig.frame();
    const float before = rig->average[0][100];
    // The window changes without clearing the curves. Type 0 is all ones in both tables, and 42
    // clamps to 7.
    setFftWindow (0);
    EXPECT_EQ (rig->average[0][100], before);
    EXPECT_EQ (fft_window_type, 0);
    EXPECT_EQ (fft_window[0], 1.0f);
    EXPECT_EQ (fft_half_window[fft_half_size - 1], 1.0f);
    setFftWindow (42);
    EXPECT_EQ (fft_window_type, 7);
}

TEST (Analyser, ClearZeroesCurvesRingAndMagnitudes)
{
    TANALYSER_RIG rig;
    rig.feedSine (binHz (100));
    rig.frame();
    // Clearing zeroes the curves, the magnitudes and the whole input ring.
    rig->clear();
    EXPECT_EQ (rig->average[0][100], 0.0f);
    EXPECT_EQ (rig->spectrum[0][100], 0.0f);
    for (int i = 0; i < fft_size; ++i)
        ASSERT_EQ (rig->input_ring[0][i], 0.0f);
}

TEST (Analyser, SharedPlanReadsAsTheFrameworkTransform)
{
    // The frame runs the process's shared FFTW plan; the framework's engine of the same
    // order gives the same magnitudes to float rounding (within 1e-5 of the largest).
    for (const int order : { 10, 12, 15 })
    {
        TANALYSER_RIG rig;
        rig->reconfigure (order);
        rig->clear();
        juce::Random random (7);
        rig.feed (fft_size, [&] (int) { return random.nextFloat() * 2.0f - 1.0f; });
        rig.frame();

        // The buffer is twice the order size, as the framework's real-only transform needs. The
        // frame is rebuilt from the ring starting at ring_write, the oldest sample, times the
        // window. The output interleaves real and imaginary parts per bin.
        std::vector<float> frame ((size_t) (2 * fft_size));
        for (int i = 0; i < fft_size; ++i)
            frame[(size_t) i] = rig->input_ring[0][(rig->ring_write + i) % fft_size] * fft_window[i];
        juce::dsp::FFT (order).performRealOnlyForwardTransform (frame.data(), true);
        float largest = 0.0f;
        for (int k = 0; k < fft_half_size; ++k)
            largest = std::max (largest, std::hypot (frame[(size_t) (2 * k)], frame[(size_t) (2 * k + 1)]));
        // The tolerance is 1e-5 of the largest magnitude, so small bins are not held to a tighter
        // relative error.
        for (int k = 0; k < fft_half_size; ++k)
            ASSERT_NEAR (rig->spectrum[0][k], std::hypot (frame[(size_t) (2 * k)], frame[(size_t) (2 * k + 1)]), largest * 1e-5f)
                << order << " " << k;
    }
}
