/*
 * Implements the correlation meter's arithmetic. corroPlot reads the newest sample pairs and maps
 * each one through corroPoint into the persistence image, with an alpha by age from corroDotAlpha,
 * and it returns the magnitude sums. corroWidth and corroPan turn those sums into balances in
 * −1..1. corroUpdateAverages then smooths the balances into the two process-wide averages, one
 * step per call. corroTransform and corroGlowBlur serve the drawing of the image.
 */
#include "views/corro_maths.h"

#include <cmath>

float corro_width_avg = 0.0f;
float corro_pan_avg = 0.0f;

juce::Point<int> corroPoint (float left, float right) noexcept
{
    const double half = CORRO_IMAGE_SIZE * 0.5;
    // With an image of 256, left −1 gives x 0, left 0 gives 128 and left 1 gives 256, which is one
    // past the last column.
    return { (int) (((double) left + 1.0) * half), (int) (((double) right + 1.0) * half) };
}

uint8_t corroDotAlpha (int32_t i, int32_t n) noexcept
{
    if (n < 1)
        return 255;
    // The newest sample (i 0) gets 255; with n 4, the oldest (i 3) gets 255 × 0.625 ≈ 159.
    const long a = std::lround (255.0 * (1.0 - 0.5 * (double) i / (double) n));
    return (uint8_t) (a < 0 ? 0 : (a > 255 ? 255 : a));
}

TCORRO_SUMS corroPlot (const TMETER_SOURCE& source, int32_t n, juce::Colour colour,
                       juce::Image& persistence, juce::Path& path)
{
    TCORRO_SUMS sums;
    path.clear();
    path.startNewSubPath (CORRO_IMAGE_SIZE * 0.5f, CORRO_IMAGE_SIZE * 0.5f);
    if (n < 1 || source.channels[0] == nullptr)
        return sums;

    const bool drawDots = persistence.isValid();
    // Without a valid image, the writes go to a throwaway 1×1 image, and w and h stay 0, so the
    // bounds check below rejects every dot. Only the sums and the path are produced.
    juce::Image target = drawDots ? persistence : juce::Image (juce::Image::ARGB, 1, 1, true);   // shares the pixels
    juce::Image::BitmapData pixels (target, juce::Image::BitmapData::readWrite);
    const int w = drawDots ? persistence.getWidth() : 0;
    const int h = drawDots ? persistence.getHeight() : 0;

    for (int32_t i = 0; i < n; ++i)
    {
        const float l = source.sample (METER_LEFT, i);
        const float r = source.sample (METER_RIGHT, i);
        sums.left += std::abs (l);
        sums.right += std::abs (r);
        sums.mid += std::abs (source.sample (METER_MID, i));
        sums.side += std::abs (source.sample (METER_SIDE, i));

        const auto p = corroPoint (l, r);
        path.lineTo ((float) p.x, (float) p.y);
        // This check also drops the full-scale value 256 and any negative coordinates from samples
        // beyond ±1.
        if (p.x >= 0 && p.x < w && p.y >= 0 && p.y < h)
            pixels.setPixelColour (p.x, p.y, colour.withAlpha (corroDotAlpha (i, n)));
    }
    sums.count = n;
    return sums;
}

namespace
{
    // 1 - 2 a / (a + b), with a / (a + b) taken as 0.5 when there is nothing to share.
    float balance (double a, double b) noexcept
    {
        const double total = a + b;
        // Silence gives a share of 0.5 and so a balance of 0.
        double share = total > 0.0 ? a / total : 0.5;
        if (! std::isfinite (share))
            share = 0.5;
        // For width, only mid (a 0, b 1) gives share 0 and so 1; only side gives −1; equal
        // magnitudes give 0.
        const double v = 1.0 - 2.0 * share;
        return (float) (v < -1.0 ? -1.0 : (v > 1.0 ? 1.0 : v));
    }
}

float corroWidth (const TCORRO_SUMS& sums) noexcept
{
    // A count of 0 only guards the division, because the sums are then also 0.
    const double n = sums.count > 0 ? sums.count : 1;
    return balance (sums.side / n, sums.mid / n);
}

float corroPan (const TCORRO_SUMS& sums) noexcept
{
    const double n = sums.count > 0 ? sums.count : 1;
    return balance (sums.left / n, sums.right / n);
}

float corroSmooth (float average, float value) noexcept
{
    // An average that is no number (never written by us) starts again from the value.
    if (! std::isfinite (average))
        average = value;
    // Starting from 0 with a steady value of 1, the average reads 0.1, then 0.19, and so on,
    // keeping 0.9 of itself each step.
    return 0.1f * value + 0.9f * average;
}

void corroUpdateAverages (const TCORRO_SUMS& sums) noexcept
{
    corro_width_avg = corroSmooth (corro_width_avg, corroWidth (sums));
    corro_pan_avg = corroSmooth (corro_pan_avg, corroPan (sums));
}

juce::AffineTransform corroTransform (float scale, int width, int height) noexcept
{
    const float c = CORRO_IMAGE_SIZE * 0.5f;
    // Rotate and zoom about the image centre (128, 128), then move that centre to the component's
    // integer centre.
    return juce::AffineTransform::rotation (juce::MathConstants<float>::pi * 0.25f, c, c)
        .scaled (scale, scale, c, c)
        .translated ((float) (width / 2) - c, (float) (height / 2) - c);
}

namespace
{
    // One pass over `count` bytes `stride` apart: forward, then back with the same accumulator.
    inline void smear (uint8_t* first, int count, int stride, int shift) noexcept
    {
        if (count <= 0)
            return;
        // Seeding with the first byte keeps the start of the line from being pulled toward zero.
        // With shift 3, going from 0 to 255 moves the accumulator by 255/8 and stores 31.
        int32_t acc = (int32_t) first[0] << 16;
        for (int i = 0; i < count; ++i)
        {
            uint8_t& v = first[i * stride];
            acc += (((int32_t) v << 16) - acc) >> shift;
            v = (uint8_t) (acc >> 16);
        }
        // The backward pass carries on from the accumulator at the end of the line, so the smear
        // spreads in both directions.
        for (int i = count - 1; i >= 0; --i)
        {
            uint8_t& v = first[i * stride];
            acc += (((int32_t) v << 16) - acc) >> shift;
            v = (uint8_t) (acc >> 16);
        }
    }
}

void corroGlowBlur (juce::Image& image, int shift)
{
    if (! image.isValid() || image.getFormat() != juce::Image::ARGB)
        return;
    // With shift 0 the accumulator lands exactly on each byte, which leaves the image unchanged.
    shift = juce::jlimit (0, 15, shift);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const int w = data.width, h = data.height;
    for (int y = 0; y < h; ++y)
        for (int b = 0; b < 4; ++b)
            smear (data.getLinePointer (y) + b, w, data.pixelStride, shift);
    for (int x = 0; x < w; ++x)
        for (int b = 0; b < 4; ++b)
            smear (data.getPixelPointer (x, 0) + b, h, data.lineStride, shift);
}
