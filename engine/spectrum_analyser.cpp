// The analysers: construction, reconfiguration, clears and the analysis frame.
#include "engine/spectrum_analyser.h"
#include "engine/halfband.h"
#include "engine/log.h"
#include "engine/numeric_helpers.h"
#include "engine/relaxed.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
// The process's first analyser also builds the shared spectrogram tables.
bool first_analyser = true;

// Magnitudes of the first `bins` complex values of a real transform's output. `out` may
// be `in` itself: bins i..i+3 are written after floats 2i..2i+7 were read.
// `out` may be an analyser's spectrum, which the views read meanwhile: the vector moves write
// each float whole, as the relaxed stores of the scalar loop do; the sanitizer builds take
// the scalar loop, whose accesses they can see.
void computeMagnitudes (const float* in, float* out, int bins) noexcept
{
    int i = 0;
   #if defined (__SSE2__) && ! defined (TRELVIK_RELAXED_BUILTINS)
    for (; i + 4 <= bins; i += 4)
    {
        const __m128 a = _mm_loadu_ps (in + 2 * i);       // re0 im0 re1 im1
        const __m128 b = _mm_loadu_ps (in + 2 * i + 4);   // re2 im2 re3 im3
        const __m128 a2 = _mm_mul_ps (a, a);
        const __m128 b2 = _mm_mul_ps (b, b);
        const __m128 re2 = _mm_shuffle_ps (a2, b2, _MM_SHUFFLE (2, 0, 2, 0));
        const __m128 im2 = _mm_shuffle_ps (a2, b2, _MM_SHUFFLE (3, 1, 3, 1));
        _mm_storeu_ps (out + i, _mm_sqrt_ps (_mm_add_ps (re2, im2)));
    }
   #endif
    for (; i < bins; ++i)
    {
        const float re = in[2 * i];
        const float im = in[2 * i + 1];
        relaxedStore (out[i], std::sqrt (re * re + im * im));
    }
}

// x := levelToDb (x) - norm over `count` entries.
void levelsToDb (float* x, int count, float norm) noexcept
{
    int j = 0;
   #if defined (__SSE2__)
    // levelToDb four at a time, operation for operation.
    const __m128 zero = _mm_setzero_ps();
    const __m128 floorDb = _mm_set1_ps (DB_FLOOR);
    const __m128 normV = _mm_set1_ps (norm);
    for (; j + 4 <= count; j += 4)
    {
        const __m128 v = _mm_loadu_ps (x + j);
        const __m128 l = fastLog2x4 (v);
        const __m128 db = _mm_max_ps (_mm_mul_ps (_mm_set1_ps (DB_PER_LOG2), l), floorDb);
        const __m128 positive = _mm_cmpgt_ps (v, zero);
        const __m128 chosen = _mm_or_ps (_mm_and_ps (positive, db), _mm_andnot_ps (positive, floorDb));
        _mm_storeu_ps (x + j, _mm_sub_ps (chosen, normV));
    }
   #endif
    for (; j < count; ++j)
        x[j] = levelToDb (x[j]) - norm;
}

// The curves' step over `count` entries of dB values x (updateLevels): the colour position
// v = max (0, (dB - min) / (max - min)) in double, the average and the peak curve. The views
// read both curves meanwhile: as in computeMagnitudes, the sanitizer builds take the scalar
// loop with relaxed access.
struct TCURVE_STEP
{
    double min_db, per_db;
    float keep, decay, peak_factor;
    bool peaks_curve, inspect_max;

    void run (const float* x, float* __restrict avg, float* __restrict peak, int count) const noexcept
    {
        int j = 0;
       #if defined (__SSE2__) && ! defined (TRELVIK_RELAXED_BUILTINS)
        const __m128d minV = _mm_set1_pd (min_db);
        const __m128d perV = _mm_set1_pd (per_db);
        const __m128d zeroD = _mm_setzero_pd();
        const __m128 keepV = _mm_set1_ps (keep);
        const __m128 decayV = _mm_set1_ps (decay);
        const __m128 peakV = _mm_set1_ps (peak_factor);
        for (; j + 4 <= count; j += 4)
        {
            const __m128 db = _mm_loadu_ps (x + j);
            const __m128d lo = _mm_max_pd (_mm_mul_pd (_mm_sub_pd (_mm_cvtps_pd (db), minV), perV), zeroD);
            const __m128d hi = _mm_max_pd (_mm_mul_pd (_mm_sub_pd (_mm_cvtps_pd (_mm_movehl_ps (db, db)), minV), perV), zeroD);
            const __m128 v = _mm_movelh_ps (_mm_cvtpd_ps (lo), _mm_cvtpd_ps (hi));
            const __m128 a = _mm_loadu_ps (avg + j);
            const __m128 fallen = _mm_add_ps (_mm_mul_ps (keepV, a), _mm_mul_ps (decayV, v));
            const __m128 above = _mm_cmpgt_ps (v, a);
            _mm_storeu_ps (avg + j, _mm_or_ps (_mm_and_ps (above, v), _mm_andnot_ps (above, fallen)));
            if (peaks_curve)
            {
                const __m128 p = _mm_loadu_ps (peak + j);
                _mm_storeu_ps (peak + j, _mm_max_ps (inspect_max ? p : _mm_mul_ps (p, peakV), v));
            }
        }
       #endif
        for (; j < count; ++j)
        {
            const float v = (float) std::max (((double) x[j] - min_db) * per_db, 0.0);
            const float a = relaxedLoad (avg[j]);
            relaxedStore (avg[j], v > a ? v : keep * a + decay * v);
            if (peaks_curve)
            {
                const float p = relaxedLoad (peak[j]);
                relaxedStore (peak[j], std::max (inspect_max ? p : p * peak_factor, v));
            }
        }
    }

   #if TRELVIK_AVX
    // run, eight entries at a time (four doubles per step), operation for operation.
    __attribute__ ((target ("avx"))) void runAvx (const float* x, float* __restrict avg, float* __restrict peak, int count) const noexcept
    {
        int j = 0;
        const __m256d minV = _mm256_set1_pd (min_db);
        const __m256d perV = _mm256_set1_pd (per_db);
        const __m256d zeroD = _mm256_setzero_pd();
        const __m256 keepV = _mm256_set1_ps (keep);
        const __m256 decayV = _mm256_set1_ps (decay);
        const __m256 peakV = _mm256_set1_ps (peak_factor);
        for (; j + 8 <= count; j += 8)
        {
            const __m256d lo = _mm256_max_pd (_mm256_mul_pd (_mm256_sub_pd (_mm256_cvtps_pd (_mm_loadu_ps (x + j)), minV), perV), zeroD);
            const __m256d hi = _mm256_max_pd (_mm256_mul_pd (_mm256_sub_pd (_mm256_cvtps_pd (_mm_loadu_ps (x + j + 4)), minV), perV), zeroD);
            const __m256 v = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm256_cvtpd_ps (lo)), _mm256_cvtpd_ps (hi), 1);
            const __m256 a = _mm256_loadu_ps (avg + j);
            const __m256 fallen = _mm256_add_ps (_mm256_mul_ps (keepV, a), _mm256_mul_ps (decayV, v));
            const __m256 above = _mm256_cmp_ps (v, a, _CMP_GT_OQ);
            _mm256_storeu_ps (avg + j, _mm256_or_ps (_mm256_and_ps (above, v), _mm256_andnot_ps (above, fallen)));
            if (peaks_curve)
            {
                const __m256 p = _mm256_loadu_ps (peak + j);
                _mm256_storeu_ps (peak + j, _mm256_max_ps (inspect_max ? p : _mm256_mul_ps (p, peakV), v));
            }
        }
        run (x + j, avg + j, peak + j, count - j);
    }
   #endif
};

#if TRELVIK_AVX
// levelsToDb eight at a time, operation for operation; the rest as levelsToDb does it.
__attribute__ ((target ("avx"))) void levelsToDbAvx (float* x, int count, float norm) noexcept
{
    int j = 0;
    const __m256 zero = _mm256_setzero_ps();
    const __m256 floorDb = _mm256_set1_ps (DB_FLOOR);
    const __m256 normV = _mm256_set1_ps (norm);
    for (; j + 8 <= count; j += 8)
    {
        const __m256 v = _mm256_loadu_ps (x + j);
        const __m256 l = fastLog2x8 (v);
        const __m256 db = _mm256_max_ps (_mm256_mul_ps (_mm256_set1_ps (DB_PER_LOG2), l), floorDb);
        const __m256 positive = _mm256_cmp_ps (v, zero, _CMP_GT_OQ);
        const __m256 chosen = _mm256_or_ps (_mm256_and_ps (positive, db), _mm256_andnot_ps (positive, floorDb));
        _mm256_storeu_ps (x + j, _mm256_sub_ps (chosen, normV));
    }
    levelsToDb (x + j, count - j, norm);
}
#endif

void zero (float* data, int count) noexcept
{
    std::memset (data, 0, sizeof (float) * (size_t) count);
}
}

//==============================================================================
TSpectrum::TSpectrum (int32_t* rateIndex, int32_t* frameLength, TSPECTRO_SETTINGS* settings)
    : rate_index_ref (rateIndex), frame_length_ref (frameLength), settings_ref (settings)
{
    createSpectroImages (images, pixels);
    reconfigure (FFT_ORDER_DEFAULT);
    clearArrays();

    if (first_analyser)
    {
        first_analyser = false;
        writeLog ("Init TSpectrum global");
        buildSpectroRowTable (SPECTRO_MIN_ROWS);
        buildSpectroColorMap (0);
    }

    double coefficients[HALFBAND_COEFFICIENTS];
    designHalfband (coefficients, 0.01);
    for (int i = 0; i < HALFBAND_COEFFICIENTS; ++i)
        halfband_coefficients[i] = (float) coefficients[i];
}

TSpectrum::~TSpectrum() = default;

int TSpectrum::layoutLength (int size, bool enhanceBass)
{
    return size / 2 + (enhanceBass ? size / 64 : 0);
}

void TSpectrum::reconfigure (int order)
{
    THANDOVER_REBUILD rebuild (fft_handover);
    fft_ready = 0;

    fft_order = juce::jlimit (FFT_ORDER_MIN, FFT_ORDER_MAX, order);
    updateLowestBin();
    fft_size = 1 << fft_order;
    fft_half_size = fft_size / 2;
    fft_path_reserve = (fft_half_size + 4) * 9;

    if (fft.getSize() != fft_size)
        fft = juce::dsp::FFT (fft_order);
    transform = &realTransformForOrder (fft_order);

    setFftWindow (fft_window_type);
    fft_axis_cache = { 0, 0, 2, 2 };

    for (auto* path : { &curve_paths[0], &curve_paths[1], &peak_paths[0], &peak_paths[1] })
        path->preallocateSpace (fft_path_reserve);

    buildTiltTables();
    fft_ready = 1;
}

void TSpectrum::clearArrays()
{
    // Only the extent the current order reads; larger orders clear again when chosen.
    const int n = fft_size;
    const int levels = layoutLength (n, true);
    for (int c = 0; c < 2; ++c)
    {
        zero (fft_buffer[c], 2 * n);
        zero (input_ring[c], n);
        zero (average[c], levels);
        zero (spectrum[c], n / 2);
        zero (peaks[c], levels);
    }
}

void TSpectrum::clear()
{
    THANDOVER_REBUILD rebuild (fft_handover);
    clearArrays();
}

//==============================================================================
// Adds the time since the last mark to a stage while a benchmark has attached its times;
// otherwise a test of one pointer.
struct TSpectrum::TSTAGE_CLOCK
{
    using clock = std::chrono::steady_clock;

    explicit TSTAGE_CLOCK (TFRAME_STAGE_TIMES* t) noexcept : times (t)
    {
        if (times != nullptr)
            last = clock::now();
    }

    void mark (TFRAME_STAGE stage) noexcept
    {
        if (times == nullptr)
            return;
        const auto now = clock::now();
        times->ns[stage] += std::chrono::duration<double, std::nano> (now - last).count();
        last = now;
    }

    TFRAME_STAGE_TIMES* times;
    clock::time_point last;
};

void TSpectrum::runFrame (bool stereo, bool autoHz, float tintHue)
{
    THANDOVER_USE use (fft_handover);
    if (! use.granted() || fft_ready.load() == 0)
        return;

    const int n = fft_size;
    if (fft.getSize() != n || transform == nullptr || transform->size != n)
        return;   // an engine left at another order: never transform out of its size

    TSTAGE_CLOCK clock (stage_times);

    // The last N samples of the ring, oldest first. Without Enhance Bass (whose decimator
    // takes the frame unwindowed) the window is applied on the way.
    const bool enhanceBass = fft_enhance_bass != 0;
    const bool windowed = ! enhanceBass && fft_window_length >= n;
    const int start = positiveModulo (ring_write, n);
    const int channels = stereo ? 2 : 1;
    for (int c = 0; c < channels; ++c)
    {
        float* frame = fft_buffer[c];
        const float* ring = input_ring[c];
        if (windowed)
        {
            juce::FloatVectorOperations::multiply (frame, ring + start, fft_window, n - start);
            juce::FloatVectorOperations::multiply (frame + (n - start), ring, fft_window + (n - start), start);
        }
        else
        {
            std::memcpy (frame, ring + start, sizeof (float) * (size_t) (n - start));
            std::memcpy (frame + (n - start), ring, sizeof (float) * (size_t) start);
        }
    }
    clock.mark (FRAME_STAGE_WINDOW);

    analyse (stereo, autoHz, tintHue, enhanceBass, windowed, clock);
}

void TSpectrum::decimate (const float* frame, float* out, int size)
{
    // Two chains of four first-order all-pass sections; the state runs on from frame to
    // frame and from channel to channel. It is worked on in a local copy, which the
    // compiler keeps in registers (the output array could alias the member).
    const float* a = halfband_coefficients;
    float s[2 * HALFBAND_COEFFICIENTS];
    std::memcpy (s, halfband_state, sizeof (s));

    for (int k = 0; k < size / 2; ++k)
    {
        float odd = frame[2 * k];        // chain of coefficients 1, 3, 5, 7
        float even = frame[2 * k + 1];   // chain of coefficients 0, 2, 4, 6

        for (int i = 1; i < HALFBAND_COEFFICIENTS; i += 2)
        {
            const float y = (odd - s[2 * i + 1]) * a[i] + s[2 * i];
            s[2 * i] = odd;
            s[2 * i + 1] = y;
            odd = y;
        }
        for (int i = 0; i < HALFBAND_COEFFICIENTS; i += 2)
        {
            const float y = (even - s[2 * i + 1]) * a[i] + s[2 * i];
            s[2 * i] = even;
            s[2 * i + 1] = y;
            even = y;
        }
        out[k] = 0.5f * (odd + even);
    }
    std::memcpy (halfband_state, s, sizeof (s));
}

void TSpectrum::transformMagnitudes (float* frame, float* magnitudes, int half, TSTAGE_CLOCK& clock)
{
    // The shared plan reads the frame and writes transform_out; the framework's engine,
    // the fallback, works in place.
    const float* complexValues = frame;
    if (transform->plan != nullptr)
    {
        runRealTransform (*transform, frame, transform_out);
        complexValues = transform_out;
    }
    else
    {
        fft.performRealOnlyForwardTransform (frame, true);
    }
    clock.mark (FRAME_STAGE_TRANSFORM);
    computeMagnitudes (complexValues, magnitudes, half);
    clock.mark (FRAME_STAGE_MAGNITUDES_DB);
}

void TSpectrum::analyse (bool stereo, bool autoHz, float tintHue, bool enhanceBass, bool windowed, TSTAGE_CLOCK& clock)
{
    const int n = fft_size;
    const int half = n / 2;
    const int channels = stereo ? 2 : 1;

    if (enhanceBass)
    {
        const int windowed = std::min (half, (int) fft_half_window_length);
        for (int c = 0; c < channels; ++c)
        {
            float* out = decimated_buffer[c];
            zero (out + half, n - half);
            decimate (fft_buffer[c], out, n);
            juce::FloatVectorOperations::multiply (out, 2.0f, half);
            juce::FloatVectorOperations::multiply (out, fft_half_window, windowed);
            clock.mark (FRAME_STAGE_ENHANCE_BASS);
            transformMagnitudes (out, spectrum[c], half, clock);
        }
    }

    const int windowLength = std::min (n, (int) fft_window_length);
    for (int c = 0; c < channels; ++c)
    {
        float* frame = fft_buffer[c];
        if (! windowed)
        {
            juce::FloatVectorOperations::multiply (frame, fft_window, windowLength);
            clock.mark (FRAME_STAGE_WINDOW);
        }
        // With Enhance Bass the full-rate magnitudes stay in the frame buffer.
        transformMagnitudes (frame, enhanceBass ? frame : spectrum[c], half, clock);
    }

    const float norm = std::max (DB_PER_LOG2 * (float) fft_order, DB_FLOOR);   // 20 log10 N
    const float gain = fftWindowGain (fft_window_type);

    if (autoHz)
    {
        searchFrequency (n, enhanceBass);
        clock.mark (FRAME_STAGE_FREQUENCY_SEARCH);
    }

    // The settings pages write these while frames run: each read is one relaxed load.
    if (settings_ref != nullptr && relaxedLoad (settings_ref->show))
    {
        if (draw_flags[1].load (std::memory_order_relaxed))
            writeSpectrogramColumn (tintHue);
        clock.mark (FRAME_STAGE_SPECTROGRAM);
        if (relaxedLoad (settings_ref->only))
            return;
    }

    const float maxDb = relaxedLoad (fft_max_db);
    float minDb = relaxedLoad (fft_min_db);
    if (! std::isfinite (minDb) || ! std::isfinite (maxDb))
        return;   // a range that is not a number leaves the curves as they are
    if (minDb >= maxDb)
    {
        minDb = maxDb - 0.01f;
        relaxedStore (fft_min_db, minDb);
    }

    float decay = 0.0f;
    if (! fft_inspect_max)
    {
        const int rateIndex = rate_index_ref != nullptr ? relaxedLoad (*rate_index_ref) : 2;
        decay = (float) (std::pow (2.0, rateIndex + 1) * 0.125) * relaxedLoad (fft_avg_decay);
    }

    for (int c = 0; c < channels; ++c)
        updateLevels (c, n, enhanceBass, gain, norm, decay, minDb, maxDb, clock);
}

void TSpectrum::updateLevels (int channel, int size, bool enhanceBass, float gain, float norm, float decay,
                              float minDecibels, float maxDecibels, TSTAGE_CLOCK& clock)
{
    const int length = layoutLength (size, enhanceBass);
    const int zoomed = enhanceBass ? size / 32 : 0;   // round (N/2 * zoom_fraction) half-bin entries
    const int shift = zoomed / 2;                     // entry j >= zoomed shows full-rate bin j - shift
    const float* full = enhanceBass ? fft_buffer[channel] : spectrum[channel];
    float* x = level_scratch;

    // Gain and tilt, laid out: x = (m w) g, in one pass.
    auto tilted = [gain] (float* __restrict out, const float* __restrict m, const float* __restrict w, int count) noexcept
    {
        for (int j = 0; j < count; ++j)
            out[j] = (m[j] * w[j]) * gain;
    };
    if (relaxedLoad (fft_use_tilt))
    {
        tilted (x, spectrum[channel], fft_half_tilt_table, zoomed);
        tilted (x + zoomed, full + shift, fft_tilt_table + shift, length - zoomed);
    }
    else
    {
        juce::FloatVectorOperations::multiply (x, spectrum[channel], gain, zoomed);
        juce::FloatVectorOperations::multiply (x + zoomed, full + shift, gain, length - zoomed);
    }
    clock.mark (FRAME_STAGE_TILT);

   #if TRELVIK_AVX
    if (cpu_runs_avx)
        levelsToDbAvx (x, length, norm);
    else
   #endif
        levelsToDb (x, length, norm);
    clock.mark (FRAME_STAGE_MAGNITUDES_DB);

    // v = max (0, (dB - min) / (max - min)), in double; the average rises at once and
    // falls by the decay; the peak curve decays, then takes the larger.
    const double minDb = minDecibels;
    const TCURVE_STEP curves { minDb, 1.0 / ((double) maxDecibels - minDb), 1.0f - decay, decay,
                               fft_inspect_max ? 1.0f : (float) (1.0 - relaxedLoad (fft_peaks_decay) * 0.005),
                               fft_peaks_curve != 0, fft_inspect_max != 0 };
   #if TRELVIK_AVX && ! defined (TRELVIK_RELAXED_BUILTINS)
    if (cpu_runs_avx)
        curves.runAvx (x, average[channel], peaks[channel], length);
    else
   #endif
        curves.run (x, average[channel], peaks[channel], length);
    clock.mark (FRAME_STAGE_CURVES);
}

void TSpectrum::searchFrequency (int size, bool enhanceBass)
{
    const int half = size / 2;
    const float* mags = spectrum[0];
    const double hzPerBin = fft_sample_rate / size * (enhanceBass ? 0.5 : 1.0);
    const float scale = (float) size * 0.5f * (enhanceBass ? 2.0f : 1.0f);

    const auto range = juce::FloatVectorOperations::findMinAndMax (mags, half);
    const float lo = range.getStart() / scale;
    const float hi = range.getEnd() / scale;
    // Silence, or a flat spectrum (an impulse): nothing to follow, keep the last frequency.
    if (! (hi >= 0.1f) || ! (hi > lo))
        return;

    const float spread = hi - lo;
    auto level = [&] (int bin) { return (mags[bin] / scale - lo) / spread; };

    int h = 10;
    float best = 0.0f;
    const int limit = std::min (half, hzPerBin > 0.0 ? (int) (8000.0 / hzPerBin) : 0);
    for (int i = 0; i < limit; ++i)
    {
        if (level (i) > 0.75f)
        {
            h = i;
            best = level (i);
            break;
        }
    }

    const int span = (int) ((float) size * (1.0f / 4096.0f) * 4.0f) * (enhanceBass ? 2 : 1);
    int r = std::min (h, half - 1);
    for (int i = h; i < std::min (h + span, half); ++i)
    {
        const float l = level (i);
        if (l > best)
        {
            best = l;
            r = i;
        }
    }

    const double w = r * hzPerBin;
    if (w > 200.0)
    {
        relaxedStore (detected_hz, (float) w);
        return;
    }

    // Low notes: a harmonic is found more precisely than the fundamental.
    const int harmonic = w < 50.0 ? 7 : (w <= 100.0 ? 5 : 3);
    const int centre = r * harmonic;
    int found = 0;
    float highest = 0.0f;
    for (int k = -span; k <= span; ++k)
    {
        const int bin = juce::jlimit (0, half - 1, centre + k);
        const float l = level (bin);
        if (l > highest)
        {
            highest = l;
            found = bin;
        }
    }

    relaxedStore (detected_hz, highest > best / (float) harmonic ? (float) (found * hzPerBin / harmonic) : (float) w);   // the frequency follower reads it
}

//==============================================================================
TFFT_CONTAINER::TFFT_CONTAINER()
    : sum_analyser (&rate_index, &frame_length, &spectro),
      analysers { { &rate_index, &frame_length, &spectro }, { &rate_index, &frame_length, &spectro },
                  { &rate_index, &frame_length, &spectro }, { &rate_index, &frame_length, &spectro },
                  { &rate_index, &frame_length, &spectro }, { &rate_index, &frame_length, &spectro },
                  { &rate_index, &frame_length, &spectro }, { &rate_index, &frame_length, &spectro },
                  { &rate_index, &frame_length, &spectro }, { &rate_index, &frame_length, &spectro },
                  { &rate_index, &frame_length, &spectro }, { &rate_index, &frame_length, &spectro },
                  { &rate_index, &frame_length, &spectro }, { &rate_index, &frame_length, &spectro },
                  { &rate_index, &frame_length, &spectro }, { &rate_index, &frame_length, &spectro } }
{
    writeLog ("Init FFT cont 16x snd 1 sum");
}

TFFT_CONTAINER::~TFFT_CONTAINER() = default;

void TFFT_CONTAINER::clearSlots()
{
    THANDOVER_REBUILD rebuild (fft_handover);
    for (auto& analyser : analysers)
        analyser.clear();
}

void TFFT_CONTAINER::clearAll()
{
    THANDOVER_REBUILD rebuild (fft_handover);
    sum_analyser.clear();
    clearSlots();
}

void TFFT_CONTAINER::clearSlotImages()
{
    THANDOVER_REBUILD rebuild (fft_handover);
    for (auto& analyser : analysers)
        analyser.clearImage();
}

uint32_t TFFT_CONTAINER::imageGeneration() const
{
    uint32_t sum = spectro.pixels.generation.load() + sum_analyser.pixels.generation.load();
    for (const auto& analyser : analysers)
        sum += analyser.pixels.generation.load();
    return sum;
}

void setFftOrder (TFFT_CONTAINER& container, int order)
{
    order = juce::jlimit (FFT_ORDER_MIN, FFT_ORDER_MAX, order);
    if (order == fft_order)
        return;

    THANDOVER_REBUILD rebuild (fft_handover);
    container.sum_analyser.reconfigure (order);
    for (auto& analyser : container.analysers)
        analyser.reconfigure (order);
    // Cleared at the new order's extent: nothing of the old order is read again.
    container.clearAll();
    buildSpectroRowTable (spectroRowsForExponent (container.spectro.y_res_exponent));
}

int fftFrameLength (int rateIndex, double rateFactor)
{
    // Never below one sample (the audio block divides by it), and always an int.
    const auto base = (int) (std::pow (2.0, rateIndex + 1) * 128.0);
    const double length = base * rateFactor;
    return std::isfinite (length) && length >= 1.0 ? (int) std::min (length, (double) (1 << 30)) : 1;
}
