// Direct pixel access to a software context's image; see views/direct_pixels.h.
#include "views/direct_pixels.h"

#include <cstring>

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
    // At a partial opacity the renderer blends the first pixel of each clipped run with
    // another weight than the rest; only the full opacity is done here.
    if (! target.bitmap.has_value() || target.fill_alpha < 255)
    {
        g.drawImageAt (image, x, y);
        return;
    }
    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
    const auto at = juce::Point<int> (x, y) + target.origin;
    auto& dest = *target.bitmap;
    for (const auto& r : target.clip)
    {
        for (int row = r.getY(); row < r.getBottom(); ++row)
        {
            auto* d = dest.getPixelPointer (r.getX(), row);
            const auto* s = reinterpret_cast<const juce::PixelARGB*> (source.getPixelPointer (r.getX() - at.x, row - at.y));
            if (dest.pixelFormat == juce::Image::RGB)
                blendRow (reinterpret_cast<juce::PixelRGB*> (d), s, r.getWidth());
            else
                blendRow (reinterpret_cast<juce::PixelARGB*> (d), s, r.getWidth());
        }
    }
}
