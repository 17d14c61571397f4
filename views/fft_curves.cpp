// The level curves of the spectrum layer: building each analyser's curve and peak paths
// from its level arrays (with "Optimize redux", without it, or smoothed), and stroking and
// filling them. Paths are built by updateDirtyRegion and drawn by paint, both inside a
// THANDOVER_USE on fft_handover.
#include "engine/relaxed.h"
#include "engine/setting_ranges.h"
#include "engine/sound_store.h"
#include "engine/spectrum_settings.h"
#include "views/colour_blend.h"
#include "views/layer_fft.h"
#include "views/wave_pixels.h"

#include <limits>

namespace
{
    // Levels this low are silence: the curve goes just below the area so its stroke hides.
    constexpr float SILENT_LEVEL = 0.001f;

    struct TCURVE_RANGE
    {
        int first = 0;
        int last = -1;
    };

    // From the last entry left of the lane to the first entry right of it.
    TCURVE_RANGE visibleEntries (int entries, float left, float right)
    {
        TCURVE_RANGE r;
        if (entries <= 0)
            return r;
        int first = 0;
        while (first + 1 < entries && fft_bin_x[first + 1] < left)
            ++first;
        int last = first;
        while (last + 1 < entries && fft_bin_x[last] <= right)
            ++last;
        r.first = first;
        r.last = last;
        return r;
    }

    // What both path builders start from; the paths of the shown channels are emptied.
    struct TCURVE_SETUP
    {
        TCURVE_SETUP (TSpectrum& analyser, juce::Rectangle<float> area, juce::Rectangle<int> lane, int channelCount)
            : axis (TFFT_AXIS::current (area)), margin ((float) analyser.path_margin), bottom ((float) lane.getBottom()),
              h ((float) lane.getHeight()), peaks (fft_peaks_curve != 0), channels (channelCount)
        {
            for (int c = 0; c < channels; ++c)
            {
                analyser.curve_paths[c].clear();
                if (peaks)
                    analyser.peak_paths[c].clear();
            }
        }

        // Both paths of channel c begin outside the lane's bottom-left corner.
        void start (TSpectrum& analyser, int c, juce::Rectangle<int> lane) const
        {
            analyser.curve_paths[c].startNewSubPath ((float) lane.getX() - margin, bottom + margin);
            if (peaks)
                analyser.peak_paths[c].startNewSubPath ((float) lane.getX() - margin, bottom + margin);
        }

        // Both paths end outside the lane's bottom-right corner; the curve is rounded, smoothed
        // or not (the peak path is rounded where it is drawn, while round_peaks is set).
        void finish (TSpectrum& analyser, int c, juce::Rectangle<int> lane) const
        {
            auto& path = analyser.curve_paths[c];
            path.lineTo ((float) lane.getRight() + margin, bottom + margin);
            path = path.createPathWithRoundedCorners (20.0f);
            if (peaks)
                analyser.peak_paths[c].lineTo ((float) lane.getRight() + margin, bottom + margin);
        }

        TFFT_AXIS axis;
        float margin, bottom, h;
        bool peaks;
        int channels;
    };

    float levelY (float level, float bottom, float height, float lift)
    {
        const float y = bottom - level * height;
        return level < SILENT_LEVEL ? y + lift : y;
    }
}

const float* LAYER_FFT::levelSnapshot (const float* levels, int entries, std::vector<float>& copy)
{
    if (copy.size() < (size_t) FFT_LEVEL_ENTRIES_MAX)
        copy.resize ((size_t) FFT_LEVEL_ENTRIES_MAX);
    relaxedCopy (copy.data(), levels, juce::jlimit (0, FFT_LEVEL_ENTRIES_MAX, entries));
    return copy.data();
}

float interpolateLevelAtPixel (const float* levels, int px, int entries)
{
    if (px < 0 || (size_t) px >= fft_pixel_bin.size() || entries <= 0)
        return 0.0f;
    const int j = juce::jlimit (0, entries - 1, (int) fft_pixel_bin[(size_t) px]);
    if (j == 0)
        return levels[0];
    const float x0 = fft_bin_x[j - 1], x1 = fft_bin_x[j];
    const float t = x1 > x0 ? juce::jlimit (0.0f, 1.0f, ((float) px - x0) / (x1 - x0)) : 1.0f;
    return levels[j - 1] + (levels[j] - levels[j - 1]) * t;
}

void LAYER_FFT::buildCurvePaths (TSpectrum& analyser, juce::Rectangle<float> area, juce::Rectangle<int> lane, bool optimize)
{
    const TCURVE_SETUP setup (analyser, area, lane, channelCount());
    const auto& axis = setup.axis;
    const float bottom = setup.bottom, h = setup.h;
    const bool peaks = setup.peaks;
    const int channels = setup.channels;
    if (! ensureBinAxis (axis, area.getSmallestIntegerContainer(), fft_use_bars != 0 || fft_use_smooth != 0, lane.getWidth()))
        return;

    const int entries = juce::jlimit (0, FFT_LEVEL_ENTRIES_MAX, axis.entries);
    const auto range = visibleEntries (entries, (float) lane.getX(), (float) lane.getRight());
    if (range.last < range.first)
        return;

    for (int c = 0; c < channels; ++c)
    {
        auto& path = analyser.curve_paths[c];
        auto& peakPath = analyser.peak_paths[c];
        const float* levels = levelSnapshot (analyser.average[c], entries, level_copy);
        const float* peakLevels = levelSnapshot (analyser.peaks[c], entries, peak_copy);
        setup.start (analyser, c, lane);

        if (optimize)
        {
            // Entries within a pixel of the group's first x form one point at their maximum.
            int groupStart = range.first;
            float groupX = fft_bin_x[groupStart];
            float groupMax = levels[groupStart];
            float groupPeak = peakLevels[groupStart];
            const auto emit = [&] (int firstEntry, int lastEntry)
            {
                const float x = fft_bin_x[lastEntry];
                const float y = levelY (groupMax, bottom, h, 2.0f);
                path.lineTo (x, y);
                for (int k = firstEntry; k <= lastEntry; ++k)
                    fft_bin_y[k] = y;
                if (peaks)
                    peakPath.lineTo (x, bottom - groupPeak * h);
            };
            for (int j = range.first + 1; j <= range.last; ++j)
            {
                const float x = fft_bin_x[j];
                if (x - groupX > 1.0f)
                {
                    emit (groupStart, j - 1);
                    groupStart = j;
                    groupX = x;
                    groupMax = levels[j];
                    groupPeak = peakLevels[j];
                }
                else
                {
                    groupMax = std::max (groupMax, levels[j]);
                    groupPeak = std::max (groupPeak, peakLevels[j]);
                }
            }
            emit (groupStart, range.last);
        }
        else
        {
            // Entries sharing one pixel: their minimum and maximum, in the order they came.
            int j = range.first;
            while (j <= range.last)
            {
                const int pixel = (int) std::floor (fft_bin_x[j]);
                int lo = j, hi = j;
                int k = j + 1;
                for (; k <= range.last && (int) std::floor (fft_bin_x[k]) == pixel; ++k)
                {
                    if (levels[k] < levels[lo]) lo = k;
                    if (levels[k] > levels[hi]) hi = k;
                }
                const int a = std::min (lo, hi), b = std::max (lo, hi);
                const float ya = levelY (levels[a], bottom, h, 1.0f);
                path.lineTo (fft_bin_x[a], ya);
                float y = ya;
                if (b != a)
                {
                    y = levelY (levels[b], bottom, h, 1.0f);
                    path.lineTo (fft_bin_x[b], y);
                }
                float peak = 0.0f;
                for (int e = j; e < k; ++e)
                {
                    fft_bin_y[e] = e <= a ? ya : y;
                    peak = std::max (peak, peakLevels[e]);
                }
                if (peaks)
                    peakPath.lineTo (fft_bin_x[b], bottom - peak * h);
                j = k;
            }
        }

        setup.finish (analyser, c, lane);
    }
}

void LAYER_FFT::buildSmoothedPaths (TSpectrum& analyser, juce::Rectangle<float> area, juce::Rectangle<int> lane)
{
    const TCURVE_SETUP setup (analyser, area, lane, channelCount());
    const auto& axis = setup.axis;
    const float bottom = setup.bottom, h = setup.h;
    const bool peaks = setup.peaks;
    const int channels = setup.channels;
    const int w = lane.getWidth();
    if (! ensureBinAxis (axis, area.getSmallestIntegerContainer(), true, w))
        return;

    const int entries = juce::jlimit (0, FFT_LEVEL_ENTRIES_MAX, axis.entries);
    const float factor = clampToRange (fft_smooth_factor, RANGE_FFT_SMOOTH_FACTOR);
    const int points = (int) (factor * 251.0f + 4.0f);
    const float t = (float) w / (float) points;
    if (! (t > 0.0f))
        return;

    for (int c = 0; c < channels; ++c)
    {
        auto& path = analyser.curve_paths[c];
        auto& peakPath = analyser.peak_paths[c];
        const float* levels = levelSnapshot (analyser.average[c], entries, level_copy);
        const float* peakLevels = levelSnapshot (analyser.peaks[c], entries, peak_copy);
        setup.start (analyser, c, lane);

        float sum = 0.0f, peakMax = 0.0f;
        int start = 0, count = 0, step = 1;
        for (int px = 0; px < w; ++px)
        {
            sum += interpolateLevelAtPixel (levels, px, entries);
            const int e0 = juce::jlimit (0, entries, (int) fft_pixel_bin[(size_t) px]);
            const int e1 = juce::jlimit (0, entries, (int) fft_pixel_bin[(size_t) px + 1]);
            for (int e = e0; e < e1; ++e)
                peakMax = std::max (peakMax, peakLevels[e]);
            ++count;
            if ((float) (px + 1) >= t * (float) step || px == w - 1)
            {
                const float x = (float) lane.getX() + (float) (start + px + 1) * 0.5f;
                const float y = bottom - sum / (float) count * h;
                path.lineTo (x, y);
                const int eEnd = juce::jlimit (0, entries, (int) fft_pixel_bin[(size_t) px + 1]);
                for (int e = juce::jlimit (0, entries, (int) fft_pixel_bin[(size_t) start]); e < eEnd; ++e)
                    fft_bin_y[e] = y;
                if (peaks)
                    peakPath.lineTo (x, bottom - peakMax * h);
                sum = 0.0f;
                peakMax = 0.0f;
                count = 0;
                start = px + 1;
                ++step;
            }
        }
        setup.finish (analyser, c, lane);
    }
}

namespace
{
    // std::floor without SSE4.1 is a long sequence; the columns are well inside int range.
    inline int floorToInt (float x) noexcept
    {
        const int i = (int) x;
        return (float) i > x ? i - 1 : i;
    }

    // The extent of a curve in each pixel column, from its flattened outline: lo..hi is what
    // the outline covers in the column, mid its highest point at the column's centre (the
    // top of the fill). Columns the outline does not reach keep lo > hi and mid infinite.
    // Without withMid, mid is left untouched (a stroke alone does not need it).
    template <bool withMid>
    void traceColumns (const juce::Path& path, const juce::AffineTransform& yMap, int first, int count,
                       std::vector<float>& lo, std::vector<float>& hi, std::vector<float>& mid)
    {
        constexpr float none = std::numeric_limits<float>::infinity();
        lo.assign ((size_t) count, none);
        hi.assign ((size_t) count, -none);
        if (withMid)
            mid.assign ((size_t) count, none);
        juce::PathFlatteningIterator it (path, yMap);
        const int last = first + count - 1;
        // The extent of the column the last pieces fell in, held here until the pieces leave
        // it (consecutive pieces mostly share a column): the same minima and maxima, taken in
        // the same order, without a store and reload per piece.
        size_t column = 0;
        bool held = false;
        float columnLo = none, columnHi = -none, columnMid = none;
        const auto release = [&]
        {
            if (! held)
                return;
            lo[column] = columnLo;
            hi[column] = columnHi;
            if (withMid)
                mid[column] = columnMid;
            held = false;
        };
        // The column of the last piece found (the held one, while one is held), with its
        // edges as floats: the next pieces mostly lie in it or beside it, which comparisons
        // tell without a conversion.
        int near = 0;
        float nearLeft = 0.0f, nearRight = -1.0f;
        const auto columnOf = [&] (float x)
        {
            if (x >= nearLeft && x < nearRight)
                return near;
            if (x >= nearRight && x < nearRight + 1.0f)
                return near + 1;
            if (x >= nearLeft - 1.0f && x < nearLeft)
                return near - 1;
            return floorToInt (x);
        };
        while (it.next())
        {
            const float x1 = it.x1, y1 = it.y1, x2 = it.x2, y2 = it.y2;
            const float xa = std::min (x1, x2), xb = std::max (x1, x2);
            const float dx = x2 - x1;
            // Most pieces of a dense curve lie inside one column, mostly the one before's:
            // their ends are its extent.
            const auto addToHeld = [&]
            {
                columnLo = std::min (columnLo, std::min (y1, y2));
                columnHi = std::max (columnHi, std::max (y1, y2));
                const float centre = nearLeft + 0.5f;
                if (withMid && xa <= centre && centre <= xb)
                    columnMid = std::min (columnMid, dx != 0.0f ? y1 + (y2 - y1) * (centre - x1) / dx : std::min (y1, y2));
            };
            if (held && xa >= nearLeft && xb < nearRight)
            {
                addToHeld();
                continue;
            }
            const int fa = columnOf (xa);
            release();
            near = fa;
            nearLeft = (float) fa;
            nearRight = (float) (fa + 1);
            // fa <= xa <= xb, so xb lies in fa's column exactly when it is below the next.
            if (xb < nearRight)
            {
                if (fa < first || fa > last)
                    continue;
                column = (size_t) (fa - first);
                columnLo = lo[column];
                columnHi = hi[column];
                if (withMid)
                    columnMid = mid[column];
                held = true;
                addToHeld();
                continue;
            }
            const int c0 = std::max (first, fa), c1 = std::min (last, columnOf (xb));
            if (c0 > c1)
                continue;
            // Longer pieces: dx is not 0 here.
            const float slope = (y2 - y1) / dx;
            const auto yAt = [&] (float x) { return y1 + slope * (x - x1); };
            for (int c = c0; c <= c1; ++c)
            {
                const auto i = (size_t) (c - first);
                const float ya = yAt (std::max (xa, (float) c));
                const float yb = yAt (std::min (xb, (float) c + 1.0f));
                lo[i] = std::min (lo[i], std::min (ya, yb));
                hi[i] = std::max (hi[i], std::max (ya, yb));
                const float centre = (float) c + 0.5f;
                if (withMid && xa <= centre && centre <= xb)
                    mid[i] = std::min (mid[i], yAt (centre));
            }
        }
        release();
    }
}

void LAYER_FFT::drawCurveSpans (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float strokeWidth,
                                bool fillBelow, juce::Rectangle<int> lane, const juce::AffineTransform& yMap, int trace)
{
    const auto area = lane.getIntersection (local_bounds);
    if (area.isEmpty() || path.isEmpty())
        return;
    const int first = area.getX(), count = area.getWidth();
    if (trace == TRACE_WITH_MID || (trace == TRACE && fillBelow))
        traceColumns<true> (path, yMap, first, count, span_lo, span_hi, span_mid);
    else if (trace == TRACE)
        traceColumns<false> (path, yMap, first, count, span_lo, span_hi, span_mid);
    span_top.resize ((size_t) count);
    span_bottom.resize ((size_t) count);
    const float bottom = juce::Point<float> (0.0f, (float) lane.getBottom()).transformedBy (yMap).y;
    const float half = strokeWidth * 0.5f;
    // Held to the lane's rows: the same pixels as a clip to the lane (its edges are whole
    // pixels), so the spans of all lanes can share one writer.
    const float laneTop = (float) area.getY(), laneBottom = (float) area.getBottom();
    for (size_t i = 0; i < (size_t) count; ++i)
    {
        float top, end;
        if (fillBelow)
        {
            top = span_mid[i];
            end = std::isfinite (span_mid[i]) ? bottom : span_mid[i];
        }
        else
        {
            top = span_lo[i] - half;
            end = span_hi[i] + half;
        }
        span_top[i] = std::max (top, laneTop);
        span_bottom[i] = std::min (end, laneBottom);
    }
    const auto write = [&] (WAVE_PIXELS& pixels)
    {
        pixels.setColour (colour);
        pixels.fillColumns (first, count, span_top.data(), span_bottom.data());
    };
    if (curve_pixels != nullptr)
        write (*curve_pixels);
    else
    {
        WAVE_PIXELS pixels (g, area);
        write (pixels);
    }
}

void LAYER_FFT::drawCurves (juce::Graphics& g, TSpectrum& analyser, uint32_t strokeArgb, uint32_t fillArgb,
                            juce::Rectangle<int> lane, const juce::AffineTransform& yMap)
{
    if (fft_use_bars != 0)
        return;
    const auto& fft = store->fft;
    const auto& skin = store->skin_main;
    const float strokeWidth = skin.stroke_width;

    // Each pixel column gets the span the stroke or the fill covers in it: sixteen layers of
    // outlines a few thousand points long cost the rasteriser far more than their columns.
    for (int c = 0; c < channelCount(); ++c)
    {
        const juce::Colour strokeColour (c == 0 ? strokeArgb : blendColours (skin.second_colour_offset, strokeArgb));
        const juce::Colour fillColour (c == 0 ? fillArgb : blendColours (skin.second_colour_offset, fillArgb));
        const auto& path = analyser.curve_paths[c];

        if (fft_peaks_curve != 0 && ! analyser.peak_paths[c].isEmpty())
        {
            const auto& peaks = analyser.peak_paths[c];
            const auto peakColour = strokeColour.withMultipliedAlpha (0.5f);
            // The unrounded path is drawn as it is, not through a copy.
            if (analyser.round_peaks != 0)
                drawCurveSpans (g, peaks.createPathWithRoundedCorners (20.0f), peakColour, strokeWidth, false, lane, yMap);
            else
                drawCurveSpans (g, peaks, peakColour, strokeWidth, false, lane, yMap);
        }
        // The stroke and the fill of one path share its trace.
        if (fft.stroke != 0)
            drawCurveSpans (g, path, strokeColour, strokeWidth, false, lane, yMap, fft.fill != 0 ? TRACE_WITH_MID : TRACE);
        if (fft.fill != 0)
            drawCurveSpans (g, path, fillColour, strokeWidth, true, lane, yMap, fft.stroke != 0 ? REUSE_TRACE : TRACE);
    }
}
