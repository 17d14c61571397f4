// Direct pixel access to a software context's image; see views/direct_pixels.h.
#include "views/direct_pixels.h"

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

    // One row of premultiplied ARGB source blended over `count` target pixels at full
    // opacity by the renderer's own rule, per channel: min (255, s + (d (256 - a) >> 8))
    // (PixelRGB / PixelARGB::blend). Four pixels at a time in 16-bit lanes where SSE2 is
    // there; the tail (and other machines) through the renderer's pixel types. A fully
    // transparent source pixel leaves the target as it is, so runs of them are passed over.
    template <class PixelType>
    void blendRow (PixelType* d, const juce::PixelARGB* s, int count) noexcept
    {
        int i = 0;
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

void reachDirectTarget (juce::Graphics& g, juce::Rectangle<int> area, TDIRECT_TARGET& target)
{
    target.bitmap.reset();
    target.clip.clear();
    auto* context = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    if (context == nullptr)
        return;
    auto* state = TSOFTWARE_CONTEXT_ACCESS::currentState (*context);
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
    auto* context = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    if (context == nullptr)
        return false;
    auto* state = TSOFTWARE_CONTEXT_ACCESS::currentState (*context);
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
    struct TPIECE { int x = 0, count = 0; juce::uint32 weight = 0; bool plain = false; std::vector<int> hiResX; };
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

    std::vector<juce::PixelARGB> span ((size_t) r.getWidth() + 1);
    auto& dest = *target.bitmap;
    for (int y = r.getY(); y < r.getBottom(); ++y)
    {
        float x1 = (float) r.getX() + 0.5f, y1 = (float) y + 0.5f, x2 = x1 + 1.0f, y2 = y1;
        inverse.transformPoints (x1, y1, x2, y2);
        sampler.startRow ((int) (y1 * 256.0f) - 128);
        for (const auto& piece : pieces)
        {
            sampler.sample (span.data(), piece.hiResX.data(), piece.count);
            const auto blendPiece = [&] (auto* d)
            {
                if (piece.plain)
                    for (int i = 0; i < piece.count; ++i)
                        d[i].blend (span[(size_t) i]);
                else
                    for (int i = 0; i < piece.count; ++i)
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
