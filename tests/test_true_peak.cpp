// The true-peak follower, against the sinc kernel it stands for and against libebur128.
#include "engine/interpolation.h"
#include "engine/true_peak.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double two_pi = 6.283185307179586;

double toDb (double value) { return 20.0 * std::log10 (value); }

// Feeds `samples` as the mid signal, trace indices from 0.
TTRUE_PEAK follow (const std::vector<float>& samples)
{
    TTRUE_PEAK record;
    for (size_t i = 0; i < samples.size(); ++i)
        trackTruePeak (record, samples[i], (uint32_t) i);
    return record;
}

std::vector<float> sine (double frequency, double rate, double amplitude, double phase, size_t count)
{
    std::vector<float> samples (count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = (float) (amplitude * std::sin (two_pi * frequency * (double) i / rate + phase));
    return samples;
}

float samplePeak (const std::vector<float>& samples)
{
    float peak = 0;
    for (float s : samples)
        peak = std::max (peak, std::abs (s));
    return peak;
}
}

TEST (TruePeak, RecordDefaults)
{
    const TTRUE_PEAK record;
    EXPECT_EQ (record.peak, 0.0);
    EXPECT_EQ (record.index, 0);
    EXPECT_EQ (record.sign, 1.0);
    EXPECT_EQ (record.hold_samples, 44100);
    EXPECT_EQ (record.since_peak, 0);
    EXPECT_EQ (record.hold_expired, 0);
    EXPECT_EQ (record.decaying, 0);
    EXPECT_EQ (record.ring_write, 0);
    for (float s : record.ring)
        EXPECT_EQ (s, 0.0f);
}

TEST (TruePeak, SilenceKeepsPeakZero)
{
    const auto record = follow (std::vector<float> (1000, 0.0f));
    EXPECT_EQ (record.peak, 0.0);
    EXPECT_EQ (record.ring_write, 1000 % 33);
}

TEST (TruePeak, ReadsWhatTheSincKernelReads)
{
    // at every step the peak is the running maximum of |sinc at c + 0.4|, |sinc at c + 0.6| and |ring[c]|
    std::mt19937 random (11);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    TTRUE_PEAK record;
    double expected_peak = 0;
    int32_t expected_index = 0;
    for (uint32_t idx = 0; idx < 3000; ++idx)
    {
        const int32_t w = record.ring_write;
        // slowly growing so new peaks keep coming
        const float mid = value (random) * (0.2f + idx * 3.0e-4f);
        trackTruePeak (record, mid, idx);

        const int32_t c = (w + 18) % 33;
        const float a = interpolateSinc (clampKernelPosition (c + 0.4, 33), record.ring, 33);
        const float b = interpolateSinc (clampKernelPosition (c + 0.6, 33), record.ring, 33);
        const double v = std::max ({ std::abs ((double) a), std::abs ((double) b), std::abs ((double) record.ring[c]) });
        if (v > expected_peak * (1 + 1e-6))
        {
            expected_peak = v;
            expected_index = (int32_t) idx - 16;
        }
        ASSERT_NEAR (record.peak, expected_peak, 1e-6 * expected_peak + 1e-9) << idx;
    }
    EXPECT_EQ (record.index, expected_index);
}

TEST (TruePeak, QuarterRateSine)
{
    // samples at +-0.707: the crest lies between them; measured once the ring is full
    // (the sudden start overshoots)
    const auto between = sine (11025.0, 44100.0, 1.0, two_pi / 8.0, 4096);
    TTRUE_PEAK record;
    for (uint32_t i = 0; i < between.size(); ++i)
    {
        if (i == 64)
            record.peak = 0;
        trackTruePeak (record, between[i], i);
    }
    EXPECT_NEAR (samplePeak (between), 0.7071f, 1e-4f);
    EXPECT_NEAR (record.peak, 0.99, 0.01);

    // crest on a sample: the estimates at +0.4 and +0.6 read 0.81 (-1.84 dB); the sample itself counts
    const auto on_sample = sine (11025.0, 44100.0, 1.0, two_pi / 4.0, 4096);
    const auto crest = follow (on_sample);
    EXPECT_GE (crest.peak, (double) samplePeak (on_sample));
    EXPECT_NEAR (crest.peak, 1.0, 1e-6);
}

TEST (TruePeak, PeakIndexSignAndHold)
{
    std::vector<float> impulse (50000, 0.0f);
    impulse[100] = -0.8f;
    TTRUE_PEAK record;
    // the impulse reaches the centre slot 15 samples after it was written
    for (uint32_t i = 0; i < 115; ++i)
        trackTruePeak (record, impulse[i], i);
    EXPECT_LT (record.peak, 0.8);   // only its sinc tail so far
    trackTruePeak (record, 0.0f, 115);
    EXPECT_DOUBLE_EQ (record.peak, (double) 0.8f);
    EXPECT_EQ (record.sign, -1.0);
    EXPECT_EQ (record.index, 115 - 16);
    EXPECT_EQ (record.since_peak, 0);

    // hold-expired on the 44101st sample after the one that set the peak
    uint32_t idx = 116;
    for (; idx < 116 + 44100; ++idx)
        trackTruePeak (record, 0.0f, idx);
    EXPECT_EQ (record.hold_expired, 0);
    trackTruePeak (record, 0.0f, idx++);
    EXPECT_EQ (record.hold_expired, 1);
    EXPECT_DOUBLE_EQ (record.peak, (double) 0.8f);   // holds while not decaying

    record.decaying = 1;
    for (int i = 0; i < 100; ++i)
        trackTruePeak (record, 0.0f, idx++);
    EXPECT_NEAR (record.peak, 0.8f * std::pow (0.9999, 100), 1e-12);

    // a new peak clears both flags; the index is not wrapped while the trace index is below 16
    TTRUE_PEAK early;
    trackTruePeak (early, 0.5f, 3);   // enters the ring; its sinc tail shows already
    EXPECT_GT (early.peak, 0.0);
    EXPECT_EQ (early.index, 3 - 16);
}

TEST (TruePeak, BrokenWriteIndexIsReset)
{
    TTRUE_PEAK record;
    record.ring_write = 1000;
    trackTruePeak (record, 0.25f, 0);
    EXPECT_EQ (record.ring[0], 0.25f);
    EXPECT_EQ (record.ring_write, 1);
    record.ring_write = -3;
    trackTruePeak (record, 0.5f, 1);
    EXPECT_EQ (record.ring[0], 0.5f);
}

TEST (TruePeak, AgreesWithLibebur128UpToAQuarterOfTheRate)
{
    double worst_below = 0, worst_above = 0;
    for (double rate : { 44100.0, 48000.0 })
        for (double frequency : { 100.0, 997.0, 3000.0, 5512.5, 7000.0, 9000.0, 10000.0, rate / 4.0 })
            for (double phase : { 0.0, 0.3, 0.785398, 1.2, 2.0 })
            {
                const auto mid = sine (frequency, rate, 0.5, phase, 8192);
                const auto record = follow (mid);

                ebur128_state* state = ebur128_init (2, (unsigned long) rate, EBUR128_MODE_TRUE_PEAK);
                ASSERT_NE (state, nullptr);
                std::vector<float> stereo (mid.size() * 2);
                for (size_t i = 0; i < mid.size(); ++i)
                    stereo[2 * i] = stereo[2 * i + 1] = mid[i];
                ebur128_add_frames_float (state, stereo.data(), mid.size());
                double reference = 0;
                ebur128_true_peak (state, 0, &reference);
                ebur128_destroy (&state);

                worst_below = std::min (worst_below, toDb (record.peak) - toDb (reference));
                worst_above = std::max (worst_above, toDb (record.peak) - toDb (reference));
                EXPECT_NEAR (toDb (record.peak), toDb (reference), 0.5) << rate << " Hz rate, " << frequency << " Hz, phase " << phase;
                EXPECT_GE (record.peak, (double) samplePeak (mid)) << rate << " " << frequency << " " << phase;
            }
    std::printf ("true peak against libebur128: %.3f .. %+.3f dB\n", worst_below, worst_above);
}
