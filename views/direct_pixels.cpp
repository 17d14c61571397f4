// Direct pixel access to a software context's image; see views/direct_pixels.h.
#include "views/direct_pixels.h"

#include "engine/numeric_helpers.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
#endif


namespace
{
    using TSTATE = juce::RenderingHelpers::SoftwareRendererSavedState;
    using TRECTANGLE_CLIP = juce::RenderingHelpers::ClipRegions<TSTATE>::RectangleListRegion;

    // The software context keeps its current state in a protected member; a pointer to
    // that member, formed inside a derived class, reaches it without a cast of the object.
    struct TSOFTWARE_CONTEXT_ACCESS : juce::LowLevelGraphicsSoftwareRenderer
    {
        static TSTATE* currentState (juce::LowLevelGraphicsSoftwareRenderer& context) noexcept
        {
            auto member = &TSOFTWARE_CONTEXT_ACCESS::stack;
            return (context.*member).operator->();
        }
    };

   #if TRELVIK_AVX
    // Twelve bytes in or out (four three-byte pixels), never touching the thirteenth.
    __attribute__ ((target ("avx"))) inline __m128i load12 (const juce::uint8* p) noexcept
    {
        juce::uint32 tail;
        std::memcpy (&tail, p + 8, 4);
        return _mm_unpacklo_epi64 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p)), _mm_cvtsi32_si128 ((int) tail));
    }

    __attribute__ ((target ("avx"))) inline void store12 (juce::uint8* p, __m128i v) noexcept
    {
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (p), v);
        const auto tail = (juce::uint32) _mm_extract_epi32 (v, 2);
        std::memcpy (p + 8, &tail, 4);
    }

    // One row of premultiplied ARGB source blended over `count` RGB or ARGB target pixels at
    // an opacity weight of 1..256 by the renderer's rule (PixelRGB / PixelARGB::blend with
    // an extra alpha), per channel: s' = (s weight) >> 8, then min (255, s' + (d (256 - a')
    // >> 8)); at weight 256, s' = s. On processors with AVX (and so SSSE3), four pixels at a
    // time; three-byte pixels are spread into words and packed back by byte shuffles.
    // Fully transparent source pixels change nothing and are passed over. Returns how many
    // pixels it did (a multiple of four).
    template <class PixelType>
    __attribute__ ((target ("avx"))) int blendRowAvx (PixelType* d, const juce::PixelARGB* s, int count, juce::uint32 weight) noexcept
    {
        constexpr bool rgb = sizeof (PixelType) == 3;
        const __m128i zero = _mm_setzero_si128();
        const __m128i full = _mm_set1_epi16 (256);
        const __m128i w = _mm_set1_epi16 ((short) weight);
        const bool weighted = weight < 256;
        const __m128i spread = _mm_setr_epi8 (0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
        const __m128i gather = _mm_setr_epi8 (0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
        const __m128i alphas = _mm_setr_epi8 (6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
        auto* bytes = reinterpret_cast<juce::uint8*> (d);
        int i = 0;
        for (; i + 4 <= count; i += 4)
        {
            const __m128i src = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (s + i));
            if (_mm_testz_si128 (src, src))
                continue;
            auto* p = bytes + sizeof (PixelType) * (size_t) i;
            __m128i dst;
            if constexpr (rgb)
                dst = _mm_shuffle_epi8 (load12 (p), spread);
            else
                dst = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p));
            __m128i sLo = _mm_unpacklo_epi8 (src, zero), sHi = _mm_unpackhi_epi8 (src, zero);
            if (weighted)
            {
                sLo = _mm_srli_epi16 (_mm_mullo_epi16 (sLo, w), 8);
                sHi = _mm_srli_epi16 (_mm_mullo_epi16 (sHi, w), 8);
            }
            const __m128i dLo = _mm_unpacklo_epi8 (dst, zero), dHi = _mm_unpackhi_epi8 (dst, zero);
            const __m128i kLo = _mm_sub_epi16 (full, _mm_shuffle_epi8 (sLo, alphas));
            const __m128i kHi = _mm_sub_epi16 (full, _mm_shuffle_epi8 (sHi, alphas));
            const __m128i rLo = _mm_add_epi16 (sLo, _mm_srli_epi16 (_mm_mullo_epi16 (dLo, kLo), 8));
            const __m128i rHi = _mm_add_epi16 (sHi, _mm_srli_epi16 (_mm_mullo_epi16 (dHi, kHi), 8));
            const __m128i result = _mm_packus_epi16 (rLo, rHi);   // saturates as the renderer clamps
            if constexpr (rgb)
                store12 (p, _mm_shuffle_epi8 (result, gather));
            else
                _mm_storeu_si128 (reinterpret_cast<__m128i*> (p), result);
        }
        return i;
    }

    // blendRowAvx eight pixels at a time on processors with AVX2: each 128-bit half of the
    // registers does what blendRowAvx does with four (byte shuffles stay within a half).
    template <class PixelType>
    __attribute__ ((target ("avx2"))) int blendRowAvx2 (PixelType* d, const juce::PixelARGB* s, int count, juce::uint32 weight) noexcept
    {
        constexpr bool rgb = sizeof (PixelType) == 3;
        const __m256i zero = _mm256_setzero_si256();
        const __m256i full = _mm256_set1_epi16 (256);
        const __m256i w = _mm256_set1_epi16 ((short) weight);
        const bool weighted = weight < 256;
        const __m256i spread = _mm256_setr_epi8 (0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,
                                                 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
        const __m256i gather = _mm256_setr_epi8 (0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,
                                                 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
        const __m256i alphas = _mm256_setr_epi8 (6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15,
                                                 6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
        auto* bytes = reinterpret_cast<juce::uint8*> (d);
        int i = 0;
        for (; i + 8 <= count; i += 8)
        {
            const __m256i src = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (s + i));
            if (_mm256_testz_si256 (src, src))
                continue;
            auto* p = bytes + sizeof (PixelType) * (size_t) i;
            __m256i dst;
            if constexpr (rgb)
                dst = _mm256_shuffle_epi8 (_mm256_set_m128i (load12 (p + 12), load12 (p)), spread);
            else
                dst = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (p));
            __m256i sLo = _mm256_unpacklo_epi8 (src, zero), sHi = _mm256_unpackhi_epi8 (src, zero);
            if (weighted)
            {
                sLo = _mm256_srli_epi16 (_mm256_mullo_epi16 (sLo, w), 8);
                sHi = _mm256_srli_epi16 (_mm256_mullo_epi16 (sHi, w), 8);
            }
            const __m256i dLo = _mm256_unpacklo_epi8 (dst, zero), dHi = _mm256_unpackhi_epi8 (dst, zero);
            const __m256i kLo = _mm256_sub_epi16 (full, _mm256_shuffle_epi8 (sLo, alphas));
            const __m256i kHi = _mm256_sub_epi16 (full, _mm256_shuffle_epi8 (sHi, alphas));
            const __m256i rLo = _mm256_add_epi16 (sLo, _mm256_srli_epi16 (_mm256_mullo_epi16 (dLo, kLo), 8));
            const __m256i rHi = _mm256_add_epi16 (sHi, _mm256_srli_epi16 (_mm256_mullo_epi16 (dHi, kHi), 8));
            const __m256i result = _mm256_packus_epi16 (rLo, rHi);   // saturates as the renderer clamps
            if constexpr (rgb)
            {
                const __m256i packed = _mm256_shuffle_epi8 (result, gather);
                store12 (p, _mm256_castsi256_si128 (packed));
                store12 (p + 12, _mm256_extracti128_si256 (packed, 1));
            }
            else
                _mm256_storeu_si256 (reinterpret_cast<__m256i*> (p), result);
        }
        return i;
    }

    // blendRowAvx2 where the processor has it, then blendRowAvx for what is left; returns
    // how many pixels they did.
    template <class PixelType>
    int blendRowVector (PixelType* d, const juce::PixelARGB* s, int count, juce::uint32 weight) noexcept
    {
        int done = cpu_runs_avx2 ? blendRowAvx2 (d, s, count, weight) : 0;
        if (cpu_runs_avx)
            done += blendRowAvx (d + done, s + done, count - done, weight);
        return done;
    }
   #endif

    // One row of premultiplied ARGB source blended over `count` target pixels at full
    // opacity by the renderer's own rule, per channel: min (255, s + (d (256 - a) >> 8))
    // (PixelRGB / PixelARGB::blend). Four pixels at a time in 16-bit lanes where SSE2 is
    // there; the tail (and other machines) through the renderer's pixel types. A fully
    // transparent source pixel leaves the target as it is, so runs of them are passed over.
    template <class PixelType>
    void blendRow (PixelType* d, const juce::PixelARGB* s, int count) noexcept
    {
        int i = 0;
       #if TRELVIK_AVX
        if constexpr (sizeof (PixelType) == 3)
            i = blendRowVector (d, s, count, 256);
       #endif
       #if defined (__SSE2__) || defined (_M_X64)
        constexpr bool rgb = sizeof (PixelType) == 3;
        const __m128i zero = _mm_setzero_si128();
        const __m128i full = _mm_set1_epi16 (256);
        // Target pixels as 32-bit words (blue, green, red, alpha or 0): four RGB pixels are
        // three words, unpacked in registers.
        const auto loadTarget = [] (const PixelType* p) noexcept
        {
            if constexpr (rgb)
            {
                juce::uint32 w[3];
                std::memcpy (w, p, 12);
                return _mm_setr_epi32 ((int) (w[0] & 0xffffff), (int) ((w[0] >> 24) | ((w[1] & 0xffff) << 8)),
                                       (int) ((w[1] >> 16) | ((w[2] & 0xff) << 16)), (int) (w[2] >> 8));
            }
            else
                return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p));
        };
        // Each of the two pixels' (256 - alpha) in its four 16-bit lanes.
        const auto keepOf = [full] (__m128i source16) noexcept
        {
            return _mm_sub_epi16 (full, _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (source16, _MM_SHUFFLE (3, 3, 3, 3)), _MM_SHUFFLE (3, 3, 3, 3)));
        };
        for (; i + 4 <= count; i += 4)
        {
            const __m128i src = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (s + i));
            if (_mm_movemask_epi8 (_mm_cmpeq_epi8 (src, zero)) == 0xffff)
                continue;
            const __m128i sLo = _mm_unpacklo_epi8 (src, zero), sHi = _mm_unpackhi_epi8 (src, zero);
            const __m128i dst = loadTarget (d + i);
            const __m128i dLo = _mm_unpacklo_epi8 (dst, zero), dHi = _mm_unpackhi_epi8 (dst, zero);
            const __m128i rLo = _mm_add_epi16 (sLo, _mm_srli_epi16 (_mm_mullo_epi16 (dLo, keepOf (sLo)), 8));
            const __m128i rHi = _mm_add_epi16 (sHi, _mm_srli_epi16 (_mm_mullo_epi16 (dHi, keepOf (sHi)), 8));
            const __m128i result = _mm_packus_epi16 (rLo, rHi);   // saturates as the renderer clamps
            if constexpr (rgb)
            {
                const auto q0 = (juce::uint32) _mm_cvtsi128_si32 (result);
                const auto q1 = (juce::uint32) _mm_cvtsi128_si32 (_mm_srli_si128 (result, 4));
                const auto q2 = (juce::uint32) _mm_cvtsi128_si32 (_mm_srli_si128 (result, 8));
                const auto q3 = (juce::uint32) _mm_cvtsi128_si32 (_mm_srli_si128 (result, 12));
                const juce::uint32 w[3] = { (q0 & 0xffffff) | (q1 << 24), ((q1 >> 8) & 0xffff) | (q2 << 16),
                                            ((q2 >> 16) & 0xff) | (q3 << 8) };
                std::memcpy (d + i, w, 12);
            }
            else
                _mm_storeu_si128 (reinterpret_cast<__m128i*> (d + i), result);
        }
       #endif
        for (; i < count; ++i)
            if (s[i].getNativeARGB() != 0)
                d[i].blend (s[i]);
    }
    // The renderer's span interpolator along x (TransformedImageSpanInterpolator with its
    // Bresenham steps, medium quality: half-pixel offset, -128): source x in 1/256 pixel
    // for each of `count` pixels from target column x, on any row of a transform without
    // rotation or shear.
    void sourceColumns (const juce::AffineTransform& inverse, int x, int y, int count, std::vector<int>& out)
    {
        out.resize ((size_t) count);
        float x1 = (float) x + 0.5f, y1 = (float) y + 0.5f;
        float x2 = x1 + (float) count, y2 = y1;
        inverse.transformPoints (x1, y1, x2, y2);
        const int n1 = (int) (x1 * 256.0f), n2 = (int) (x2 * 256.0f);
        int step = (n2 - n1) / count;
        int remainder = (n2 - n1) % count, modulo = remainder;
        int n = n1 - 128;
        if (modulo <= 0)
        {
            modulo += count;
            remainder += count;
            --step;
        }
        modulo -= count;
        for (int i = 0; i < count; ++i)
        {
            out[(size_t) i] = n;
            modulo += remainder;
            n += step;
            if (modulo > 0)
            {
                modulo -= count;
                ++n;
            }
        }
    }

   #if TRELVIK_AVX
    // TROW_SAMPLER's four-pixel averages for pixels whose two source columns are both inside
    // the image, on processors with AVX (and so SSE4.1), four pixels at a time: per channel
    // (256 128 + (256 - sub x) left + sub x right) >> 16, where left and right are the
    // row's vertically weighted columns at offsets[i] (in words) and four words further.
    __attribute__ ((target ("avx"))) inline __m128i sampleOneAvx (const juce::uint32* columns, int offset, juce::uint32 subX) noexcept
    {
        const auto* v = reinterpret_cast<const __m128i*> (columns + offset);
        const __m128i right = _mm_set1_epi32 ((int) subX);
        const __m128i sum = _mm_add_epi32 (_mm_mullo_epi32 (_mm_loadu_si128 (v), _mm_sub_epi32 (_mm_set1_epi32 (256), right)),
                                           _mm_mullo_epi32 (_mm_loadu_si128 (v + 1), right));
        return _mm_srli_epi32 (_mm_add_epi32 (_mm_set1_epi32 (256 * 128), sum), 16);
    }

    __attribute__ ((target ("avx"))) int sampleInsideAvx (juce::PixelARGB* out, const juce::uint32* columns, const int* offsets,
                                                          const juce::uint32* subX, int count) noexcept
    {
        int i = 0;
        for (; i + 4 <= count; i += 4)
        {
            const __m128i packed = _mm_packus_epi16 (_mm_packus_epi32 (sampleOneAvx (columns, offsets[i], subX[i]),
                                                                       sampleOneAvx (columns, offsets[i + 1], subX[i + 1])),
                                                     _mm_packus_epi32 (sampleOneAvx (columns, offsets[i + 2], subX[i + 2]),
                                                                       sampleOneAvx (columns, offsets[i + 3], subX[i + 3])));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + i), packed);
        }
        return i;
    }
   #endif

    // One target row of the resampled image (medium quality, no tiling) into `out`, as the
    // renderer's TransformedImageFill::generate writes it: four-pixel averages inside, two-
    // pixel ones along the edges, the nearest pixel beyond the corners. Inside, the vertical
    // weights are applied once per source column of the row (the sums are the same integers).
    struct TROW_SAMPLER
    {
        const juce::Image::BitmapData& src;
        int first_column = 0, last_column = -1;   // the source columns the row's pixels read
        std::vector<juce::uint32> columns;        // per such column and channel: (256 - sy) top + sy bottom
        int lo_y = 0;
        juce::uint32 sub_y = 0;
        bool inside_y = false;

        // The row at source y hiResY (1/256 pixel): its vertical weights, once.
        void startRow (int hiResY)
        {
            lo_y = hiResY >> 8;
            sub_y = (juce::uint32) (hiResY & 255);
            inside_y = juce::isPositiveAndBelow (lo_y, src.height - 1);
            if (! inside_y || last_column < first_column)
                return;
            const int n = (last_column - first_column + 2) * 4;
            columns.resize ((size_t) n);
            const auto* top = src.getPixelPointer (first_column, lo_y);
            const auto* bottom = top + src.lineStride;
            for (int i = 0; i < n; ++i)
                columns[(size_t) i] = (256 - sub_y) * top[i] + sub_y * bottom[i];
        }

        // sample, with the pixels from insideFrom to insideTo (whose two source columns are
        // inside the image) taken four at a time where the processor allows: offsets and
        // subX are theirs, from insideFrom on.
        void sample (juce::PixelARGB* out, const int* hiResX, int count, int insideFrom, int insideTo,
                     const int* offsets, const juce::uint32* subX)
        {
           #if TRELVIK_AVX
            if (cpu_runs_avx && inside_y && insideTo - insideFrom >= 4)
            {
                sample (out, hiResX, insideFrom);
                const int done = sampleInsideAvx (out + insideFrom, columns.data(), offsets, subX, insideTo - insideFrom);
                sample (out + insideFrom + done, hiResX + insideFrom + done, count - insideFrom - done);
                return;
            }
           #endif
            juce::ignoreUnused (insideFrom, insideTo, offsets, subX);
            sample (out, hiResX, count);
        }

        void sample (juce::PixelARGB* out, const int* hiResX, int count)
        {
            const int maxX = src.width - 1, maxY = src.height - 1;
            const int loY = lo_y;
            const auto subY = sub_y;
            const bool insideY = inside_y;
            for (int i = 0; i < count; ++i)
            {
                const int loX = hiResX[i] >> 8;
                const auto subX = (juce::uint32) (hiResX[i] & 255);
                juce::uint32 c[4];
                int shift = 16;
                if (juce::isPositiveAndBelow (loX, maxX) && insideY)
                {
                    const auto* v = columns.data() + (size_t) (loX - first_column) * 4;
                    for (int k = 0; k < 4; ++k)
                        c[k] = 256 * 128 + (256 - subX) * v[k] + subX * v[k + 4];
                }
                else if (juce::isPositiveAndBelow (loX, maxX))
                {
                    // A top or bottom edge.
                    const auto* p = src.getPixelPointer (loX, loY < 0 ? 0 : maxY);
                    for (int k = 0; k < 4; ++k)
                        c[k] = 128 + (256 - subX) * p[k] + subX * p[k + 4];
                    shift = 8;
                }
                else if (insideY)
                {
                    // A left or right edge.
                    const auto* p = src.getPixelPointer (loX < 0 ? 0 : maxX, loY);
                    for (int k = 0; k < 4; ++k)
                        c[k] = 128 + (256 - subY) * p[k] + subY * p[k + src.lineStride];
                    shift = 8;
                }
                else
                {
                    // Beyond a corner: the nearest pixel.
                    out[i] = *reinterpret_cast<const juce::PixelARGB*> (src.getPixelPointer (juce::jlimit (0, maxX, loX), juce::jlimit (0, maxY, loY)));
                    continue;
                }
                auto* bytes = reinterpret_cast<juce::uint8*> (out + i);
                for (int k = 0; k < 4; ++k)
                    bytes[k] = (juce::uint8) (c[k] >> shift);
            }
        }
    };

}

namespace
{
    // g's current state when g is a software context, else null.
    TSTATE* softwareState (juce::Graphics& g) noexcept
    {
        auto* context = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
        return context != nullptr ? TSOFTWARE_CONTEXT_ACCESS::currentState (*context) : nullptr;
    }
}

void reachDirectTarget (juce::Graphics& g, juce::Rectangle<int> area, TDIRECT_TARGET& target)
{
    target.bitmap.reset();
    target.clip.clear();
    auto* state = softwareState (g);
    if (state == nullptr || ! state->transform.isOnlyTranslated || ! state->image.isValid())
        return;
    const auto format = state->image.getFormat();
    if (format != juce::Image::RGB && format != juce::Image::ARGB)
        return;

    target.origin = state->transform.offset;
    target.fill_alpha = state->fillType.colour.getAlpha();
    if (state->clip != nullptr)
    {
        auto* rectangles = dynamic_cast<TRECTANGLE_CLIP*> (state->clip.get());
        if (rectangles == nullptr)
            return;   // a clip to a path or an image: only the rasteriser knows its edges
        target.clip = rectangles->clip;
        target.clip.clipTo (area + target.origin);
        target.clip.clipTo (state->image.getBounds());
    }
    // An empty clip draws nothing, directly as well.
    target.bitmap.emplace (state->image, juce::Image::BitmapData::readWrite);
}

void drawImageAtDirect (juce::Graphics& g, const juce::Image& image, int x, int y)
{
    if (! image.isValid())
        return;
    TDIRECT_TARGET target;
    if (image.getFormat() == juce::Image::ARGB)
        reachDirectTarget (g, image.getBounds().withPosition (x, y), target);
    // At a partial opacity the renderer blends the first pixel of each row of its coverage
    // on its own (at the colour's alpha + 1) and the rest at the run's level: done here for
    // a clip of one rectangle, where each row is one run.
    if (! target.bitmap.has_value() || (target.fill_alpha < 255 && target.clip.getNumRectangles() > 1))
    {
        g.drawImageAt (image, x, y);
        return;
    }
    const int extra = target.fill_alpha + 1;
    const int lineLevel = (255 * extra) >> 8;
    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
    const auto at = juce::Point<int> (x, y) + target.origin;
    auto& dest = *target.bitmap;
    for (const auto& r : target.clip)
    {
        for (int row = r.getY(); row < r.getBottom(); ++row)
        {
            auto* d = dest.getPixelPointer (r.getX(), row);
            const auto* s = reinterpret_cast<const juce::PixelARGB*> (source.getPixelPointer (r.getX() - at.x, row - at.y));
            const auto blendLine = [&] (auto* pixels)
            {
                if (extra == 256)
                {
                    blendRow (pixels, s, r.getWidth());
                    return;
                }
                pixels[0].blend (s[0], (juce::uint32) extra);
                for (int i = 1; i < r.getWidth(); ++i)
                    if (lineLevel < 0xfe)
                        pixels[i].blend (s[i], (juce::uint32) lineLevel);
                    else
                        pixels[i].blend (s[i]);
            };
            if (dest.pixelFormat == juce::Image::RGB)
                blendLine (reinterpret_cast<juce::PixelRGB*> (d));
            else
                blendLine (reinterpret_cast<juce::PixelARGB*> (d));
        }
    }
}

bool drawImageTransformedDirect (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& t)
{
    if (! image.isValid() || image.getFormat() != juce::Image::ARGB)
        return false;
    auto* state = softwareState (g);
    if (state == nullptr || state->interpolationQuality != juce::Graphics::mediumResamplingQuality || state->clip == nullptr
        || state->fillType.colour.isTransparent() || ! state->transform.isOnlyTranslated)
        return false;
    const auto whole = state->transform.getTransformWith (t);
    // Without a scale the renderer copies pixels instead; with a rotation or shear every
    // row would need its own steps.
    const auto nearOne = [] (float v) { return std::abs (v - 1.0f) < 0.002f; };
    if (whole.mat01 != 0.0f || whole.mat10 != 0.0f || (nearOne (whole.mat00) && nearOne (whole.mat11)) || whole.isSingularity())
        return false;
    // The image's outline as the rasteriser places it, in 1/256 pixel; its top and bottom
    // must fall on whole rows, so that each row is covered alike.
    const auto placed = image.getBounds().toFloat().transformedBy (whole);
    const int top256 = juce::roundToInt (placed.getY() * 256.0f), bottom256 = juce::roundToInt (placed.getBottom() * 256.0f);
    if ((top256 & 255) != 0 || (bottom256 & 255) != 0)
        return false;
    const int left256 = juce::roundToInt ((double) (256.0f * placed.getX()));
    const int right256 = juce::roundToInt ((double) (256.0f * placed.getRight()));

    TDIRECT_TARGET target;
    const auto offset = state->transform.offset;
    reachDirectTarget (g, placed.getSmallestIntegerContainer().expanded (1) - offset, target);
    if (! target.bitmap.has_value() || target.clip.getNumRectangles() > 1)
        return false;
    if (target.clip.isEmpty())
        return true;
    // The clip's part around the image: its rows, and the columns of one run per row. The
    // rasteriser keeps the outline inside the clip's bounds, its right edge 1/256 inside.
    const auto bounds = state->clip->getClipBounds();
    const auto clipPart = target.clip.getRectangle (0);
    const auto r = clipPart.withTop (juce::jmax (clipPart.getY(), top256 >> 8)).withBottom (juce::jmin (clipPart.getBottom(), bottom256 >> 8));
    const int start = juce::jmax (juce::jlimit (bounds.getX() * 256, bounds.getRight() * 256 - 1, left256), clipPart.getX() * 256);
    const int end = juce::jmin (juce::jlimit (bounds.getX() * 256, bounds.getRight() * 256 - 1, right256), clipPart.getRight() * 256);
    if (r.getHeight() <= 0 || end <= start)
        return true;

    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
    const auto inverse = whole.inverted();
    const int extra = state->fillType.colour.getAlpha() + 1;

    // Each row is one run of the renderer's coverage from start to end (1/256 pixel). It
    // draws the run's first pixel on its own (full coverage: at the colour's alpha + 1),
    // then the whole pixels after it as one span (coverage 255), then a partial last pixel;
    // each sampled from its own start, as the renderer's span interpolator does.
    struct TPIECE
    {
        int x = 0, count = 0;
        juce::uint32 weight = 0;
        bool plain = false;
        std::vector<int> hiResX;
        // The pixels whose two source columns are inside the image (one run, the source
        // columns being monotonic): their column offsets and weights, the same on every row.
        int inside_from = 0, inside_to = 0;
        std::vector<int> offsets;
        std::vector<juce::uint32> sub_x;
    };
    std::vector<TPIECE> pieces;
    {
        const auto pixel = [&] (int px, int level)
        {
            if (level <= 0)
                return;
            TPIECE piece;
            piece.x = px;
            piece.count = 1;
            piece.weight = level >= 255 ? (juce::uint32) extra : (juce::uint32) ((level * extra) >> 8);
            pieces.push_back (std::move (piece));
        };
        int accumulated = 0;
        if ((end >> 8) == (start >> 8))
            accumulated = (end - start) * 255;
        else
        {
            pixel (start >> 8, ((256 - (start & 255)) * 255) >> 8);
            const int first = (start >> 8) + 1, count = (end >> 8) - first;
            if (count > 0)
            {
                TPIECE line;
                line.x = first;
                line.count = count;
                const int level = (255 * extra) >> 8;
                line.plain = level >= 0xfe;
                line.weight = (juce::uint32) level;
                pieces.push_back (std::move (line));
            }
            accumulated = (end & 255) * 255;
        }
        accumulated >>= 8;
        if (accumulated > 0)
            pixel (end >> 8, accumulated);
        for (auto& piece : pieces)
            sourceColumns (inverse, piece.x, r.getY(), piece.count, piece.hiResX);
    }
    TROW_SAMPLER sampler { source };
    {
        // Only the source columns the pixels read between two columns get vertical weights.
        int lo = std::numeric_limits<int>::max(), hi = std::numeric_limits<int>::min();
        for (const auto& piece : pieces)
            for (const int h : piece.hiResX)
                if (juce::isPositiveAndBelow (h >> 8, source.width - 1))
                {
                    lo = juce::jmin (lo, h >> 8);
                    hi = juce::jmax (hi, h >> 8);
                }
        sampler.first_column = lo;
        sampler.last_column = lo <= hi ? hi : lo - 1;
    }
    for (auto& piece : pieces)
    {
        const auto inside = [&] (int i) { return juce::isPositiveAndBelow (piece.hiResX[(size_t) i] >> 8, source.width - 1); };
        int from = 0;
        while (from < piece.count && ! inside (from))
            ++from;
        int to = from;
        while (to < piece.count && inside (to))
            ++to;
        piece.inside_from = from;
        piece.inside_to = to;
        for (int i = from; i < to; ++i)
        {
            piece.offsets.push_back (((piece.hiResX[(size_t) i] >> 8) - sampler.first_column) * 4);
            piece.sub_x.push_back ((juce::uint32) (piece.hiResX[(size_t) i] & 255));
        }
    }

    std::vector<juce::PixelARGB> span ((size_t) r.getWidth() + 1);
    auto& dest = *target.bitmap;
    for (int y = r.getY(); y < r.getBottom(); ++y)
    {
        float x1 = (float) r.getX() + 0.5f, y1 = (float) y + 0.5f, x2 = x1 + 1.0f, y2 = y1;
        inverse.transformPoints (x1, y1, x2, y2);
        sampler.startRow ((int) (y1 * 256.0f) - 128);
        for (const auto& piece : pieces)
        {
            sampler.sample (span.data(), piece.hiResX.data(), piece.count, piece.inside_from, piece.inside_to,
                            piece.offsets.data(), piece.sub_x.data());
            const auto blendPiece = [&] (auto* d)
            {
                int done = 0;
               #if TRELVIK_AVX
                done = blendRowVector (d, span.data(), piece.count, piece.plain ? 256u : piece.weight);
               #endif
                if (piece.plain)
                    for (int i = done; i < piece.count; ++i)
                        d[i].blend (span[(size_t) i]);
                else
                    for (int i = done; i < piece.count; ++i)
                        d[i].blend (span[(size_t) i], piece.weight);
            };
            auto* d = dest.getPixelPointer (piece.x, y);
            if (dest.pixelFormat == juce::Image::RGB)
                blendPiece (reinterpret_cast<juce::PixelRGB*> (d));
            else
                blendPiece (reinterpret_cast<juce::PixelARGB*> (d));
        }
    }
    return true;
}

juce::Colour colourOverOpaque (juce::Colour top, juce::Colour base) noexcept
{
    const auto p = top.getPixelARGB();
    const auto a = p.getAlpha();
    return juce::Colour (blendedChannel (p.getRed(), a, base.getRed()), blendedChannel (p.getGreen(), a, base.getGreen()),
                         blendedChannel (p.getBlue(), a, base.getBlue()), (uint8_t) 255);
}

std::optional<juce::AffineTransform> softwareTransform (juce::Graphics& g)
{
    if (auto* state = softwareState (g))
        return state->transform.getTransform();
    return {};
}

void fillRectInTurnDirect (juce::Graphics& g, juce::Rectangle<int> area, std::initializer_list<juce::Colour> colours)
{
    TDIRECT_TARGET target;
    reachDirectTarget (g, area, target);
    if (! target.bitmap.has_value())
    {
        for (const auto& colour : colours)
        {
            g.setColour (colour);
            g.fillRect (area);
        }
        return;
    }

    // What the fills make of each value of each byte (blue, green, red, alpha in memory).
    uint8_t table[4][256];
    for (int v = 0; v < 256; ++v)
        for (auto& byte : table)
            byte[v] = (uint8_t) v;
    for (const auto& colour : colours)
    {
        const auto p = colour.getPixelARGB();
        const uint32_t source[4] = { p.getBlue(), p.getGreen(), p.getRed(), p.getAlpha() };
        for (int k = 0; k < 4; ++k)
            for (auto& value : table[k])
                value = blendedChannel (source[k], p.getAlpha(), value);
    }

    auto& dest = *target.bitmap;
    const bool rgb = dest.pixelFormat == juce::Image::RGB && dest.pixelStride == 3;
    for (const auto& r : target.clip)
        for (int row = r.getY(); row < r.getBottom(); ++row)
        {
            auto* d = dest.getPixelPointer (r.getX(), row);
            if (rgb)
                for (int i = 0; i < r.getWidth(); ++i, d += 3)
                {
                    d[0] = table[0][d[0]];
                    d[1] = table[1][d[1]];
                    d[2] = table[2][d[2]];
                }
            else
                for (int i = 0; i < r.getWidth(); ++i, d += dest.pixelStride)
                {
                    d[0] = table[0][d[0]];
                    d[1] = table[1][d[1]];
                    d[2] = table[2][d[2]];
                    d[3] = table[3][d[3]];
                }
        }
}

namespace
{
    // Which 8 x 8 tiles of an ARGB image hold a pixel that is not transparent, widened by
    // a tile all round, so that one look tells whether anything lies within 8 pixels.
    struct TOCCUPIED_TILES
    {
        static constexpr int TILE = 8;
        int columns = 0, rows = 0;
        std::vector<uint8_t> near;

        explicit TOCCUPIED_TILES (const juce::Image::BitmapData& src)
            : columns ((src.width + TILE - 1) / TILE), rows ((src.height + TILE - 1) / TILE)
        {
            std::vector<uint8_t> own ((size_t) (columns * rows), 0);
            for (int y = 0; y < src.height; ++y)
            {
                const auto* line = reinterpret_cast<const juce::uint32*> (src.getLinePointer (y));
                for (int x = 0; x < src.width; ++x)
                    if (line[x] != 0)
                        own[(size_t) ((y / TILE) * columns + x / TILE)] = 1;
            }
            near.assign (own.size(), 0);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c)
                    if (own[(size_t) (r * columns + c)] != 0)
                        for (int dr = juce::jmax (0, r - 1); dr <= juce::jmin (rows - 1, r + 1); ++dr)
                            for (int dc = juce::jmax (0, c - 1); dc <= juce::jmin (columns - 1, c + 1); ++dc)
                                near[(size_t) (dr * columns + dc)] = 1;
        }

        bool nearInk (float x, float y) const noexcept
        {
            const int c = juce::jlimit (0, columns - 1, (int) std::floor (x) / TILE);
            const int r = juce::jlimit (0, rows - 1, (int) std::floor (y) / TILE);
            return near[(size_t) (r * columns + c)] != 0;
        }
    };

    // The coverage's runs, handed on to the renderer's filler unless all they would read is
    // transparent. A run is passed whole or not at all: the filler steps through each run
    // from its own start.
    struct TSPARSE_COVERAGE
    {
        const juce::EdgeTable& table;
        const TOCCUPIED_TILES& tiles;
        juce::AffineTransform inverse;   // target pixel to source pixel
        float step = 1.0f;               // target pixels between two looks along a run

        template <class FILLER>
        struct TPASS
        {
            FILLER& filler;
            const TSPARSE_COVERAGE& coverage;
            int y = 0;

            // Every source pixel a target pixel of the run reads lies within 2 pixels of
            // the exact source point; every such point lies within step / 2 target pixels,
            // at most 6 source pixels, of a look, and each look covers 8 pixels all round.
            bool reads (int x, int width) const noexcept
            {
                const float centreY = (float) y + 0.5f;
                for (float t = 0.0f;; t += coverage.step)
                {
                    const float at = juce::jmin (t, (float) width);
                    float sx = (float) x + 0.5f + at, sy = centreY;
                    coverage.inverse.transformPoint (sx, sy);
                    if (coverage.tiles.nearInk (sx, sy))
                        return true;
                    if (at >= (float) width)
                        return false;
                }
            }

            void setEdgeTableYPos (int newY) noexcept                   { y = newY; filler.setEdgeTableYPos (newY); }
            void handleEdgeTablePixel (int x, int level) noexcept       { if (reads (x, 1)) filler.handleEdgeTablePixel (x, level); }
            void handleEdgeTablePixelFull (int x) noexcept              { if (reads (x, 1)) filler.handleEdgeTablePixelFull (x); }
            void handleEdgeTableLine (int x, int width, int level) noexcept { if (reads (x, width)) filler.handleEdgeTableLine (x, width, level); }
            void handleEdgeTableLineFull (int x, int width) noexcept    { if (reads (x, width)) filler.handleEdgeTableLineFull (x, width); }
        };

        // What the renderer's fillers call on the coverage.
        template <class FILLER>
        void iterate (FILLER& filler) const
        {
            TPASS<FILLER> pass { filler, *this };
            table.iterate (pass);
        }
    };
}

bool drawSparseImageTransformed (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& userTransform)
{
    using TEDGE_TABLE_CLIP = juce::RenderingHelpers::ClipRegions<TSTATE>::EdgeTableRegion;
    if (! image.isValid() || image.getFormat() != juce::Image::ARGB)
        return false;
    auto* state = softwareState (g);
    if (state == nullptr || ! state->image.isValid())
        return false;
    // Nothing is drawn without a clip or with a transparent colour (SavedStateBase::drawImage).
    if (state->clip == nullptr || state->fillType.colour.isTransparent())
        return true;
    const auto t = state->transform.getTransformWith (userTransform);
    // A move is a copy (the renderer's own way is fast); nothing shows through a singular transform.
    if (t.isSingularity() || (std::abs (t.mat00 - 1.0f) <= 0.002f && std::abs (t.mat11 - 1.0f) <= 0.002f
                              && std::abs (t.mat01) <= 0.002f && std::abs (t.mat10) <= 0.002f))
        return false;

    // The clip to the image's outline, as the renderer's clipToPath makes it.
    std::optional<juce::EdgeTable> table;
    if (auto* rectangles = dynamic_cast<TRECTANGLE_CLIP*> (state->clip.get()))
        table.emplace (rectangles->clip);
    else if (auto* edges = dynamic_cast<TEDGE_TABLE_CLIP*> (state->clip.get()))
        table.emplace (edges->edgeTable);
    else
        return false;
    juce::Path outline;
    outline.addRectangle (image.getBounds());
    const juce::EdgeTable shape (table->getMaximumBounds(), outline, t);
    table->clipToEdgeTable (shape);
    if (table->isEmpty())
        return true;

    juce::Image::BitmapData dest (state->image, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
    const TOCCUPIED_TILES tiles (source);
    TSPARSE_COVERAGE coverage { *table, tiles, t.inverted() };
    const float perPixel = std::hypot (coverage.inverse.mat00, coverage.inverse.mat10);
    if (perPixel > 8.0f)
        return false;   // each target pixel would stride past the tiles a look covers
    coverage.step = juce::jmax (1.0f, std::floor (10.0f / juce::jmax (perPixel, 1.0e-3f)));
    juce::RenderingHelpers::EdgeTableFillers::renderImageTransformed (coverage, dest, source, state->fillType.colour.getAlpha(),
                                                                      t, state->interpolationQuality, false);
    return true;
}

void fillRectDirect (juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    area = area.getIntersection (image.getBounds());
    if (area.isEmpty() || colour.isTransparent() || (image.getFormat() != juce::Image::RGB && image.getFormat() != juce::Image::ARGB))
        return;
    const std::vector<juce::PixelARGB> row ((size_t) area.getWidth(), colour.getPixelARGB());
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        auto* d = data.getPixelPointer (area.getX(), y);
        if (data.pixelFormat == juce::Image::RGB)
            blendRow (reinterpret_cast<juce::PixelRGB*> (d), row.data(), area.getWidth());
        else
            blendRow (reinterpret_cast<juce::PixelARGB*> (d), row.data(), area.getWidth());
    }
}

bool fillOpaqueRectDirect (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour colour)
{
    if (! colour.isOpaque())
        return false;
    TDIRECT_TARGET target;
    reachDirectTarget (g, r, target);
    if (! target.bitmap.has_value())
        return false;
    const bool rgb = target.bitmap->pixelFormat == juce::Image::RGB;
    const int size = rgb ? 3 : 4;
    if (target.bitmap->pixelStride != size)
        return false;

    // Sixteen pixels of the colour, set as the renderer sets one (48 bytes hold a whole
    // number of pixels of either size).
    constexpr int patternBytes = 48;
    juce::uint8 pattern[patternBytes];
    const auto source = colour.getPixelARGB();
    for (int i = 0; i < patternBytes / size; ++i)
    {
        if (rgb)
            reinterpret_cast<juce::PixelRGB*> (pattern + i * size)->set (source);
        else
            reinterpret_cast<juce::PixelARGB*> (pattern + i * size)->set (source);
    }
    for (const auto& area : target.clip)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            auto* d = target.bitmap->getPixelPointer (area.getX(), y);
            int bytes = area.getWidth() * size;
            for (; bytes >= patternBytes; bytes -= patternBytes, d += patternBytes)
                std::memcpy (d, pattern, patternBytes);
            std::memcpy (d, pattern, (size_t) juce::jmax (0, bytes));
        }
    }
    return true;
}
