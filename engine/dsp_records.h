// The meter records of the store: zero-crossing counters, envelope followers and the
// TDSP bundle of peaks, true peaks, loudness meters and envelopes per position.
// Written by the audio thread of the position's owner (see docs/threads.md); read by the views.
#pragma once

#include "engine/true_peak.h"
#include "engine/loudness_meter.h"
#include "engine/handover.h"
#include "engine/relaxed.h"

#include <cstdint>

// A third-order Butterworth low-pass at 0.001 x the sample rate followed by an
// upward-zero-crossing period counter. The coefficients do not depend on the rate.
struct TZERO_CROSS
{
    TZERO_CROSS();

    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, a1 = 0, a2 = 0, a3 = 0;
    double s1 = 0, s2 = 0, s3 = 0;
    int32_t count = 0;
    double previous = 0;
    int32_t period = 10;
};

// One-channel peak envelope follower (attack 0.1 ms, release 5 ms).
struct TENVELOPE
{
    double exponent = 0;       // -2 pi 1000 / sample rate
    double attack_coef = 0;
    double release_coef = 0;
    double state = 0;
    float value = 0;

    void prepare (double sampleRate);
    void process (float mid) noexcept
    {
        const double x = mid < 0 ? -(double) mid : (double) mid;
        const double c = x > state ? attack_coef : release_coef;
        state = x + c * (state - x);
        relaxedStore (value, (float) state);   // the views read it
        if (state > -1e-8 && state < 1e-8)
            state = 0;
    }
};

struct TDSP
{
    TDSP();

    TPEAK peak_sum;
    TPEAK peaks[16];
    TTRUE_PEAK true_peak_sum;
    TTRUE_PEAK true_peaks[16];
    TZERO_CROSS zero_cross_sum;
    TZERO_CROSS zero_cross[16];
    TLOUDNESS loudness_sum;
    TLOUDNESS loudness[16];
    TENVELOPE envelopes[16];
    uint8_t show_lufs = 0;

    // A view asks (message thread) and the audio block recording the position takes it: it
    // zeroes the peak and true-peak value and index that only it writes (docs/threads.md).
    TREQUEST peak_reset[16];
    TREQUEST peak_reset_sum;   // the same for the sum's peaks, taken by the sum owner's block

    // Host or message thread: sets up the 16 envelope followers for a rate and zeroes them.
    void prepare (double sampleRate);

    // Any thread: asks the 17 loudness meters (sum and 16 positions) to start again; each
    // meter's audio thread carries it out at its next block (docs/threads.md, rule 4).
    void requestLoudnessResets() noexcept
    {
        loudness_sum.requestReset();
        for (auto& meter : loudness)
            meter.requestReset();
    }
};
