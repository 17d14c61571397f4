// K-weighted loudness: bins of squared samples, 400 ms and 3 s windows, gated integration.
#include "engine/loudness_meter.h"

#include "engine/log.h"
#include "engine/relaxed.h"

#include <algorithm>
#include <cmath>

namespace
{
// Measures K-weighted loudness on the audio thread and publishes it through relaxed atomics.
// processBlock filters and squares each channel chunk by chunk, adding the energy to the current
// bin of a per-channel ring that holds three seconds of bins. Each completed bin refreshes the
// short-term (whole ring) and momentary (last 400 ms) readings, and every 100 ms of bins a gating
// block feeds the integrated and range histograms. prepareToPlay rebuilds everything under the
// handover, which makes processBlock skip, and a raised reset_request runs at the start of the
// next granted block.
constexpr float not_measured = -300.0f;
constexpr double absolute_gate = -70.0;
constexpr int32_t max_channels = 64;
// prepareToPlay refuses rates above this, as well as non-finite or non-positive ones.
constexpr double max_rate = 10.0e6;
constexpr int32_t max_block = 32768;   // larger blocks are measured in chunks of the work buffer

// The power whose loudness is key / 10 LUFS, for every histogram key.
struct TKEY_POWERS
{
    double power[TLOUDNESS::histogram_size];
};

// Key i holds 10^((key/10 + 0.691)/10), the inverse of loudnessOf: key -230 gives the power whose
// loudness is -23.0 LUFS. updateIntegrated averages these quantised powers rather than the exact
// block powers.
const TKEY_POWERS& getKeyPowers() noexcept
{
    static const TKEY_POWERS powers = [] {
        TKEY_POWERS built {};
        for (int32_t i = 0; i < TLOUDNESS::histogram_size; ++i)
            built.power[i] = std::pow (10.0, ((i + TLOUDNESS::histogram_lowest_key) / 10.0 + 0.691) / 10.0);
        return built;
    }();
    return powers;
}

// Evaluated during static initialisation, so the audio thread never builds the table on its first
// gated block.
const bool powers_built_at_load = (getKeyPowers(), true);

inline double loudnessOf (double weighted_mean) noexcept
{
    return -0.691 + 10.0 * std::log10 (weighted_mean);
}

inline float loudnessOrNotMeasured (double weighted_mean) noexcept
{
    // Zero, negative and NaN means all read as unmeasured; a positive mean below -300 LUFS is held
    // to -300 and so also reads as unmeasured.
    if (! (weighted_mean > 0.0))
        return not_measured;
    return static_cast<float> (std::max (loudnessOf (weighted_mean), static_cast<double> (not_measured)));
}

// round(10 x loudness), halves away from zero, held to the histogram
inline int32_t histogramKey (double loudness) noexcept
{
    // Example: -23.04 gives key -230, while -23.05 rounds away from zero to -231.
    const double key = std::round (10.0 * loudness);
    return static_cast<int32_t> (std::clamp (key, static_cast<double> (TLOUDNESS::histogram_lowest_key),
                                             static_cast<double> (TLOUDNESS::histogram_highest_key)));
}

// The first key of the histogram to count for a gate (trunc toward zero), never below the absolute gate.
inline int32_t gateKey (double gate) noexcept
{
    // Example: a gate of -33.27 gives key -332, so blocks stored at -33.2 and above count. The
    // upper clamp to highest + 1 leaves the counting loops empty when the gate lies above every
    // key.
    const double key = std::trunc (10.0 * gate);
    return static_cast<int32_t> (std::clamp (key, static_cast<double> (TLOUDNESS::histogram_lowest_key),
                                             static_cast<double> (TLOUDNESS::histogram_highest_key) + 1.0));
}

// Counts one gating block of weighted mean power `power` when it lies above the absolute gate:
// its count and sum, the relative gate `below` LU under their mean, its histogram step.
// Returns whether the gate now lies below the highest step, so that the histogram has something to read.
bool addGatedBlock (double power, double below, int32_t& count, double& sum, double& gate,
                    std::vector<int32_t>& histogram, int32_t& top) noexcept
{
    if (! (power > 0.0))
        return false;
    const double block = loudnessOf (power);
    // The sum and count used for the relative gate take only blocks above -70 LUFS, so silence
    // never lowers the gate.
    if (! (block > absolute_gate))
        return false;

    ++count;
    sum += power;
    gate = loudnessOf (sum / count) - below;

    const int32_t key = histogramKey (block);
    ++histogram[(size_t) (key - TLOUDNESS::histogram_lowest_key)];
    top = std::max (top, key);
    // Example: with the counted blocks averaging -20 LUFS and below = 10, the gate is -30; a top
    // key of -180 (-18.0) lies above it, so the caller reads the histogram.
    return gate < top / 10.0;
}

inline void storeMax (std::atomic<float>& maximum, float value) noexcept
{
    if (value > maximum.load (std::memory_order_relaxed))
        maximum.store (value, std::memory_order_relaxed);
}

// One sample through a biquad (transposed state w), as the filter runs it: outputs within 1e-8
// of zero become 0.
struct TBIQUAD_STEP
{
    double b0, b1, b2, a1, a2;

    explicit TBIQUAD_STEP (const SecondOrderIIRFilter& f) noexcept : b0 (f.b0), b1 (f.b1), b2 (f.b2), a1 (f.a1), a2 (f.a2) {}

    double operator() (double x, double& z1, double& z2) const noexcept
    {
        // The state holds the last two values of the intermediate w, not past outputs, so it stays
        // consistent only between calls that use this same form.
        const double w = x - a1 * z1 - a2 * z2;
        const double y = b1 * z1 + b0 * w + b2 * z2;
        z2 = z1;
        z1 = w;
        return std::abs (y) <= 1e-8 ? 0.0 : y;
    }
};

// Both K-weighting stages over n samples of one channel, in place, each sample becoming its square;
// returns the sum of the squares. Per sample exactly the two stages one after the other
// (each output rounded to float as the buffer holds it), fused so the two recursions overlap.
double kWeightAndSquare (SecondOrderIIRFilter& pre, SecondOrderIIRFilter& rlb, float* samples, int32_t n,
                         int32_t channel) noexcept
{
    // The coefficients are copied once per call and the channel's state is kept in locals, then
    // written back, so the loop never touches the vectors.
    const TBIQUAD_STEP pre_step (pre), rlb_step (rlb);
    double p1 = pre.z1[(size_t) channel], p2 = pre.z2[(size_t) channel];
    double r1 = rlb.z1[(size_t) channel], r2 = rlb.z2[(size_t) channel];
    double energy = 0.0;

    for (int32_t i = 0; i < n; ++i)
    {
        // Rounding the first stage's output to float makes the result match processChannel
        // followed by a second processChannel over the same buffer.
        const auto between = static_cast<float> (pre_step (samples[i], p1, p2));
        const auto y = static_cast<float> (rlb_step (between, r1, r2));
        const float square = y * y;
        samples[i] = square;
        energy += square;
    }

    pre.z1[(size_t) channel] = p1;
    pre.z2[(size_t) channel] = p2;
    rlb.z1[(size_t) channel] = r1;
    rlb.z2[(size_t) channel] = r2;
    return energy;
}

// kWeightAndSquare of channels `channel` (samples a) and `channel` + 1 (samples b) in one loop,
// each exactly as alone: the four recursions overlap. The energies go to energy_a and energy_b.
void kWeightAndSquarePair (SecondOrderIIRFilter& pre, SecondOrderIIRFilter& rlb, float* a, float* b, int32_t n,
                           int32_t channel, double& energy_a, double& energy_b) noexcept
{
    const TBIQUAD_STEP pre_step (pre), rlb_step (rlb);
    const auto first = (size_t) channel, second = first + 1;
    // Each channel keeps its own slot in both filters, so interleaving the two channels changes
    // nothing in either result.
    double pa1 = pre.z1[first], pa2 = pre.z2[first], ra1 = rlb.z1[first], ra2 = rlb.z2[first];
    double pb1 = pre.z1[second], pb2 = pre.z2[second], rb1 = rlb.z1[second], rb2 = rlb.z2[second];
    double ea = 0.0, eb = 0.0;

    for (int32_t i = 0; i < n; ++i)
    {
        const auto between_a = static_cast<float> (pre_step (a[i], pa1, pa2));
        const auto between_b = static_cast<float> (pre_step (b[i], pb1, pb2));
        const auto ya = static_cast<float> (rlb_step (between_a, ra1, ra2));
        const auto yb = static_cast<float> (rlb_step (between_b, rb1, rb2));
        const float square_a = ya * ya, square_b = yb * yb;
        a[i] = square_a;
        b[i] = square_b;
        ea += square_a;
        eb += square_b;
    }

    pre.z1[first] = pa1;
    pre.z2[first] = pa2;
    rlb.z1[first] = ra1;
    rlb.z2[first] = ra2;
    pre.z1[second] = pb1;
    pre.z2[second] = pb2;
    rlb.z1[second] = rb1;
    rlb.z2[second] = rb2;
    energy_a = ea;
    energy_b = eb;
}
}

//==============================================================================
SecondOrderIIRFilter::SecondOrderIIRFilter (double b0_, double b1_, double b2_, double a1_, double a2_)
    : b0_48k (b0_), b1_48k (b1_), b2_48k (b2_), a1_48k (a1_), a2_48k (a2_),
      b0 (b0_), b1 (b1_), b2 (b2_), a1 (a1_), a2 (a2_)
{
    // Recovers an analogue prototype from the 48 kHz coefficients: the pre-warped frequency as
    // arctan_k, the quality q, and the gains at DC (vl, where z = 1), at Nyquist (vh, where z =
    // -1) and in the band (vb). prepareToPlay rebuilds the biquad for another rate from these.
    const double k = std::sqrt ((a1_ + a2_ + 1.0) / (a2_ - a1_ + 1.0));
    q = k / ((2.0 - 2.0 * a2_) / (a2_ - a1_ + 1.0));
    arctan_k = std::atan (k);
    vl = (b0_ + b1_ + b2_) / (a1_ + a2_ + 1.0);
    vh = (b0_ - b1_ + b2_) / (a2_ - a1_ + 1.0);
    vb = (b0_ - b2_) / (1.0 - a2_);
}

void SecondOrderIIRFilter::prepareToPlay (double sampleRate, int32_t channels)
{
    // A negative count becomes zero channels, and every channel's state starts at zero.
    channel_count = std::max (channels, 0);
    z1.assign ((size_t) channel_count, 0.0);
    z2.assign ((size_t) channel_count, 0.0);

    // At exactly 48 kHz the constructor's coefficients are restored unaltered instead of passing
    // them through the tan and atan round trip.
    if (sampleRate == 48000.0)
    {
        b0 = b0_48k; b1 = b1_48k; b2 = b2_48k; a1 = a1_48k; a2 = a2_48k;
        return;
    }
    // Scales the pre-warped frequency by the rate ratio: at 96 kHz the angle arctan_k is halved
    // before the tangent is taken again.
    const double k = std::tan (arctan_k * 48000.0 / sampleRate);
    const double c = 1.0 / (1.0 + k / q + k * k);
    b0 = (vh + vb * k / q + vl * k * k) * c;
    b1 = 2.0 * (vl * k * k - vh) * c;
    b2 = (vh - vb * k / q + vl * k * k) * c;
    a1 = 2.0 * (k * k - 1.0) * c;
    a2 = (1.0 - k / q + k * k) * c;
}

void SecondOrderIIRFilter::processChannel (float* samples, int32_t n, int32_t channel) noexcept
{
    // A channel outside the prepared count has no state slot and is left untouched.
    if (channel < 0 || channel >= channel_count)
        return;
    const TBIQUAD_STEP step (*this);
    double s1 = z1[(size_t) channel], s2 = z2[(size_t) channel];
    for (int32_t i = 0; i < n; ++i)
        samples[i] = static_cast<float> (step (samples[i], s1, s2));
    z1[(size_t) channel] = s1;
    z2[(size_t) channel] = s2;
}

void SecondOrderIIRFilter::processBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    // Channels beyond the prepared count, or beyond the buffer, are not filtered.
    const int32_t channels = std::min (channel_count, buffer.getNumChannels());
    for (int32_t ch = 0; ch < channels; ++ch)
        processChannel (buffer.getWritePointer (ch), buffer.getNumSamples(), ch);
}

void SecondOrderIIRFilter::reset() noexcept
{
    std::fill (z1.begin(), z1.end(), 0.0);
    std::fill (z2.begin(), z2.end(), 0.0);
}

//==============================================================================
TLOUDNESS::TLOUDNESS()
    : pre_filter (1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585),
      rlb_filter (1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621)
{
    // Prepares at 44.1 kHz, two channels, 512-sample blocks and 20 bins per second, so the meter
    // has bins and filters before any host prepare.
    prepareToPlay (44100.0, 2, 512, 20);
}

int32_t TLOUDNESS::computeBinsPerSecond (double rate, int32_t desiredBinsPerSecond) noexcept
{
    const int32_t desired = std::max (desiredBinsPerSecond, 1);
    // Rounds the wish up to a multiple of 10: 20 stays 20, 25 becomes 30, and 0 or 1 becomes 10.
    int32_t b = (desired - 1) / 10 * 10 + 10;
    const auto whole_rate = static_cast<int64_t> (rate);
    // Steps by 10 until the bin rate divides the whole-number sample rate: 44100 takes 20 (2205
    // samples per bin), and 22050 with a wish of 20 moves on to 30 (735). Once the candidate
    // passes half the rate it falls back to 10.
    while (whole_rate % b != 0)
    {
        b += 10;
        if (b > rate / 2.0)
            return 10;
    }
    return b;
}

bool TLOUDNESS::prepareToPlay (double rate, int32_t channels, int32_t blockSize, int32_t desiredBinsPerSecond)
{
    // All checks run before the handover is taken, so a refused call leaves the meter running as
    // prepared before.
    if (! std::isfinite (rate) || rate <= 0.0 || rate > max_rate)
    {
        writeLog ("Loudness | refused sample rate " + juce::String (rate));
        return false;
    }
    if (channels < 1 || channels > max_channels)
    {
        writeLog ("Loudness | refused channel count " + juce::String (channels));
        return false;
    }
    const int32_t b = computeBinsPerSecond (rate, desiredBinsPerSecond);
    // Example at 44.1 kHz with 20 bins per second: 2205 samples per bin, 60 bins in the ring (3
    // s), 8 bins in 400 ms (17640 samples) and 2 bins in 100 ms.
    const auto per_bin = static_cast<int32_t> (rate / b);
    if (per_bin < 1)
    {
        writeLog ("Loudness | refused sample rate " + juce::String (rate));
        return false;
    }
    const int32_t block = std::clamp (blockSize, 1, max_block);

    // Waits until no audio thread is inside processBlock and keeps new calls out until this
    // function returns, so no bin, filter or histogram is read while it is resized.
    THANDOVER_REBUILD rebuild (handover);

    if (work_buffer.getNumChannels() != channels || work_buffer.getNumSamples() != block)
        work_buffer.setSize (channels, block);
    pre_filter.prepareToPlay (rate, channels);
    rlb_filter.prepareToPlay (rate, channels);

    bins_per_second = b;
    bin_count = 3 * b;
    samples_per_bin = per_bin;
    samples_in_all_bins = samples_per_bin * bin_count;
    bins_in_400ms = static_cast<int32_t> (b * 0.4);
    samples_in_400ms = samples_per_bin * bins_in_400ms;
    bins_in_100ms = static_cast<int32_t> (b * 0.1);
    current_bin = 0;
    step_counter = 1;

    channels_prepared = channels;
    bins.assign ((size_t) channels, std::vector<double> ((size_t) bin_count, 0.0));
    mean_3s.assign ((size_t) channels, 0.0);
    mean_400ms.assign ((size_t) channels, 0.0);
    channel_weights.assign ((size_t) channels, 1.0);
    // Zero-based channels 3 and 4 are weighted 1.41 in every weighted mean; all other channels
    // count 1.0.
    for (int32_t ch = 3; ch <= 4 && ch < channels; ++ch)
        channel_weights[(size_t) ch] = 1.41;
    block_histogram.assign ((size_t) histogram_size, 0);
    range_histogram.assign ((size_t) histogram_size, 0);

    reset();
    // A reset requested before this prepare is dropped, since reset() has just run.
    reset_request.take();
    return true;
}

void TLOUDNESS::reset() noexcept
{
    for (auto& channel : bins)
        std::fill (channel.begin(), channel.end(), 0.0);
    std::fill (mean_3s.begin(), mean_3s.end(), 0.0);
    std::fill (mean_400ms.begin(), mean_400ms.end(), 0.0);
    current_bin = 0;
    samples_in_current_bin = 0;
    step_counter = 1;
    step_count = 0;
    bins_since_reset = 0;
    gated_block_count = 0;
    gated_sum = 0;
    relative_gate = absolute_gate;
    range_block_count = 0;
    range_sum = 0;
    range_gate = absolute_gate;
    std::fill (block_histogram.begin(), block_histogram.end(), 0);
    std::fill (range_histogram.begin(), range_histogram.end(), 0);
    // One below the lowest key, so the first counted block always becomes the top.
    block_histogram_top = histogram_lowest_key - 1;
    range_histogram_top = histogram_lowest_key - 1;
    for (auto* value : { &integrated, &short_term, &max_short_term, &momentary, &max_momentary, &range_low, &range_high })
        value->store (not_measured, std::memory_order_relaxed);
}

float TLOUDNESS::getRange() const noexcept
{
    const float low = range_low.load (std::memory_order_relaxed);
    const float high = range_high.load (std::memory_order_relaxed);
    // Both ends are unmeasured together after a reset; a reader racing the first measurement
    // may see one end set and the other not, which must not show as a range of some 300 LU.
    if (low <= not_measured || high <= not_measured)
        return 0.0f;
    return high - low;
}

void TLOUDNESS::processBlock (const juce::AudioBuffer<float>& input) noexcept
{
    processBlock (input.getArrayOfReadPointers(), input.getNumChannels(), input.getNumSamples());
}

void TLOUDNESS::processBlock (const float* const* channels, int32_t channel_count, int32_t samples, bool shared) noexcept
{
    THANDOVER_USE use (handover);
    if (! use.granted())
        return;
    // The reset is taken inside a granted use, so it runs on the audio thread and never overlaps a
    // rebuild.
    if (reset_request.take())
        reset();
    if (channels == nullptr || samples <= 0 || samples_per_bin < 1)
        return;

    juce::ScopedNoDenormals no_denormals;
    const int32_t measured = std::min ({ channels_prepared, channel_count, work_buffer.getNumChannels() });
    const int32_t capacity = work_buffer.getNumSamples();
    // Input marked shared is written by other threads meanwhile, so it is copied with relaxed
    // loads.
    const auto load = [shared] (const float* from, int32_t count, float* to) {
        if (shared)
            relaxedCopy (to, from, count);
        else
            std::copy (from, from + count, to);
    };

    for (int32_t done = 0; done < samples;)
    {
        // A chunk never spans two bins. Example: with 2205 samples per bin, 2000 already in the
        // bin and a 512-sample block, 205 samples complete the bin and the other 307 start the
        // next.
        const int32_t chunk = std::min ({ samples - done, capacity, samples_per_bin - samples_in_current_bin });
        // a NaN or infinity would stay in the filters for good: the chunk is dropped
        auto addEnergy = [&] (int32_t ch, double energy) {
            if (std::isfinite (energy))
            {
                bins[(size_t) ch][(size_t) current_bin] += energy;
                return true;
            }
            // Resetting clears the state of every channel in both filters, not only the failed
            // one, and the chunk's energy for that channel is not added.
            pre_filter.reset();
            rlb_filter.reset();
            return false;
        };
        for (int32_t ch = 0; ch < measured; ++ch)
        {
            // A missing channel adds nothing to its bin and keeps its filter state.
            if (channels[ch] == nullptr)
                continue;
            float* work = work_buffer.getWritePointer (ch);
            load (channels[ch] + done, chunk, work);
            if (ch + 1 < measured && channels[ch + 1] != nullptr)
            {
                // Two channels at once; where the first is dropped, the filters start again
                // before the second, so it is measured again from there.
                float* next = work_buffer.getWritePointer (ch + 1);
                load (channels[ch + 1] + done, chunk, next);
                double energy = 0.0, energy_next = 0.0;
                kWeightAndSquarePair (pre_filter, rlb_filter, work, next, chunk, ch, energy, energy_next);
                if (! addEnergy (ch, energy))
                {
                    // The pair has already overwritten next with squares and its energy came from
                    // the state just cleared, so the input is copied again and filtered alone from
                    // zeroed state.
                    load (channels[ch + 1] + done, chunk, next);
                    energy_next = kWeightAndSquare (pre_filter, rlb_filter, next, chunk, ch + 1);
                }
                // Advancing ch here, together with the loop's own increment, moves past both
                // channels of the pair.
                addEnergy (++ch, energy_next);
                continue;
            }
            addEnergy (ch, kWeightAndSquare (pre_filter, rlb_filter, work, chunk, ch));
        }
        done += chunk;
        samples_in_current_bin += chunk;
        if (samples_in_current_bin >= samples_per_bin)
            completeBin();
    }
}

double TLOUDNESS::weightedMean (const std::vector<double>& means) const noexcept
{
    double sum = 0.0;
    for (size_t ch = 0; ch < means.size(); ++ch)
        sum += channel_weights[ch] * means[ch];
    return sum;
}

void TLOUDNESS::completeBin() noexcept
{
    // Counts bins since the reset, held at the ring length, to tell step when full windows exist.
    bins_since_reset = std::min (bins_since_reset + 1, bin_count);

    for (size_t ch = 0; ch < bins.size(); ++ch)
    {
        const auto& ring = bins[ch];
        double all = 0.0;
        for (const double bin : ring)
            all += bin;
        // Until three seconds have passed since a reset, the still-zero bins count in the divisor
        // too, so short-term reads low at first.
        mean_3s[ch] = all / samples_in_all_bins;

        double recent = 0.0;
        // Sums the bin just completed and the bins before it, wrapping from 0 to the end of the
        // ring: with 8 bins in 400 ms and current_bin 2, bins 2, 1, 0, 59, 58, 57, 56 and 55.
        for (int32_t j = 0, b = current_bin; j < bins_in_400ms; ++j, b = (b == 0 ? bin_count - 1 : b - 1))
            recent += ring[(size_t) b];
        mean_400ms[ch] = recent / samples_in_400ms;
    }

    const float st = loudnessOrNotMeasured (weightedMean (mean_3s));
    short_term.store (st, std::memory_order_relaxed);
    storeMax (max_short_term, st);
    const float m = loudnessOrNotMeasured (weightedMean (mean_400ms));
    momentary.store (m, std::memory_order_relaxed);
    storeMax (max_momentary, m);

    // step_counter starts at 1, so with 2 bins per 100 ms every second bin steps; with 1 (10 bins
    // per second) every bin does.
    if (step_counter >= bins_in_100ms)
    {
        step();
        step_counter = 1;
    }
    else
    {
        ++step_counter;
    }

    // The bin about to collect is zeroed in every channel, dropping the energy it held three
    // seconds earlier.
    current_bin = (current_bin + 1) % bin_count;
    for (auto& channel : bins)
        channel[(size_t) current_bin] = 0.0;
    samples_in_current_bin = 0;
}

void TLOUDNESS::step() noexcept
{
    ++step_count;
    // a gating block counts only once its whole window lies after the last reset
    if (bins_since_reset >= bins_in_400ms)
        updateIntegrated();
    if (bins_since_reset >= bin_count)
        updateRange();
}

void TLOUDNESS::updateIntegrated() noexcept
{
    if (! addGatedBlock (weightedMean (mean_400ms), 10.0, gated_block_count, gated_sum, relative_gate,
                         block_histogram, block_histogram_top))
        return;

    // the larger of the relative and the absolute gate: keys start at the absolute gate
    const auto& powers = getKeyPowers().power;
    double weighted = 0.0;
    int64_t count = 0;
    // Counts every stored block from the gate's key up to the top and averages their key powers;
    // zero counts add nothing.
    for (int32_t k = gateKey (relative_gate); k <= block_histogram_top; ++k)
    {
        const int32_t n = block_histogram[(size_t) (k - histogram_lowest_key)];
        count += n;
        weighted += n * powers[k - histogram_lowest_key];
    }
    integrated.store (count > 0 ? loudnessOrNotMeasured (weighted / count) : not_measured,
                      std::memory_order_relaxed);
}

void TLOUDNESS::updateRange() noexcept
{
    if (! addGatedBlock (weightedMean (mean_3s), 20.0, range_block_count, range_sum, range_gate,
                         range_histogram, range_histogram_top))
        return;

    // Blocks below the relative gate, which lies 20 LU under the mean of all blocks above -70
    // LUFS, are left out of the percentiles.
    const int32_t first = gateKey (range_gate);
    int64_t total = 0;
    for (int32_t k = first; k <= range_histogram_top; ++k)
        total += range_histogram[(size_t) (k - histogram_lowest_key)];
    if (total == 0)
        return;

    // 10th percentile counting up, 95th counting down from the top
    int64_t running = 0;
    int32_t low = first;
    for (int32_t k = first; k <= range_histogram_top; ++k)
    {
        running += range_histogram[(size_t) (k - histogram_lowest_key)];
        // Example: with 40 blocks above the gate, low is the first key from the bottom where the
        // running count reaches 4, and high the first key from the top where it reaches 2.
        if (running >= 0.1 * total)
        {
            low = k;
            break;
        }
    }
    running = 0;
    int32_t high = range_histogram_top;
    for (int32_t k = range_histogram_top; k >= first; --k)
    {
        running += range_histogram[(size_t) (k - histogram_lowest_key)];
        if (running >= 0.05 * total)
        {
            high = k;
            break;
        }
    }
    // Keys are tenths of LU, so key -231 is stored as -23.1.
    range_low.store (low / 10.0f, std::memory_order_relaxed);
    range_high.store (high / 10.0f, std::memory_order_relaxed);
}
