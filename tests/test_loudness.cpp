// The loudness meter against libebur128 on the EBU Tech 3341 / 3342 signals a stereo meter can run.
#include "engine/loudness_meter.h"
#include "engine/relaxed.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace
{
// 2π to double precision, so the sine phase stays exact over long signals.
constexpr double two_pi = 6.283185307179586;

// One stretch of the test signal: a level in dBFS held for a number of seconds.
struct TSEGMENT
{
    double dbfs;
    double seconds;
};

// A stereo 1 kHz sine, both channels alike, stepping through the segments without a phase jump.
std::vector<float> steppedSine (const std::vector<TSEGMENT>& segments, double rate, double frequency = 1000.0)
{
    // i runs on across segments without resetting, so each level change keeps the phase. For
    // example, −20 dBFS gives amplitude 10^(−20/20) = 0.1, and 20 s at 48000 Hz gives 960000
    // samples. llround turns 20.1 s at 44100 Hz into 886410 samples.
    std::vector<float> samples;
    size_t i = 0;
    for (const auto& segment : segments)
    {
        const double amplitude = std::pow (10.0, segment.dbfs / 20.0);
        const auto count = (size_t) std::llround (segment.seconds * rate);
        for (size_t end = i + count; i < end; ++i)
            samples.push_back ((float) (amplitude * std::sin (two_pi * frequency * (double) i / rate)));
    }
    return samples;
}

// Wraps libebur128 as a stereo meter with momentary, short-term, integrated and range all enabled,
// for use as the yardstick.
struct TREFERENCE
{
    explicit TREFERENCE (double rate)
        : state (ebur128_init (2, (unsigned long) rate, EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA))
    {
    }
    ~TREFERENCE() { ebur128_destroy (&state); }

    void add (const float* mono, size_t count)
    {
        // The mono input is written to both slots of each interleaved pair, so the reference sees
        // the same two identical channels that feedStereo gives our meter.
        interleaved.resize (count * 2);
        for (size_t i = 0; i < count; ++i)
            interleaved[2 * i] = interleaved[2 * i + 1] = mono[i];
        ebur128_add_frames_float (state, interleaved.data(), count);
    }
    // Each query returns the reference's current reading: LUFS for the first three, LU for the
    // range.
    double momentary() { double v; ebur128_loudness_momentary (state, &v); return v; }
    double shortTerm() { double v; ebur128_loudness_shortterm (state, &v); return v; }
    double integrated() { double v; ebur128_loudness_global (state, &v); return v; }
    double range() { double v; ebur128_loudness_range (state, &v); return v; }

    ebur128_state* state;
    std::vector<float> interleaved;
};

void feedStereo (TLOUDNESS& meter, const float* mono, int32_t count)
{
    // The same buffer serves as both channels, so the meter sees stereo with identical left and
    // right.
    const float* channels[2] = { mono, mono };
    meter.processBlock (channels, 2, count);
}

struct TCOMPARISON
{
    // The worst fields keep the largest absolute difference, in LU, seen across all steps that
    // count.
    double worst_momentary = 0, worst_short_term = 0;
    double integrated = 0, reference_integrated = 0, range = 0, reference_range = 0;
};

// Feeds both meters 100 ms at a time (our meter in blocks of 512 inside), comparing momentary
// and short-term once their windows are full, then integrated and range at the end.
TCOMPARISON compareWithReference (const std::vector<float>& mono, double rate)
{
    TLOUDNESS meter;
    EXPECT_TRUE (meter.prepareToPlay (rate, 2, 512, 60));
    TREFERENCE reference (rate);
    TCOMPARISON result;

    // A step is 100 ms: 4800 samples at 48 kHz or 4410 at 44.1 kHz. A tail shorter than one step
    // is never fed. Inside a step, blocks are at most 512 samples, so 4800 splits into nine blocks
    // of 512 and one of 192.
    const auto step = (size_t) (rate / 10.0);
    for (size_t done = 0, steps = 1; done + step <= mono.size(); done += step, ++steps)
    {
        for (size_t i = 0; i < step; i += 512)
            feedStereo (meter, mono.data() + done + i, (int32_t) std::min<size_t> (512, step - i));
        reference.add (mono.data() + done, step);

        const double m = reference.momentary(), s = reference.shortTerm();
        // steps counts the 100 ms steps fed so far. Momentary is compared from the 4th step on
        // (its 400 ms window is full) and short-term from the 30th (3 s). A reference reading at
        // or below −100 is skipped.
        if (steps >= 4 && m > -100)
            result.worst_momentary = std::max (result.worst_momentary, std::abs (meter.getMomentary() - m));
        if (steps >= 30 && s > -100)
            result.worst_short_term = std::max (result.worst_short_term, std::abs (meter.getShortTerm() - s));
    }
    // Integrated and range are read once, after the last whole step.
    result.integrated = meter.getIntegrated();
    result.reference_integrated = reference.integrated();
    result.range = meter.getRange();
    result.reference_range = reference.range();
    return result;
}

// One reference signal, built from its segments, with the values its definition expects.
struct TCASE
{
    const char* name;
    std::vector<TSEGMENT> segments;
    double integrated;   // expected by the test signal's definition (NAN: none)
    double range;        // expected by the test signal's definition (NAN: none)
    // libebur128 takes a short-term value once a second, we take one every 100 ms: where the
    // distribution is mostly the fade between two levels, the percentiles differ by more than
    // sampling noise, so such a case checks the range against its own bound instead
    double range_at_most = NAN;
};

// Built once as a static and shared by the 48 kHz and 44.1 kHz tests.
const std::vector<TCASE>& referenceCases()
{
    static const std::vector<TCASE> cases = {
        { "sine -20 dBFS", { { -20, 20 } }, -20, NAN },
        { "sine -30 dBFS", { { -30, 20 } }, -30, NAN },
        { "3341 case 1", { { -23, 20 } }, -23, NAN },
        { "3341 case 2", { { -33, 20 } }, -33, NAN },
        { "3341 case 3", { { -36, 10 }, { -23, 60 }, { -36, 10 } }, -23, NAN },
        { "3341 case 4", { { -72, 10 }, { -36, 10 }, { -23, 60 }, { -36, 10 }, { -72, 10 } }, -23, NAN },
        { "3341 case 5", { { -26, 20 }, { -20, 20.1 }, { -26, 20 } }, -23, NAN },
        { "3342 case 1", { { -20, 20 }, { -30, 20 } }, NAN, 10 },
        { "3342 case 2", { { -20, 20 }, { -15, 20 } }, NAN, 5 },
        { "3342 case 3", { { -40, 20 }, { -20, 20 } }, NAN, 20 },
        { "3342 case 4", { { -50, 20 }, { -35, 20 }, { -20, 20 }, { -35, 20 }, { -50, 20 } }, NAN, 15 },
        // the relative gates lie below -70: only the absolute gate keeps the quiet part out
        { "gates below -70", { { -66, 10 }, { -74, 20 } }, -66, NAN, 2.5 },
    };
    return cases;
}

void checkReferenceCases (double rate)
{
    // Every case runs at the given rate against a fresh meter and reference. The printf logs every
    // difference, passing or not, so margins can be inspected.
    for (const auto& c : referenceCases())
    {
        const auto r = compareWithReference (steppedSine (c.segments, rate), rate);
        SCOPED_TRACE (std::string (c.name) + " at " + std::to_string ((int) rate) + " Hz");
        std::printf ("%-16s %5.0f Hz: M %.3f S %.3f I %.2f/%.2f (%.3f) LRA %.2f/%.2f (%.3f)\n", c.name, rate,
                     r.worst_momentary, r.worst_short_term, r.integrated, r.reference_integrated,
                     r.integrated - r.reference_integrated, r.range, r.reference_range, r.range - r.reference_range);
        // Momentary, short-term and integrated must each lie within 0.1 LU of libebur128. Range
        // must lie within 0.2 LU, unless the case gives its own upper bound.
        EXPECT_LE (r.worst_momentary, 0.1);
        EXPECT_LE (r.worst_short_term, 0.1);
        EXPECT_NEAR (r.integrated, r.reference_integrated, 0.1);
        if (std::isnan (c.range_at_most))
        {
            EXPECT_NEAR (r.range, r.reference_range, 0.2);
        }
        else
        {
            EXPECT_LE (r.range, c.range_at_most);   // the -74 dBFS part stays out
        }
        // The expected values from the signal's definition are checked as well, only where the
        // case gives one.
        if (! std::isnan (c.integrated))
        {
            EXPECT_NEAR (r.integrated, c.integrated, 0.1);
        }
        if (! std::isnan (c.range))
        {
            EXPECT_NEAR (r.range, c.range, 1.0);   // the Tech 3342 tolerance
        }
    }
}
}

TEST (Loudness, BinsPerSecondTable)
{
    // In each row the bins per second are a multiple of ten and divide the rate exactly. For
    // example, 22050 Hz cannot split into 60 bins (367.5 samples), so it gets 70 bins of 315
    // samples. 32000 Hz gets 80 bins of 400. 100 Hz gets 10 bins of 10.
    const struct { double rate; int32_t desired, bins_per_second, samples_per_bin; } cases[] = {
        { 48000, 60, 60, 800 }, { 44100, 60, 60, 735 }, { 22050, 60, 70, 315 }, { 44100, 20, 20, 2205 },
        { 96000, 60, 60, 1600 }, { 88200, 60, 60, 1470 }, { 32000, 60, 80, 400 }, { 48000, 1, 10, 4800 },
        { 100, 60, 10, 10 },
    };
    for (const auto& c : cases)
    {
        TLOUDNESS meter;
        ASSERT_TRUE (meter.prepareToPlay (c.rate, 2, 512, c.desired)) << c.rate;
        EXPECT_EQ (meter.getBinsPerSecond(), c.bins_per_second) << c.rate << " " << c.desired;
        EXPECT_EQ (meter.getSamplesPerBin(), c.samples_per_bin) << c.rate << " " << c.desired;
        // The meter keeps three seconds of bins. The 400 ms and 100 ms counts derive from the bins
        // per second: at 60 they are 24 and 6.
        EXPECT_EQ (meter.bin_count, 3 * c.bins_per_second);
        EXPECT_EQ (meter.bins_in_400ms, (int32_t) (c.bins_per_second * 0.4));
        EXPECT_EQ (meter.bins_in_100ms, (int32_t) (c.bins_per_second * 0.1));
    }

    // the constructor prepares for 44.1 kHz stereo at 20 bins per second
    TLOUDNESS fresh;
    // 44100 / 20 = 2205 samples per bin, 60 bins in three seconds, 8 bins per 400 ms and 2 per 100
    // ms.
    EXPECT_EQ (fresh.getSamplesPerBin(), 2205);
    EXPECT_EQ (fresh.bin_count, 60);
    EXPECT_EQ (fresh.bins_in_400ms, 8);
    EXPECT_EQ (fresh.bins_in_100ms, 2);
    // −300 is the reading for "not measured yet", and the range reads 0 in the same state.
    for (float value : { fresh.getIntegrated(), fresh.getShortTerm(), fresh.getMaxShortTerm(), fresh.getMomentary(),
                         fresh.getMaxMomentary() })
        EXPECT_EQ (value, -300.0f);
    EXPECT_EQ (fresh.getRange(), 0.0f);
}

TEST (Loudness, RefusesBadPreparations)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // The refused inputs are a zero, negative, NaN or infinite rate, a rate of 5 Hz or 10^12 Hz,
    // and 0, −1 or 1000 channels.
    const struct { double rate; int32_t channels; } refused[] = {
        { 0, 2 }, { -48000, 2 }, { nan, 2 }, { inf, 2 }, { 5, 2 }, { 1.0e12, 2 }, { 48000, 0 }, { 48000, -1 }, { 48000, 1000 },
    };
    for (const auto& c : refused)
    {
        TLOUDNESS meter;
        ASSERT_TRUE (meter.prepareToPlay (48000, 2, 512, 60));
        EXPECT_FALSE (meter.prepareToPlay (c.rate, c.channels, 512, 60)) << c.rate << " " << c.channels;
        // 800 samples per bin and two channels are what the 48 kHz stereo preparation just before
        // set up.
        EXPECT_EQ (meter.getSamplesPerBin(), 800);   // the previous preparation stands
        EXPECT_EQ (meter.channels_prepared, 2);
    }
    // an odd block size is held to something usable
    TLOUDNESS meter;
    // A block size of zero or below is still accepted, and a later block of a whole second
    // measures correctly.
    EXPECT_TRUE (meter.prepareToPlay (48000, 2, 0, 60));
    EXPECT_TRUE (meter.prepareToPlay (48000, 2, -5, 60));
    const auto sine = steppedSine ({ { -20, 1 } }, 48000);
    feedStereo (meter, sine.data(), (int32_t) sine.size());
    EXPECT_NEAR (meter.getMomentary(), -20.0f, 0.1f);
}

TEST (Loudness, KWeightingCoefficients)
{
    TLOUDNESS meter;
    ASSERT_TRUE (meter.prepareToPlay (48000, 2, 512, 60));
    // At 48 kHz the K-weighting coefficients must match the stored constants exactly, not just
    // closely.
    EXPECT_EQ (meter.pre_filter.b0, 1.53512485958697);
    EXPECT_EQ (meter.pre_filter.a2, 0.73248077421585);
    EXPECT_EQ (meter.rlb_filter.a1, -1.99004745483398);

    // re-derived for another rate, the 48 kHz coefficients come back at 48 kHz
    SecondOrderIIRFilter shelf (1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585);
    // The factor 1 + 1e-12 makes the rate differ from 48000 exactly, and the coefficients derived
    // for it must land within 1e-9 of the 48 kHz set.
    shelf.prepareToPlay (48000.0 * (1.0 + 1e-12), 1);
    EXPECT_NEAR (shelf.b0, 1.53512485958697, 1e-9);
    EXPECT_NEAR (shelf.b1, -2.69169618940638, 1e-9);
    EXPECT_NEAR (shelf.b2, 1.19839281085285, 1e-9);
    EXPECT_NEAR (shelf.a1, -1.69065929318241, 1e-9);
    EXPECT_NEAR (shelf.a2, 0.73248077421585, 1e-9);
}

TEST (Loudness, BinsHoldTheSquaresOfBothStages)
{
    // the meter's bin equals the two filters run one after the other over a buffer, then squared
    for (double rate : { 44100.0, 48000.0 })
    {
        // 0.01 s is 441 samples at 44.1 kHz and 480 at 48 kHz, well under one bin of 735 or 800.
        // Everything fed therefore stays in the first bin of each channel.
        const auto sine = steppedSine ({ { -12, 0.01 } }, rate, 3000.0);
        const auto n = (int32_t) sine.size();   // less than one bin
        TLOUDNESS meter;
        ASSERT_TRUE (meter.prepareToPlay (rate, 2, 128, 60));
        feedStereo (meter, sine.data(), n);

        SecondOrderIIRFilter pre (1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585);
        SecondOrderIIRFilter rlb (1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621);
        pre.prepareToPlay (rate, 1);
        rlb.prepareToPlay (rate, 1);
        juce::AudioBuffer<float> buffer (1, n);
        buffer.copyFrom (0, 0, sine.data(), n);
        pre.processBlock (buffer);
        rlb.processBlock (buffer);
        double energy = 0;
        for (int32_t i = 0; i < n; ++i)
            energy += buffer.getSample (0, i) * buffer.getSample (0, i);

        // bins[channel][0] must equal the filtered energy to a relative 1e-12, for both channels,
        // since both got the same samples.
        EXPECT_NEAR (meter.bins[0][0], energy, 1e-12 * energy) << rate;
        EXPECT_NEAR (meter.bins[1][0], energy, 1e-12 * energy) << rate;
    }
}

TEST (Loudness, SineReadsItsLevel)
{
    // 997 Hz at -20 dBFS: both channels read -20 LUFS, one channel alone -23
    for (double rate : { 44100.0, 48000.0 })
    {
        // 3.2 s gives the 3 s short-term window enough to fill.
        const auto sine = steppedSine ({ { -20, 3.2 } }, rate, 997.0);
        TLOUDNESS both;
        ASSERT_TRUE (both.prepareToPlay (rate, 2, 512, 60));
        feedStereo (both, sine.data(), (int32_t) sine.size());
        EXPECT_NEAR (both.getMomentary(), -20.0f, 0.05f) << rate;
        EXPECT_NEAR (both.getShortTerm(), -20.0f, 0.05f) << rate;
        EXPECT_NEAR (both.getIntegrated(), -20.0f, 0.05f) << rate;
        EXPECT_NEAR (both.getMaxMomentary(), -20.0f, 0.05f) << rate;

        TLOUDNESS left;
        ASSERT_TRUE (left.prepareToPlay (rate, 2, 512, 60));
        const float* one[1] = { sine.data() };
        left.processBlock (one, 1, (int32_t) sine.size());   // a buffer narrower than prepared
        // One channel alone carries half the energy: 10·log10(0.5) ≈ −3.01, so −20 becomes −23.01.
        EXPECT_NEAR (left.getIntegrated(), -23.01f, 0.05f) << rate;
    }
}

TEST (Loudness, ReferenceCasesAt48k) { checkReferenceCases (48000.0); }
TEST (Loudness, ReferenceCasesAt44k1) { checkReferenceCases (44100.0); }

TEST (Loudness, ResetCountsOnlyWholeWindowsAfterIt)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        TLOUDNESS meter;
        ASSERT_TRUE (meter.prepareToPlay (rate, 2, 512, 60));
        const auto before = steppedSine ({ { -20, 5 } }, rate);
        feedStereo (meter, before.data(), (int32_t) before.size());
        EXPECT_GT (meter.getIntegrated(), -21.0f);

        meter.requestReset();   // taken by the next block
        // The request is only taken by the next block, so readings before that still show the old
        // signal.
        EXPECT_GT (meter.getIntegrated(), -21.0f);

        // the next 300 ms: integrated and range still unmeasured
        const auto after = steppedSine ({ { -40, 8 }, { -30, 12 } }, rate);
        // 300 ms is 13230 samples at 44.1 kHz and 14400 at 48 kHz. This is short of the 400 ms
        // window that integrated and range need.
        const auto third = (int32_t) (rate * 0.3);
        feedStereo (meter, after.data(), third);
        EXPECT_EQ (meter.getIntegrated(), -300.0f);
        EXPECT_EQ (meter.getRange(), 0.0f);
        // The new signal starts at −40, so a maximum still near −20 would show the maxima were not
        // cleared.
        EXPECT_LT (meter.getMaxMomentary(), -30.0f);   // the maxima restarted too

        feedStereo (meter, after.data() + third, (int32_t) after.size() - third);

        // The reference sees only the signal after the reset, so agreement proves nothing from
        // before it remains. The −40 to −30 step gives a range of 10 LU.
        TREFERENCE reference (rate);
        reference.add (after.data(), after.size());
        EXPECT_NEAR (meter.getIntegrated(), reference.integrated(), 0.1) << rate;
        EXPECT_NEAR (meter.getRange(), reference.range(), 0.2) << rate;
        EXPECT_NEAR (meter.getRange(), 10.0f, 0.2f) << rate;
    }
}

TEST (Loudness, BlockLengthDoesNotMatter)
{
    const auto sine = steppedSine ({ { -30, 4 }, { -18, 4 } }, 48000.0, 440.0);
    float integrated[3], range[3], momentary[3];
    // The block sizes are 512, the prime 7919, and 2^20. The last is larger than the whole
    // 384000-sample signal, so it feeds everything in one call.
    const int32_t blocks[] = { 512, 7919, 1 << 20 };
    for (int b = 0; b < 3; ++b)
    {
        TLOUDNESS meter;
        ASSERT_TRUE (meter.prepareToPlay (48000, 2, 512, 60));
        for (size_t done = 0; done < sine.size(); done += (size_t) blocks[b])
            feedStereo (meter, sine.data() + done, (int32_t) std::min (sine.size() - done, (size_t) blocks[b]));
        integrated[b] = meter.getIntegrated();
        range[b] = meter.getRange();
        momentary[b] = meter.getMomentary();
    }
    for (int b = 1; b < 3; ++b)
    {
        EXPECT_NEAR (integrated[b], integrated[0], 1e-4f);
        EXPECT_NEAR (range[b], range[0], 1e-4f);
        EXPECT_NEAR (momentary[b], momentary[0], 1e-4f);
    }
}

TEST (Loudness, ChannelsBeyondThePreparedAreIgnored)
{
    const auto sine = steppedSine ({ { -20, 2 } }, 48000.0);
    const std::vector<float> loud (sine.size(), 0.9f);
    TLOUDNESS meter;
    ASSERT_TRUE (meter.prepareToPlay (48000, 2, 512, 60));
    // Prepared for two channels, the meter gets four. The constant 0.9 channels would push the
    // reading far above −20 if they were counted.
    const float* four[4] = { sine.data(), sine.data(), loud.data(), loud.data() };
    meter.processBlock (four, 4, (int32_t) sine.size());
    EXPECT_NEAR (meter.getMomentary(), -20.0f, 0.05f);

    // a JUCE buffer works the same way
    juce::AudioBuffer<float> buffer (2, 4800);
    for (int ch = 0; ch < 2; ++ch)
        buffer.copyFrom (ch, 0, sine.data(), 4800);
    meter.processBlock (buffer);
    EXPECT_NEAR (meter.getMomentary(), -20.0f, 0.05f);
}

TEST (Loudness, SilenceAndNonFiniteInput)
{
    TLOUDNESS meter;
    ASSERT_TRUE (meter.prepareToPlay (48000, 2, 512, 60));
    // Four seconds of zeros leave every reading at the unmeasured −300, and the range at 0.
    const std::vector<float> silence (48000 * 4, 0.0f);
    feedStereo (meter, silence.data(), (int32_t) silence.size());
    EXPECT_EQ (meter.getMomentary(), -300.0f);
    EXPECT_EQ (meter.getShortTerm(), -300.0f);
    EXPECT_EQ (meter.getIntegrated(), -300.0f);
    EXPECT_EQ (meter.getRange(), 0.0f);

    // a NaN or an infinity drops its chunk; the meter goes on measuring afterwards
    auto sine = steppedSine ({ { -20, 2 } }, 48000.0);
    // One NaN and one infinity land in two separate chunks early in the signal.
    sine[1000] = std::numeric_limits<float>::quiet_NaN();
    sine[5000] = std::numeric_limits<float>::infinity();
    feedStereo (meter, sine.data(), (int32_t) sine.size());
    EXPECT_NEAR (meter.getMomentary(), -20.0f, 0.05f);
    EXPECT_TRUE (std::isfinite (meter.getIntegrated()));
    EXPECT_NEAR (meter.getIntegrated(), -20.0f, 0.5f);   // the two dropped chunks pull it down a little
}

// range_low and range_high are public atomics, so the test can store any pair of ends directly.
TEST (Loudness, RangeIsHighMinusLow)
{
    TLOUDNESS meter;
    ASSERT_TRUE (meter.prepareToPlay (48000, 2, 512, 60));
    EXPECT_EQ (meter.getRange(), 0.0f);   // both ends unmeasured

    // a reader that sees only one end measured yet reads no range either
    const struct { float low, high, range; } ends[] = {
        { -300, -300, 0 }, { -30, -300, 0 }, { -300, -20, 0 }, { -30, -20, 10 }, { -25.5f, -25.5f, 0 }, { -61.2f, -8.7f, 52.5f },
    };
    for (const auto& e : ends)
    {
        meter.range_low.store (e.low);
        meter.range_high.store (e.high);
        EXPECT_NEAR (meter.getRange(), e.range, 1e-4f) << e.low << " " << e.high;
    }

    // measured: the ends the meter found, their difference
    meter.reset();
    const auto sine = steppedSine ({ { -20, 20 }, { -30, 20 } }, 48000.0);
    feedStereo (meter, sine.data(), (int32_t) sine.size());
    const float low = meter.range_low.load(), high = meter.range_high.load();
    EXPECT_GT (low, -300.0f);
    // The range must be exactly the difference of the two stored ends, with no separate
    // computation.
    EXPECT_EQ (meter.getRange(), high - low);
    EXPECT_NEAR (meter.getRange(), 10.0f, 0.2f);

    meter.requestReset();   // taken by the next block: unmeasured again
    // One 512-sample block is enough for the reset to be taken.
    feedStereo (meter, sine.data(), 512);
    EXPECT_EQ (meter.getRange(), 0.0f);
}

TEST (Loudness, ResetAndPrepareFromOtherThreads)
{
    // audio thread measuring, message thread resetting and reading, host thread re-preparing
    TLOUDNESS meter;
    ASSERT_TRUE (meter.prepareToPlay (48000, 2, 512, 60));
    const auto sine = steppedSine ({ { -20, 1 } }, 48000.0);
    std::atomic<bool> stop { false };

    std::thread audio ([&] {
        // done wraps modulo size − 512, so each 512-sample read stays inside the one-second sine.
        for (size_t done = 0; ! stop.load(); done = (done + 512) % (sine.size() - 512))
            feedStereo (meter, sine.data() + done, 512);
    });
    std::thread message ([&] {
        while (! stop.load())
        {
            meter.requestReset();
            // volatile keeps the three reads from being optimised away.
            volatile float sink = meter.getIntegrated() + meter.getRange() + meter.getMomentary();
            (void) sink;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });
    for (int i = 0; i < 20; ++i)
    {
        // Re-preparing alternates between 44.1 and 48 kHz, with block sizes from 256 up to 1472,
        // while the other two threads keep running.
        ASSERT_TRUE (meter.prepareToPlay (i % 2 == 0 ? 44100.0 : 48000.0, 2, 256 + 64 * i, 60));
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    stop.store (true);
    audio.join();
    message.join();

    // After the threads stop, a fresh preparation must measure −20 again. This shows the
    // concurrent traffic left the meter usable.
    ASSERT_TRUE (meter.prepareToPlay (48000, 2, 512, 60));
    feedStereo (meter, sine.data(), (int32_t) sine.size());
    EXPECT_NEAR (meter.getMomentary(), -20.0f, 0.05f);
}

TEST (Loudness, SharedInputMeasuresAsPrivateInputWhileAnotherThreadClearsIt)
{
    // The sum's loudness reads the sum's trace, which a group change clears on the message
    // thread meanwhile: loaded value by value, it measures what it loaded (and, under the
    // thread sanitizer, races with nothing).
    const auto sine = steppedSine ({ { -23, 2 } }, 48000.0);
    std::vector<float> trace (sine);
    TLOUDNESS shared, reference;
    ASSERT_TRUE (shared.prepareToPlay (48000, 2, 512, 60));
    ASSERT_TRUE (reference.prepareToPlay (48000, 2, 512, 60));
    std::atomic<bool> stop { false };
    // Zeroes the shared trace over and over with relaxedStore while the meter reads it. Readings
    // from this first pass are not checked.
    std::thread clearing ([&] {
        while (! stop.load())
            for (auto& sample : trace)
                relaxedStore (sample, 0.0f);
    });
    for (size_t done = 0; done + 512 <= trace.size(); done += 512)
    {
        const float* channels[2] = { trace.data() + done, trace.data() + done };
        // The trailing true selects the shared-input path, which loads each sample as described
        // above.
        shared.processBlock (channels, 2, 512, true);
    }
    stop.store (true);
    clearing.join();

    // With nothing clearing, the shared and the private loads measure alike.
    for (size_t i = 0; i < trace.size(); ++i)
        relaxedStore (trace[i], sine[i]);
    shared.reset();
    for (size_t done = 0; done + 512 <= trace.size(); done += 512)
    {
        const float* channels[2] = { trace.data() + done, trace.data() + done };
        shared.processBlock (channels, 2, 512, true);
        feedStereo (reference, sine.data() + done, 512);
    }
    // Exact equality: the shared path must compute the same readings as the private one, not just
    // close ones.
    EXPECT_EQ (shared.getMomentary(), reference.getMomentary());
    EXPECT_EQ (shared.getIntegrated(), reference.getIntegrated());
    EXPECT_NEAR (shared.getIntegrated(), -23.0f, 0.1f);
}
