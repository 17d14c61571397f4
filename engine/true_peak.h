// Peak-hold records and the true-peak (inter-sample) follower of the audio path.
// The records are plain and live inside the store; the follower keeps no memory of its own.
#pragma once

#include <cstdint>

// A peak-hold record: the largest |mid| since the last reset and where it occurred.
// Writer: the audio thread that records the position (or the sum owner).
// The overlay (message thread) reads it and sets `decaying` without a lock (docs/threads.md, rule 1).
struct TPEAK
{
    double  peak = 0.0;            // largest |mid| since the last reset
    int32_t index = 0;             // trace index where it occurred
    double  sign = 1.0;            // -1 for a negative peak
    int32_t hold_samples = 44100;
    int32_t since_peak = 0;        // samples since the peak
    uint8_t hold_expired = 0;      // set by the audio block once since_peak exceeds hold_samples
    uint8_t decaying = 0;          // set by the overlay; while set the peak decays by 0.9999 per sample
};

// The inter-sample peak: the seven peak-hold fields, then the ring of the last 33 mid samples
// that the sinc kernel reads. Same writer and readers as TPEAK.
struct TTRUE_PEAK : TPEAK
{
    static constexpr int32_t ring_size = 33;

    int32_t ring_write = 0;        // 0..32
    float   ring[ring_size] {};    // the last 33 mid samples
};

// Audio thread. One step of the true-peak follower for the mid sample `mid` written at trace
// index `trace_index`. The estimate is the largest of |sinc at +0.4|, |sinc at +0.6| and the
// sample itself, 15 samples back in the ring, so it never reads below the sample peak.
void trackTruePeak (TTRUE_PEAK& record, float mid, uint32_t trace_index) noexcept;
