// Loudness meter after ITU-R BS.1770-4 and EBU Tech 3342: momentary (400 ms), short-term (3 s)
// and integrated loudness in LUFS, their maxima, and the loudness range in LU.
//
// Threads (see docs/threads.md):
//   prepareToPlay              host thread (never an audio thread): allocates everything, behind `handover`
//   processBlock               audio thread of the meter's owner: allocates nothing, skips while a prepare runs
//   requestReset               any thread: the reset is carried out by the next processBlock
//   reset                      the thread that owns the meter exclusively (prepare, tests)
//   getters                    any thread, without a lock (a value may be one bin old)
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/handover.h"

// One biquad section with per-channel state. The coefficients are given at 48 kHz and
// re-derived for other rates from the analog prototype they imply.
class SecondOrderIIRFilter
{
public:
    SecondOrderIIRFilter (double b0, double b1, double b2, double a1, double a2);
    virtual ~SecondOrderIIRFilter() = default;

    // Host thread: sets the coefficients for `sampleRate` and allocates zeroed state per channel.
    virtual void prepareToPlay (double sampleRate, int32_t channels);
    virtual void releaseResources() {}

    // Audio thread: filters min(channels, buffer channels) channels in place.
    void processBlock (juce::AudioBuffer<float>& buffer) noexcept;
    // Audio thread: filters `n` samples of one channel in place.
    void processChannel (float* samples, int32_t n, int32_t channel) noexcept;
    // Audio thread: zeroes the state.
    void reset() noexcept;

    // coefficients at 48 kHz
    double b0_48k, b1_48k, b2_48k, a1_48k, a2_48k;
    // coefficients in use
    double b0, b1, b2, a1, a2;
    // analog prototype
    double q = 0, vh = 0, vb = 0, vl = 0, arctan_k = 0;
    int32_t channel_count = 0;
    std::vector<double> z1, z2;
};

class TLOUDNESS
{
public:
    // The histograms count blocks in 0.1 LU steps, preallocated from the absolute gate up;
    // louder blocks count in the top step.
    static constexpr int32_t histogram_lowest_key = -700;    // the absolute gate, -70 LUFS
    static constexpr int32_t histogram_highest_key = 1000;   // +100 LUFS
    static constexpr int32_t histogram_size = histogram_highest_key - histogram_lowest_key + 1;

    TLOUDNESS();

    // Host thread. Refuses (with a log line) a rate <= 0, a non-finite rate, a rate above 10 MHz
    // or too low for one sample per bin, and a channel count outside 1..64; the meter then keeps
    // its previous preparation. The block size only sizes the work buffer (held to 1..32768):
    // any block length is measured. Returns whether the preparation was taken.
    bool prepareToPlay (double rate, int32_t channels, int32_t blockSize, int32_t desiredBinsPerSecond);

    // Audio thread. Measures min(prepared, buffer) channels; any block length. `shared`: other
    // threads may write or clear the input meanwhile (the sum's trace), so it is loaded value
    // by value, relaxed.
    void processBlock (const juce::AudioBuffer<float>& input) noexcept;
    void processBlock (const float* const* channels, int32_t channel_count, int32_t samples, bool shared = false) noexcept;

    // Any thread: hands a reset to the audio thread (taken at the start of its next block).
    void requestReset() noexcept { reset_request.raise(); }
    // Owner only: clears every measurement in place (no allocation).
    void reset() noexcept;

    // LUFS, -300 while not measured yet.
    float getIntegrated() const noexcept   { return integrated.load (std::memory_order_relaxed); }
    float getShortTerm() const noexcept    { return short_term.load (std::memory_order_relaxed); }
    float getMaxShortTerm() const noexcept { return max_short_term.load (std::memory_order_relaxed); }
    float getMomentary() const noexcept    { return momentary.load (std::memory_order_relaxed); }
    float getMaxMomentary() const noexcept { return max_momentary.load (std::memory_order_relaxed); }
    // LU (range high - range low), 0 while not measured yet.
    float getRange() const noexcept;

    int32_t getSamplesPerBin() const noexcept { return samples_per_bin; }
    int32_t getBinsPerSecond() const noexcept { return bins_per_second; }

    // Computes the bins per second for a rate and a request (both already valid).
    static int32_t computeBinsPerSecond (double rate, int32_t desiredBinsPerSecond) noexcept;

    juce::AudioBuffer<float> work_buffer;          // the chunk being measured (prepared size)
    SecondOrderIIRFilter pre_filter;
    SecondOrderIIRFilter rlb_filter;
    int32_t bin_count = 0;                          // bins in 3 s
    int32_t samples_per_bin = 0;
    int32_t samples_in_all_bins = 0;
    int32_t bins_in_400ms = 0;
    int32_t samples_in_400ms = 0;
    int32_t bins_in_100ms = 0;
    int32_t step_counter = 1;                       // 1..bins_in_100ms
    int32_t step_count = 0;                         // 100 ms steps taken
    std::vector<std::vector<double>> bins;          // [channel][bin] sums of squared K-weighted samples
    int32_t current_bin = 0;
    int32_t samples_in_current_bin = 0;
    std::vector<double> mean_3s;                    // per channel
    std::vector<double> mean_400ms;                 // per channel
    std::vector<double> channel_weights;            // 1.0, 1.41 for channels 3 and 4
    int32_t gated_block_count = 0;
    double gated_sum = 0;
    double relative_gate = -70;
    int32_t range_block_count = 0;
    double range_sum = 0;
    double range_gate = -70;
    std::vector<int32_t> block_histogram;           // 400 ms loudness in 0.1 LU steps -> count
    // the outputs cross to the message thread: word-sized atomics, relaxed (a reader may see one bin old values)
    std::atomic<float> integrated { -300 };
    std::atomic<float> short_term { -300 }, max_short_term { -300 };
    std::atomic<float> momentary { -300 }, max_momentary { -300 };
    std::vector<int32_t> range_histogram;           // 3 s loudness in 0.1 LU steps -> count
    std::atomic<float> range_low { -300 }, range_high { -300 };

    int32_t bins_per_second = 0;
    int32_t channels_prepared = 0;
    int32_t bins_since_reset = 0;                   // completed bins (saturates at bin_count)
    int32_t block_histogram_top = histogram_lowest_key - 1;   // highest key present, or below the lowest
    int32_t range_histogram_top = histogram_lowest_key - 1;
    TREQUEST reset_request;                         // raised by any thread, taken by processBlock
    THANDOVER handover;                             // prepareToPlay against processBlock

private:
    void completeBin() noexcept;
    void step() noexcept;
    void updateIntegrated() noexcept;
    void updateRange() noexcept;
    double weightedMean (const std::vector<double>& means) const noexcept;
};
