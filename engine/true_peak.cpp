// The true-peak follower: the sinc kernel at +0.4 and +0.6 of the sample 15 back in the ring.
#include "engine/true_peak.h"
#include "engine/relaxed.h"

#include "engine/interpolation.h"
#include "engine/numeric_helpers.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
constexpr int32_t ring_size = TTRUE_PEAK::ring_size;

// For every ring slot c of the centre sample, the weight the sinc kernel gives each ring slot
// at c + 0.4 and c + 0.6 (0 for the two slots it does not reach). Taken from the kernel itself,
// so the follower reads what interpolateSinc reads, but as contiguous dot products.
// The slot about to be written (c + 15) is kept apart with its own weight: the dot product then
// reads the ring before the new sample is stored, so the store does not stall the wide loads.
struct TTRUE_PEAK_WEIGHTS
{
    double at_04[ring_size][ring_size];   // weight 0 at the slot about to be written
    double at_06[ring_size][ring_size];
    double newest_04[ring_size];          // the weight of that slot
    double newest_06[ring_size];
};

constexpr int32_t slotWritten (int32_t c) noexcept { return (c + 15) % ring_size; }

void readKernelWeights (double weights[ring_size], double& newest, double offset, int32_t c) noexcept
{
    float impulse[ring_size] {};
    const float position = clampKernelPosition (c + offset, ring_size);
    for (int32_t j = 0; j < ring_size; ++j)
    {
        impulse[j] = 1.0f;
        weights[j] = interpolateSinc (position, impulse, ring_size);
        impulse[j] = 0.0f;
    }
    newest = weights[slotWritten (c)];
    weights[slotWritten (c)] = 0.0;
}

const TTRUE_PEAK_WEIGHTS& getTruePeakWeights() noexcept
{
    static const TTRUE_PEAK_WEIGHTS weights = [] {
        TTRUE_PEAK_WEIGHTS built {};
        for (int32_t c = 0; c < ring_size; ++c)
        {
            readKernelWeights (built.at_04[c], built.newest_04[c], 0.4, c);
            readKernelWeights (built.at_06[c], built.newest_06[c], 0.6, c);
        }
        return built;
    }();
    return weights;
}

const bool weights_built_at_load = (getTruePeakWeights(), true);

// sum_a = wa . ring and sum_b = wb . ring over the 33 slots, in double. Twice per sample per
// position on the audio thread, so written for two doubles at a time where the CPU has them,
// with four partial sums each to keep the adds out of one long chain.
inline void dotProducts (const double* wa, const double* wb, const float* ring, double& sum_a, double& sum_b) noexcept
{
    constexpr int32_t last = ring_size - 1;   // 32 slots eight at a time, then the last one
#if defined(__SSE2__)
    __m128d a[4], b[4];
    for (int32_t l = 0; l < 4; ++l)
        a[l] = b[l] = _mm_setzero_pd();
    for (int32_t j = 0; j < last; j += 8)
    {
        const __m128 s0 = _mm_loadu_ps (ring + j), s1 = _mm_loadu_ps (ring + j + 4);
        const __m128d s[4] = { _mm_cvtps_pd (s0), _mm_cvtps_pd (_mm_movehl_ps (s0, s0)),
                               _mm_cvtps_pd (s1), _mm_cvtps_pd (_mm_movehl_ps (s1, s1)) };
        for (int32_t l = 0; l < 4; ++l)
        {
            a[l] = _mm_add_pd (a[l], _mm_mul_pd (_mm_loadu_pd (wa + j + 2 * l), s[l]));
            b[l] = _mm_add_pd (b[l], _mm_mul_pd (_mm_loadu_pd (wb + j + 2 * l), s[l]));
        }
    }
    const __m128d ta = _mm_add_pd (_mm_add_pd (a[0], a[1]), _mm_add_pd (a[2], a[3]));
    const __m128d tb = _mm_add_pd (_mm_add_pd (b[0], b[1]), _mm_add_pd (b[2], b[3]));
    sum_a = _mm_cvtsd_f64 (ta) + _mm_cvtsd_f64 (_mm_unpackhi_pd (ta, ta));
    sum_b = _mm_cvtsd_f64 (tb) + _mm_cvtsd_f64 (_mm_unpackhi_pd (tb, tb));
#else
    double a[4] {}, b[4] {};
    for (int32_t j = 0; j < last; j += 4)
        for (int32_t l = 0; l < 4; ++l)
        {
            a[l] += wa[j + l] * static_cast<double> (ring[j + l]);
            b[l] += wb[j + l] * static_cast<double> (ring[j + l]);
        }
    sum_a = (a[0] + a[1]) + (a[2] + a[3]);
    sum_b = (b[0] + b[1]) + (b[2] + b[3]);
#endif
    sum_a += wa[last] * static_cast<double> (ring[last]);
    sum_b += wb[last] * static_cast<double> (ring[last]);
}

#if TRELVIK_AVX
// dotProducts four doubles at a time: the same eight partial sums, each adding its slots in
// the same order, and joined as dotProducts joins them, so the sums are the same to the bit.
__attribute__((target ("avx"))) inline void dotProductsAvx (const double* wa, const double* wb, const float* ring,
                                                            double& sum_a, double& sum_b) noexcept
{
    constexpr int32_t last = ring_size - 1;
    __m256d a0 = _mm256_setzero_pd(), a1 = _mm256_setzero_pd();
    __m256d b0 = _mm256_setzero_pd(), b1 = _mm256_setzero_pd();
    for (int32_t j = 0; j < last; j += 8)
    {
        const __m256d s0 = _mm256_cvtps_pd (_mm_loadu_ps (ring + j));
        const __m256d s1 = _mm256_cvtps_pd (_mm_loadu_ps (ring + j + 4));
        a0 = _mm256_add_pd (a0, _mm256_mul_pd (_mm256_loadu_pd (wa + j), s0));
        a1 = _mm256_add_pd (a1, _mm256_mul_pd (_mm256_loadu_pd (wa + j + 4), s1));
        b0 = _mm256_add_pd (b0, _mm256_mul_pd (_mm256_loadu_pd (wb + j), s0));
        b1 = _mm256_add_pd (b1, _mm256_mul_pd (_mm256_loadu_pd (wb + j + 4), s1));
    }
    // slots 0-1 + 2-3, 4-5 + 6-7 of each group of eight, then the two joined, then the lanes
    const __m128d ta = _mm_add_pd (_mm_add_pd (_mm256_castpd256_pd128 (a0), _mm256_extractf128_pd (a0, 1)),
                                   _mm_add_pd (_mm256_castpd256_pd128 (a1), _mm256_extractf128_pd (a1, 1)));
    const __m128d tb = _mm_add_pd (_mm_add_pd (_mm256_castpd256_pd128 (b0), _mm256_extractf128_pd (b0, 1)),
                                   _mm_add_pd (_mm256_castpd256_pd128 (b1), _mm256_extractf128_pd (b1, 1)));
    sum_a = _mm_cvtsd_f64 (ta) + _mm_cvtsd_f64 (_mm_unpackhi_pd (ta, ta));
    sum_b = _mm_cvtsd_f64 (tb) + _mm_cvtsd_f64 (_mm_unpackhi_pd (tb, tb));
    sum_a += wa[last] * static_cast<double> (ring[last]);
    sum_b += wb[last] * static_cast<double> (ring[last]);
}

#endif

using TDOT_PRODUCTS = void (*) (const double*, const double*, const float*, double&, double&) noexcept;

// One step of the follower with the dot products given: inlined into each variant.
template <TDOT_PRODUCTS dot>
inline __attribute__((always_inline)) void trackWith (TTRUE_PEAK& record, float mid, uint32_t trace_index) noexcept
{
    int32_t w = record.ring_write;
    if (w < 0 || w >= ring_size)
        w = 0;

    // the slot written 15 samples before `mid`: the 31 taps around it are the 31 newest samples
    const int32_t c = (w + 18) % ring_size;
    const auto& weights = getTruePeakWeights();
    double sum_a, sum_b;
    dot (weights.at_04[c], weights.at_06[c], record.ring, sum_a, sum_b);
    const auto a = static_cast<float> (sum_a + weights.newest_04[c] * static_cast<double> (mid));
    const auto b = static_cast<float> (sum_b + weights.newest_06[c] * static_cast<double> (mid));

    record.ring[w] = mid;
    record.ring_write = w + 1;
    record.since_peak = static_cast<int32_t> (static_cast<uint32_t> (record.since_peak) + 1u);
    const float sample = record.ring[c];

    // the sample itself takes part, so the estimate never reads below the sample peak
    double v = std::abs (static_cast<double> (a));
    double signed_value = a;
    if (std::abs (static_cast<double> (b)) > v)
    {
        v = std::abs (static_cast<double> (b));
        signed_value = b;
    }
    if (std::abs (static_cast<double> (sample)) > v)
    {
        v = std::abs (static_cast<double> (sample));
        signed_value = sample;
    }

    // The views read the peak record meanwhile, and a MIDI note on another audio thread
    // zeroes it: relaxed accesses (docs/threads.md).
    if (v > relaxedLoad (record.peak))
    {
        relaxedStore (record.peak, v);
        relaxedStore (record.index, static_cast<int32_t> (trace_index - 16u));
        relaxedStore (record.since_peak, 0);
        relaxedStore (record.hold_expired, 0);
        relaxedStore (record.decaying, 0);
        relaxedStore (record.sign, signed_value < 0 ? -1.0 : 1.0);
    }
    if (static_cast<uint32_t> (record.since_peak) > static_cast<uint32_t> (record.hold_samples))
        relaxedStore (record.hold_expired, 1);
    if (relaxedLoad (record.decaying) != 0)
        relaxedStore (record.peak, relaxedLoad (record.peak) * 0.9999);
    if (record.ring_write == ring_size)
        record.ring_write = 0;
}

#if TRELVIK_AVX
__attribute__((target ("avx"))) void trackTruePeakAvx (TTRUE_PEAK& record, float mid, uint32_t trace_index) noexcept
{
    trackWith<dotProductsAvx> (record, mid, trace_index);
}
#endif
}

void trackTruePeak (TTRUE_PEAK& record, float mid, uint32_t trace_index) noexcept
{
#if TRELVIK_AVX
    if (cpu_runs_avx)
    {
        trackTruePeakAvx (record, mid, trace_index);
        return;
    }
#endif
    trackWith<dotProducts> (record, mid, trace_index);
}
