// Spectrogram image sets, the row table, the colour maps and the column writer.
// The store-wide operations (resize of every analyser, the merge) are in analyser_store.cpp.
#include "engine/spectrogram.h"
#include "engine/spectrum_analyser.h"
#include "engine/interpolation.h"
#include "engine/relaxed.h"
#include "engine/log.h"
#include "engine/numeric_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

float spectro_row_table[SPECTRO_MAX_ROWS];
int32_t spectro_row_count = 0;
juce::ColourGradient spectro_gradient;
uint32_t spectro_map_version = 0;
uint32_t spectro_stop_argb[SPECTRO_STOPS];
float spectro_stop_position[SPECTRO_STOPS];
int32_t spectro_stop_count = 0;

namespace
{
// The stops as Colour::interpolatedWith blends them (premultiplied pixels), so the blends
// worked out when the map is built match the framework's.
juce::PixelARGB spectro_stop_pixels[SPECTRO_STOPS];

// A colour of the map by code: -1 no map, 0..count-1 a stop as it stands, and
// SPECTRO_STOPS + 256 k + w the blend of stops k and k + 1 at weight w (0..255), as
// Colour::interpolatedWith forms it. Codes let the column writer keep tinted colours.
inline int mapCode (float v) noexcept
{
    const int count = spectro_stop_count;
    if (count <= 0)
        return -1;
    if (! (v > 0.0f) || count < 2)
        return 0;

    // The last stop at or below v; the stops are evenly spaced, so start from the guess.
    int k = juce::jlimit (0, count - 1, (int) (v * (float) (count - 1)));
    while (k > 0 && spectro_stop_position[k] > v)
        --k;
    while (k + 1 < count && spectro_stop_position[k + 1] <= v)
        ++k;
    if (k == count - 1)
        return k;

    const float proportion = (v - spectro_stop_position[k]) / (spectro_stop_position[k + 1] - spectro_stop_position[k]);
    if (proportion >= 1.0f)
        return k + 1;
    if (! (proportion > 0.0f))
        return k;
    return SPECTRO_STOPS + 256 * k + juce::roundToInt (proportion * 255.0f);
}

// Per row of the table, for the column writer without Enhance Bass, worked out with the
// table: interpolateLinear's lower bin and the share of the bin above (-1: the row reads
// its bin as it stands), and the tilt bin. Valid while spectro_row_lookup_half is the
// frame's N/2 (0: not built for a plain layout).
int32_t spectro_row_bins[SPECTRO_MAX_ROWS];
float spectro_row_weights[SPECTRO_MAX_ROWS];
int32_t spectro_row_tilt_bins[SPECTRO_MAX_ROWS];
int32_t spectro_row_lookup_half = 0;

// Levels (2m/N) and log2 tilt factors of rows 0..rows-1 from the lookups, four at a time.
void spectroRowsFromLookups (const float* magnitudes, const float* tiltLog2, float levelScale,
                             float* levels, float* tilts, int rows) noexcept
{
    const int32_t* bins = spectro_row_bins;
    const int32_t* tiltBins = spectro_row_tilt_bins;
    int y = 0;
   #if defined (__SSE2__)
    for (; y + 4 <= rows; y += 4)
    {
        const int32_t* b = bins + y;
        const int32_t* t = tiltBins + y;
        const __m128 low = _mm_setr_ps (magnitudes[b[0]], magnitudes[b[1]], magnitudes[b[2]], magnitudes[b[3]]);
        const __m128 high = _mm_setr_ps (magnitudes[b[0] + 1], magnitudes[b[1] + 1], magnitudes[b[2] + 1], magnitudes[b[3] + 1]);
        const __m128 weight = _mm_loadu_ps (spectro_row_weights + y);
        const __m128 between = _mm_add_ps (low, _mm_mul_ps (_mm_sub_ps (high, low), weight));
        const __m128 held = _mm_cmplt_ps (weight, _mm_setzero_ps());
        const __m128 level = _mm_or_ps (_mm_and_ps (held, low), _mm_andnot_ps (held, between));
        _mm_storeu_ps (levels + y, _mm_mul_ps (level, _mm_set1_ps (levelScale)));
        _mm_storeu_ps (tilts + y, _mm_setr_ps (tiltLog2[t[0]], tiltLog2[t[1]], tiltLog2[t[2]], tiltLog2[t[3]]));
    }
   #endif
    for (; y < rows; ++y)
    {
        const int32_t b = bins[y];
        const float w = spectro_row_weights[y];
        const float level = w < 0.0f ? magnitudes[b] : magnitudes[b] + (magnitudes[b + 1] - magnitudes[b]) * w;
        levels[y] = level * levelScale;
        tilts[y] = tiltLog2[tiltBins[y]];
    }
}

// The stop positions followed by one far above every colour position, so the stop after
// the last has a position too.
float spectro_stop_bounds[SPECTRO_STOPS + 1];

#if defined (__SSE2__)
// mapCode of the four colour positions v (values[0..3]) into codes[0..3] where the first
// guess of the stop holds for all four; otherwise each takes mapCode. count >= 2.
inline void mapCodesOfFour (__m128 v, const float* values, int32_t* codes, int count) noexcept
{
    const __m128 zero = _mm_setzero_ps();
    const __m128i last = _mm_set1_epi32 (count - 1);
    // k = clamp ((int) (v (count - 1)), 0, count - 1); positions the guess gives
    __m128i k = _mm_cvttps_epi32 (_mm_mul_ps (v, _mm_set1_ps ((float) (count - 1))));
    k = _mm_andnot_si128 (_mm_cmplt_epi32 (k, _mm_setzero_si128()), k);
    const __m128i over = _mm_cmpgt_epi32 (k, last);
    k = _mm_or_si128 (_mm_and_si128 (over, last), _mm_andnot_si128 (over, k));
    alignas (16) int32_t ks[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (ks), k);
    const float* bounds = spectro_stop_bounds;
    const __m128 from = _mm_setr_ps (bounds[ks[0]], bounds[ks[1]], bounds[ks[2]], bounds[ks[3]]);
    const __m128 to = _mm_setr_ps (bounds[ks[0] + 1], bounds[ks[1] + 1], bounds[ks[2] + 1], bounds[ks[3] + 1]);
    const __m128 positive = _mm_cmpgt_ps (v, zero);
    // The guess is the stop mapCode's walk ends on when from <= v < to (or v is no level).
    const __m128 held = _mm_and_ps (_mm_cmple_ps (from, v), _mm_cmpgt_ps (to, v));
    if (_mm_movemask_ps (_mm_andnot_ps (held, positive)) != 0)
    {
        for (int i = 0; i < 4; ++i)
            codes[i] = mapCode (values[i]);
        return;
    }

    const __m128i isLast = _mm_cmpeq_epi32 (k, last);
    const __m128 proportion = _mm_div_ps (_mm_sub_ps (v, from), _mm_sub_ps (to, from));
    const __m128i whole = _mm_castps_si128 (_mm_cmpge_ps (proportion, _mm_set1_ps (1.0f)));
    const __m128i none = _mm_castps_si128 (_mm_cmpngt_ps (proportion, zero));
    const __m128i weight = _mm_cvtps_epi32 (_mm_mul_ps (proportion, _mm_set1_ps (255.0f)));   // halves to even, as roundToInt
    __m128i code = _mm_add_epi32 (_mm_add_epi32 (_mm_set1_epi32 (SPECTRO_STOPS), _mm_slli_epi32 (k, 8)), weight);
    code = _mm_or_si128 (_mm_and_si128 (none, k), _mm_andnot_si128 (none, code));
    code = _mm_or_si128 (_mm_and_si128 (whole, _mm_add_epi32 (k, _mm_set1_epi32 (1))), _mm_andnot_si128 (whole, code));
    code = _mm_or_si128 (_mm_and_si128 (isLast, k), _mm_andnot_si128 (isLast, code));
    code = _mm_and_si128 (code, _mm_castps_si128 (positive));   // no level: the first stop
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (codes), code);
}
#endif

// mapCode of `rows` colour positions, four at a time where the guess holds.
void mapCodes (const float* values, int32_t* codes, int rows) noexcept
{
    int y = 0;
   #if defined (__SSE2__)
    const int count = spectro_stop_count;
    if (count >= 2)
        for (; y + 4 <= rows; y += 4)
            mapCodesOfFour (_mm_loadu_ps (values + y), values + y, codes + y, count);
   #endif
    for (; y < rows; ++y)
        codes[y] = mapCode (values[y]);
}

// Every colour a code stands for, worked out when the map is built.
uint32_t spectro_code_colours[SPECTRO_MAP_CODES];

uint32_t blendColour (int code) noexcept
{
    if (code < SPECTRO_STOPS)
        return spectro_stop_argb[code];
    const int k = (code - SPECTRO_STOPS) / 256;
    if (k + 1 >= spectro_stop_count)
        return spectro_stop_argb[std::max (0, spectro_stop_count - 1)];
    juce::PixelARGB blend = spectro_stop_pixels[k];
    blend.tween (spectro_stop_pixels[k + 1], (uint32_t) ((code - SPECTRO_STOPS) % 256));
    blend.unpremultiply();
    return blend.getInARGBMaskOrder();
}

inline uint32_t codeColour (int code) noexcept
{
    return code < 0 ? 0xff000000u : spectro_code_colours[code];
}

inline uint32_t mapColour (float v) noexcept
{
    return codeColour (mapCode (v));
}

// The rows' alpha and colour position four at a time: the scalar rule of the column
// writer (which does the rows left over), operation for operation. `values` holds log2 of
// the tilt factor on entry and the colour position on return. Returns the rows done.
int spectroColumnValues (const float* levels, float* values, uint32_t* alphas, int rows,
                         float gainLog2, float bias, bool positiveGain) noexcept
{
    int y = 0;
   #if defined (__SSE2__)
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps (1.0f);
    for (; y + 4 <= rows; y += 4)
    {
        const __m128 level = _mm_loadu_ps (levels + y);
        const __m128 positive = _mm_cmpgt_ps (level, zero);

        const __m128 l = fastLog2x4 (level);

        // alpha: clamp (round ((max (dB, -100) + 100) 0.01 255), 0, 255), halves to even as roundToInt
        const __m128 db = _mm_max_ps (_mm_mul_ps (_mm_set1_ps (DB_PER_LOG2), l), _mm_set1_ps (DB_FLOOR));
        const __m128 scaled = _mm_mul_ps (_mm_mul_ps (_mm_add_ps (db, _mm_set1_ps (100.0f)), _mm_set1_ps (0.01f)), _mm_set1_ps (255.0f));
        __m128i alpha = _mm_cvtps_epi32 (_mm_min_ps (scaled, _mm_set1_ps (1.0e9f)));
        alpha = _mm_and_si128 (alpha, _mm_castps_si128 (positive));
        const __m128i over = _mm_cmpgt_epi32 (alpha, _mm_set1_epi32 (255));
        alpha = _mm_or_si128 (_mm_and_si128 (over, _mm_set1_epi32 (255)), _mm_andnot_si128 (over, alpha));
        const __m128i under = _mm_cmplt_epi32 (alpha, _mm_setzero_si128());
        alpha = _mm_andnot_si128 (under, alpha);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (alphas + y), _mm_slli_epi32 (alpha, 24));

        // exponent, -1000 for no level or no gain
        const __m128 sum = _mm_add_ps (_mm_add_ps (l, _mm_set1_ps (gainLog2)), _mm_loadu_ps (values + y));
        const __m128 usable = positiveGain ? positive : zero;
        const __m128 exponent = _mm_or_ps (_mm_and_ps (usable, _mm_mul_ps (_mm_set1_ps (bias), sum)),
                                           _mm_andnot_ps (usable, _mm_set1_ps (-1000.0f)));

        // fastPow2 of the exponent held to at most 1 (2^1 and above all clip to 1 below)
        const __m128 live = _mm_cmpgt_ps (exponent, _mm_set1_ps (-126.0f));
        const __m128 c = _mm_min_ps (_mm_or_ps (_mm_and_ps (live, exponent), _mm_andnot_ps (live, _mm_set1_ps (-126.0f))), one);
        const __m128 offset = _mm_and_ps (_mm_cmplt_ps (c, zero), one);
        const __m128 z = _mm_add_ps (_mm_sub_ps (c, _mm_cvtepi32_ps (_mm_cvttps_epi32 (c))), offset);
        __m128 p = _mm_add_ps (c, _mm_set1_ps (121.274055f));
        p = _mm_add_ps (p, _mm_div_ps (_mm_set1_ps (27.728024f), _mm_sub_ps (_mm_set1_ps (4.8425255f), z)));
        p = _mm_sub_ps (p, _mm_mul_ps (_mm_set1_ps (1.4901291f), z));
        const __m128 power = _mm_castsi128_ps (_mm_cvttps_epi32 (_mm_mul_ps (p, _mm_set1_ps (8388608.0f))));

        // v > 0 ? min (v, 1) : 0, and 0 where the exponent was -126 or below
        const __m128 v = _mm_and_ps (live, power);
        const __m128 held = _mm_and_ps (_mm_cmpgt_ps (v, zero), _mm_min_ps (v, one));
        _mm_storeu_ps (values + y, held);
    }
   #endif
    return y;
}

#if TRELVIK_AVX
// spectroColumnValues eight rows at a time, operation for operation (the integer steps on
// each half, as AVX has them only four wide); the rest as spectroColumnValues does them.
__attribute__ ((target ("avx"))) int spectroColumnValuesAvx (const float* levels, float* values, uint32_t* alphas, int rows,
                                                            float gainLog2, float bias, bool positiveGain) noexcept
{
    int y = 0;
    const __m256 zero = _mm256_setzero_ps();
    const __m256 one = _mm256_set1_ps (1.0f);
    for (; y + 8 <= rows; y += 8)
    {
        const __m256 level = _mm256_loadu_ps (levels + y);
        const __m256 positive = _mm256_cmp_ps (level, zero, _CMP_GT_OQ);

        const __m256 l = fastLog2x8 (level);

        const __m256 db = _mm256_max_ps (_mm256_mul_ps (_mm256_set1_ps (DB_PER_LOG2), l), _mm256_set1_ps (DB_FLOOR));
        const __m256 scaled = _mm256_mul_ps (_mm256_mul_ps (_mm256_add_ps (db, _mm256_set1_ps (100.0f)), _mm256_set1_ps (0.01f)), _mm256_set1_ps (255.0f));
        const __m256i rounded = _mm256_cvtps_epi32 (_mm256_min_ps (scaled, _mm256_set1_ps (1.0e9f)));
        const __m256i positiveBits = _mm256_castps_si256 (positive);
        for (int half = 0; half < 2; ++half)
        {
            __m128i alpha = half == 0 ? _mm256_castsi256_si128 (rounded) : _mm256_extractf128_si256 (rounded, 1);
            alpha = _mm_and_si128 (alpha, half == 0 ? _mm256_castsi256_si128 (positiveBits) : _mm256_extractf128_si256 (positiveBits, 1));
            const __m128i over = _mm_cmpgt_epi32 (alpha, _mm_set1_epi32 (255));
            alpha = _mm_or_si128 (_mm_and_si128 (over, _mm_set1_epi32 (255)), _mm_andnot_si128 (over, alpha));
            const __m128i under = _mm_cmplt_epi32 (alpha, _mm_setzero_si128());
            alpha = _mm_andnot_si128 (under, alpha);
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (alphas + y + 4 * half), _mm_slli_epi32 (alpha, 24));
        }

        const __m256 sum = _mm256_add_ps (_mm256_add_ps (l, _mm256_set1_ps (gainLog2)), _mm256_loadu_ps (values + y));
        const __m256 usable = positiveGain ? positive : zero;
        const __m256 exponent = _mm256_or_ps (_mm256_and_ps (usable, _mm256_mul_ps (_mm256_set1_ps (bias), sum)),
                                              _mm256_andnot_ps (usable, _mm256_set1_ps (-1000.0f)));

        const __m256 live = _mm256_cmp_ps (exponent, _mm256_set1_ps (-126.0f), _CMP_GT_OQ);
        const __m256 c = _mm256_min_ps (_mm256_or_ps (_mm256_and_ps (live, exponent), _mm256_andnot_ps (live, _mm256_set1_ps (-126.0f))), one);
        const __m256 offset = _mm256_and_ps (_mm256_cmp_ps (c, zero, _CMP_LT_OQ), one);
        const __m256 z = _mm256_add_ps (_mm256_sub_ps (c, _mm256_cvtepi32_ps (_mm256_cvttps_epi32 (c))), offset);
        __m256 p = _mm256_add_ps (c, _mm256_set1_ps (121.274055f));
        p = _mm256_add_ps (p, _mm256_div_ps (_mm256_set1_ps (27.728024f), _mm256_sub_ps (_mm256_set1_ps (4.8425255f), z)));
        p = _mm256_sub_ps (p, _mm256_mul_ps (_mm256_set1_ps (1.4901291f), z));
        const __m256 power = _mm256_castsi256_ps (_mm256_cvttps_epi32 (_mm256_mul_ps (p, _mm256_set1_ps (8388608.0f))));

        const __m256 v = _mm256_and_ps (live, power);
        const __m256 held = _mm256_and_ps (_mm256_cmp_ps (v, zero, _CMP_GT_OQ), _mm256_min_ps (v, one));
        _mm256_storeu_ps (values + y, held);
    }
    return y + spectroColumnValues (levels + y, values + y, alphas + y, rows - y, gainLog2, bias, positiveGain);
}
#endif

// The colour map is built here and then copied over the one that is read.
juce::ColourGradient& buildGradient()
{
    static juce::ColourGradient gradient;
    return gradient;
}

juce::Colour mapStopColour (int type, float a)
{
    auto frac = [] (float x) { return x - std::floor (x); };
    switch (type)
    {
        case 1:  return juce::Colour::fromHSV (juce::jlimit (0.05f, 0.8f, 0.8f - 0.75f * a), 1.0f, a, 1.0f);
        case 2:  return juce::Colour::fromHSL (juce::jlimit (0.3f, 0.65f, 0.65f - 0.35f * a), 1.0f, 0.75f * a, 1.0f);
        case 3:  return juce::Colour::fromHSL (juce::jlimit (0.7f, 1.0f, 0.7f + 0.3f * a), 1.0f, 0.75f * a, 1.0f);
        case 4:  return juce::Colour::fromHSL (juce::jlimit (0.3f, 0.45f, 0.45f - 0.15f * a), 1.0f, 0.75f * a, 1.0f);
        case 5:  return juce::Colour::fromHSV (0.0f, 0.0f, a, 1.0f);
        default: return juce::Colour::fromHSL (frac (juce::jlimit (0.6f, 1.3f, 0.6f + 0.7f * a)), 1.0f, 0.75f * a, 1.0f);
    }
}

// ARGB pixels, zero-allocated, whose lines are padded by one cache line: at the plain
// power-of-two stride every row of a column falls into the same cache sets, which makes
// writing or reading a column several times slower.
class TPADDED_PIXEL_DATA final : public juce::ImagePixelData
{
public:
    TPADDED_PIXEL_DATA (int w, int h)
        : juce::ImagePixelData (juce::Image::ARGB, w, h), line_stride ((w + line_padding) * 4)
    {
        data.calloc ((size_t) line_stride * (size_t) h);
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        sendDataChangeMessage();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
    }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override
    {
        const auto offset = (size_t) x * 4 + (size_t) y * (size_t) line_stride;
        bitmap.data = data + offset;
        bitmap.size = (size_t) height * (size_t) line_stride - offset;
        bitmap.pixelFormat = pixelFormat;
        bitmap.lineStride = line_stride;
        bitmap.pixelStride = 4;
        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

    juce::ImagePixelData::Ptr clone() override
    {
        auto* copy = new TPADDED_PIXEL_DATA (width, height);
        std::memcpy (copy->data, data, (size_t) line_stride * (size_t) height);
        return *copy;
    }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

private:
    static constexpr int line_padding = 16;   // pixels: 64 bytes
    juce::HeapBlock<uint8_t> data;
    const int line_stride;
};

uint32_t* pixelOrigin (juce::Image& image, int32_t& stride)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    stride = data.lineStride / data.pixelStride;
    return reinterpret_cast<uint32_t*> (data.data);
}

void takePixels (juce::Image images[4], TSPECTRO_PIXELS& pixels)
{
    pixels.image = pixelOrigin (images[1], pixels.stride);
    pixels.width = images[1].getWidth();
    pixels.height = images[1].getHeight();
    pixels.column = pixelOrigin (images[3], pixels.column_stride);
}
}

//==============================================================================
void createSpectroImages (juce::Image images[4], TSPECTRO_PIXELS& pixels)
{
    // Zero-allocated: the pages of the large backing stay untouched until written.
    images[0] = juce::Image (*new TPADDED_PIXEL_DATA (SPECTRO_MAX_FRAMES, SPECTRO_MAX_ROWS));
    images[1] = juce::Image (juce::Image::ARGB, 64, SPECTRO_MIN_ROWS, true);
    images[2] = juce::Image (juce::Image::ARGB, 1, SPECTRO_MAX_ROWS, true);
    images[3] = juce::Image (juce::Image::ARGB, 1, SPECTRO_MIN_ROWS, true);
    takePixels (images, pixels);
}

bool setSpectroViews (juce::Image images[4], TSPECTRO_PIXELS& pixels, int frames, int rows)
{
    frames = juce::jlimit (1, SPECTRO_MAX_FRAMES, frames);
    rows = juce::jlimit (1, SPECTRO_MAX_ROWS, rows);
    if (images[1].getWidth() == frames && images[1].getHeight() == rows)
        return false;

    images[3] = images[2].getClippedImage ({ 0, 0, 1, rows });
    images[1] = images[0].getClippedImage ({ 0, 0, frames, rows });
    takePixels (images, pixels);
    ++pixels.generation;
    return true;
}

void clearSpectroView (TSPECTRO_PIXELS& pixels)
{
    if (pixels.image == nullptr)
        return;
    for (int y = 0; y < pixels.height; ++y)
        std::memset (pixels.image + (size_t) y * (size_t) pixels.stride, 0, sizeof (uint32_t) * (size_t) pixels.width);
    ++pixels.generation;
}

//==============================================================================
TSPECTRO_SETTINGS::TSPECTRO_SETTINGS()
{
    createSpectroImages (images, pixels);
    writeLog ("Init TSPECTRO_SETTINGS");
}

void TSPECTRO_SETTINGS::clearImage()
{
    THANDOVER_REBUILD rebuild (fft_handover);
    clearSpectroView (pixels);
}

void TSpectrum::clearImage()
{
    THANDOVER_REBUILD rebuild (fft_handover);
    clearSpectroView (pixels);
}

bool TSpectrum::resizeImages (int frames, int rows)
{
    THANDOVER_REBUILD rebuild (fft_handover);
    if (pixels.width == juce::jlimit (1, SPECTRO_MAX_FRAMES, frames)
        && pixels.height == juce::jlimit (1, SPECTRO_MAX_ROWS, rows))
        return false;

    active = 0;
    return setSpectroViews (images, pixels, frames, rows);
}

int spectroRowsForExponent (int exponent)
{
    const double rows = std::ldexp (512.0, juce::jlimit (-16, 16, exponent));
    return (int) juce::jlimit ((double) SPECTRO_MIN_ROWS, (double) SPECTRO_MAX_ROWS, rows);
}

int spectroFramesForSweep (double sweepSamples, int frameLength)
{
    if (frameLength <= 0)
        return 1;
    const double frames = std::round (sweepSamples / frameLength);
    if (! (frames >= 1.0))
        return 1;
    return (int) std::min (frames, (double) SPECTRO_MAX_FRAMES);
}

//==============================================================================
void buildSpectroRowTable (int rows)
{
    rows = juce::jlimit (1, SPECTRO_MAX_ROWS, rows);

    THANDOVER_REBUILD rebuild (fft_handover);
    const bool enhanceBass = fft_enhance_bass != 0;
    const float top = (float) (enhanceBass ? fft_size : fft_half_size);
    const float lo = std::max (enhanceBass ? 2.0f * fft_lowest_bin : fft_lowest_bin, 1e-5f);
    const float span = 0.6931472f * fastLog2 (top / lo);

    for (int y = 0; y < rows; ++y)
        spectro_row_table[y] = lo * fastExp (span * (float) (1.0 - (double) y / rows));
    spectro_row_count = rows;

    // What the column writer reads per row without Enhance Bass, worked out here once.
    const int half = fft_half_size;
    for (int y = 0; y < rows; ++y)
    {
        const float f = spectro_row_table[y];
        if (f <= 0.0f || f >= (float) (half - 1))
        {
            spectro_row_bins[y] = f <= 0.0f ? 0 : half - 1;
            spectro_row_weights[y] = -1.0f;
        }
        else
        {
            spectro_row_bins[y] = (int32_t) f;
            spectro_row_weights[y] = f - (float) spectro_row_bins[y];
        }
        spectro_row_tilt_bins[y] = juce::jlimit (0, half - 1, (int) f);
    }
    spectro_row_lookup_half = enhanceBass ? 0 : half;
}

void buildSpectroColorMap (int type)
{
    auto& gradient = buildGradient();
    const bool fresh = gradient.getNumColours() != SPECTRO_STOPS;
    if (fresh)
        gradient.clearColours();

    for (int i = 0; i < SPECTRO_STOPS; ++i)
    {
        const float a = (float) i / (float) (SPECTRO_STOPS - 1);
        const auto colour = mapStopColour (type, a);
        if (fresh)
            gradient.addColour (a, colour);
        else
            gradient.setColour (i, colour);
    }

    THANDOVER_REBUILD rebuild (fft_handover);
    spectro_gradient = gradient;
    spectro_stop_count = std::min (spectro_gradient.getNumColours(), SPECTRO_STOPS);
    ++spectro_map_version;
    for (int i = 0; i < spectro_stop_count; ++i)
    {
        spectro_stop_argb[i] = spectro_gradient.getColour (i).getARGB();
        spectro_stop_position[i] = (float) spectro_gradient.getColourPosition (i);
        spectro_stop_pixels[i] = spectro_gradient.getColour (i).getPixelARGB();
        spectro_stop_bounds[i] = spectro_stop_position[i];
    }
    spectro_stop_bounds[spectro_stop_count] = 3.0e38f;
    for (int code = 0; code < SPECTRO_MAP_CODES; ++code)
        spectro_code_colours[code] = blendColour (code);
}

uint32_t spectroMapColour (float v)
{
    return mapColour (v);
}

//==============================================================================
void TSpectrum::writeSpectrogramColumn (float tintHue)
{
    const TSPECTRO_PIXELS& px = pixels;
    if (! active || px.image == nullptr || px.column == nullptr || settings_ref == nullptr)
        return;

    const int width = px.width;
    const int rows = std::min ((int) px.height, SPECTRO_MAX_ROWS);
    const int half = fft_size / 2;
    const bool enhanceBass = fft_enhance_bass != 0;
    const int fullRateRows = enhanceBass ? (int) (rows * 0.25) : 0;
    const float levelScale = 2.0f / (float) fft_size;
    const float* tiltLog2 = enhanceBass ? fft_half_tilt_log2_table : fft_tilt_log2_table;

    // Settings the message thread sets and the sum owner's block, read on any audio thread.
    int target = relaxedLoad (column);
    const bool scrolling = relaxedLoad (settings_ref->scroll) && ! relaxedLoad (settings_ref->merging) && ! relaxedLoad (settings_ref->realtime);
    if (scrolling)
        target = width - 1;
    // A column at or beyond the width (the sweep grew, the resize is pending) is not drawn.
    uint32_t* const drawn = (target >= 0 && target < width) ? px.image + target : nullptr;

    // The rows run as short passes over the column arrays, so the independent rows overlap.
    // column_levels: level = 2m / N; column_values: log2 of the tilt factor max (1, t).
    // Every lookup is held to the last bin.
    for (int y = 0; y < fullRateRows; ++y)
    {
        if (drawn != nullptr)   // one image line per row: have it cached by the time it is written
            __builtin_prefetch (drawn + (size_t) y * (size_t) px.stride, 1, 0);
        const float f = spectro_row_table[y] * 0.5f;
        column_levels[y] = interpolateLinear (f, fft_buffer[0], half) * levelScale;
        column_values[y] = fft_tilt_log2_table[juce::jlimit (0, half - 1, (int) f)];
    }
    if (! enhanceBass && spectro_row_lookup_half == half && rows <= spectro_row_count)
    {
        spectroRowsFromLookups (spectrum[0], tiltLog2, levelScale, column_levels, column_values, rows);
    }
    else
    {
        for (int y = fullRateRows; y < rows; ++y)
        {
            if (drawn != nullptr)
                __builtin_prefetch (drawn + (size_t) y * (size_t) px.stride, 1, 0);
            const float f = spectro_row_table[y];
            column_levels[y] = interpolateLinear (f, spectrum[0], half) * levelScale;
            column_values[y] = tiltLog2[juce::jlimit (0, half - 1, (int) f)];
        }
    }

    // Alpha from the level in dB: level 0 (or not a number) is transparent, no log of 0.
    // Colour position (2 level gain max (1, t))^bias, formed from log2 of each factor
    // and held to 0..1.
    const float gain = relaxedLoad (settings_ref->gain);
    const float bias = relaxedLoad (settings_ref->bias);
    const bool positiveGain = gain > 0.0f;
    const float gainLog2 = positiveGain ? std::log2 (2.0f * gain) : 0.0f;
    uint32_t* const alphas = column_pixels;
   #if TRELVIK_AVX
    const int vectorRows = cpu_runs_avx ? spectroColumnValuesAvx (column_levels, column_values, alphas, rows, gainLog2, bias, positiveGain)
                                        : spectroColumnValues (column_levels, column_values, alphas, rows, gainLog2, bias, positiveGain);
   #else
    const int vectorRows = spectroColumnValues (column_levels, column_values, alphas, rows, gainLog2, bias, positiveGain);
   #endif
    for (int y = vectorRows; y < rows; ++y)
    {
        const float level = column_levels[y];
        uint32_t alpha = 0;
        float exponent = -1000.0f;
        if (level > 0.0f)
        {
            const float levelLog2 = fastLog2 (level);
            alpha = (uint32_t) juce::jlimit (0, 255, juce::roundToInt ((log2ToDb (levelLog2) + 100.0f) * 0.01f * 255.0f));
            if (positiveGain)
                exponent = bias * (levelLog2 + gainLog2 + column_values[y]);
        }
        alphas[y] = alpha << 24;
        const float v = exponent > -126.0f ? fastPow2 (exponent) : 0.0f;
        column_values[y] = v > 0.0f ? std::min (v, 1.0f) : 0.0f;   // NaN reads as 0
    }

    if (scrolling)
    {
        for (int y = 0; y < rows; ++y)
        {
            auto* line = px.image + (size_t) y * (size_t) px.stride;
            std::memmove (line, line + 1, sizeof (uint32_t) * (size_t) (width - 1));
        }
    }

    // Tinting keeps saturation and brightness and takes the sound's hue.
    // Tinted colours are kept by map code until the hue or the map changes: a sound's
    // columns keep meeting the same few hundred colours.
    const bool tinting = tintHue > -1.0f;
    if (tinting && (tintHue != tint_hue || tint_map_version != spectro_map_version))
    {
        std::memset (tint_known, 0, sizeof (tint_known));
        tint_hue = tintHue;
        tint_map_version = spectro_map_version;
    }
    int32_t* const codes = column_codes;
    mapCodes (column_values, codes, rows);

    // Alpha and colour joined, into the column and, when drawn, the image.
    uint32_t* const column = px.column;
    const size_t columnStride = (size_t) px.column_stride;
    const size_t stride = (size_t) px.stride;
    auto write = [&] (int y, uint32_t colour) noexcept
    {
        const uint32_t pixel = alphas[y] | (colour & 0x00ffffffu);
        column[(size_t) y * columnStride] = pixel;
        if (drawn != nullptr)
            drawn[(size_t) y * stride] = pixel;
    };
    if (tinting)
    {
        const THUE_TINT tint (tintHue);
        for (int y = 0; y < rows; ++y)
        {
            const int code = codes[y];
            if (code >= 0 && ! tint_known[code])
            {
                tint_colours[code] = tint.apply (codeColour (code));
                tint_known[code] = 1;
            }
            write (y, code >= 0 ? tint_colours[code] : codeColour (code));
        }
    }
    else
    {
        for (int y = 0; y < rows; ++y)
            write (y, codeColour (codes[y]));
    }
}
