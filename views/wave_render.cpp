// Rendering of one trace channel into one lane of the waveform layer: per pixel column one
// sample, the column's minimum and maximum, or a kernel curve; markers, gradient colouring
// from zero crossings and envelope, the stroke in pieces and the fill to the centre line.
#include "views/layer_waves.h"

#include "engine/interpolation.h"
#include "engine/numeric_helpers.h"
#include "engine/relaxed.h"
#include "engine/sound_store.h"
#include "views/wave_pixels.h"

#include <cmath>
#include <limits>
#include <optional>

namespace
{
    constexpr int LAST_INDEX = TRACE_LENGTH - 1;
    constexpr float VALUE_LIMIT = 64.0f;   // far beyond any visible scale, inside what the rasteriser takes

    // An index outside the trace reads its last element.
    inline int traceIndex (double position) noexcept
    {
        if (! (position >= 0.0 && position <= (double) LAST_INDEX))
            return LAST_INDEX;
        return (int) position;
    }

    // A sample as the renderer may draw it: non-finite reads 0, the rest held to +-64.
    inline float drawable (float v) noexcept
    {
        if (! std::isfinite (v))
            return 0.0f;
        return juce::jlimit (-VALUE_LIMIT, VALUE_LIMIT, v);
    }

    inline int sign (float v) noexcept { return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0); }

    // The larger of the two extremes by magnitude, the minimum on a tie.
    inline float extremeOf (float lo, float hi) noexcept { return -lo > hi ? lo : hi; }

    // A sample widened by the kernel value m: towards m on its own side of zero.
    inline float widened (float g, float m) noexcept { return g >= 0.0f ? juce::jmax (g, m) : juce::jmin (g, m); }
}

void LAYER_WAVES::renderTrace (juce::Graphics& g, const float* trace, int slot)
{
    if (store->fft.show_fft != 0 && store->fft.fft_only != 0)
        return;
    if (trace == nullptr)
        return;
    if (reduced != 0)
    {
        renderTraceReduced (g, trace);
        return;
    }
    if (width <= 0 || ! (zoom_span > 0.0) || ! (sweep_samples > 0.0))
        return;
    slot = juce::jlimit (0, 16, slot);

    // Samples per pixel, and the kernel, which always gets a position inside the trace.
    const double spp = zoom_span * sweep_samples / width;
    const double B = juce::jmin (spp, 1024.0);
    const double origin = zoom_start * sweep_samples;
    const TInterpolator kernel = getInterpolator (store->interpolation);
    const auto kernelAt = [trace, kernel] (double p) { return drawable (kernel (clampKernelPosition (p, TRACE_LENGTH), trace, LAST_INDEX)); };
    const auto sampleAt = [trace] (int index) { return drawable (relaxedLoad (trace[index])); };

    // 2. Columns, with a margin for the gradient to settle.
    const bool useGradient = store->use_gradient != 0;
    const int m = useGradient ? (int) juce::jlimit (10.0, 100.0, 100.0 - (spp - 1.0) * 90.0 / 49.0) : 0;
    const int x0 = juce::jmax (-m, paint_area.getX() - m);
    const int x1 = juce::jmin (paint_area.getX() + juce::jmax (0, paint_area.getWidth() + 2 * m) - m, m + width);

    // 3. Full-scale lines.
    const float c = (float) (lane_top + lane_bottom) * 0.5f;
    const int h = (int) ((float) (lane_bottom - lane_top) * 0.5f * scale);
    if (batch != nullptr)
    {
        batch->setColour (juce::Colour (zero_line_colour));
        batch->fillRect ({ 0, (int) (c - (float) h), width, 1 });
        batch->fillRect ({ 0, (int) ((float) h + c), width, 1 });
    }
    else
    {
        g.setColour (juce::Colour (zero_line_colour));
        g.fillRect (0, (int) (c - (float) h), width, 1);
        g.fillRect (0, (int) ((float) h + c), width, 1);
    }

    if (x1 <= x0)
        return;

    // 4. Mode.
    interpolated = B < 0.25 ? 1 : 0;
    enum { plain, minMax, curve } mode = antialias != 0 ? (B < 1.0 ? curve : minMax) : plain;
    const double D = juce::jlimit (0.0, 1.0, (B - 0.125) / 0.625);
    const bool widen = store->interpolate_only_zoomed == 0;

    const float laneTop = (float) lane_top, laneBottom = (float) lane_bottom;
    const float k = scale;
    const auto yOf = [laneTop, laneBottom, k] (float v) { return laneBottom + (v * k + 1.0f) * (laneTop - laneBottom) * 0.5f; };

    // 5. Colour: dimmed beyond 32 samples per pixel, to half at 1024.
    const float dim = B > 0.0 ? (float) juce::jmin (1.0, 1.0 / (0.5 * std::pow (B, 0.2))) : 1.0f;
    const auto colour = dim < 1.0f ? juce::Colour (stroke_colour).withMultipliedBrightness (dim) : juce::Colour (stroke_colour);
    g.setColour (colour);
    path.clear();
    points.clearQuick();
    if (interpolated != 0)
        dots.clearQuick();

    // 6. Gradient start from the memory of the previous paint.
    auto& grad = store->gradient;
    double env = grad.envelope;
    const auto follow = [&grad, &env] (float v)
    {
        const double a = std::abs ((double) v);
        env = a + (env - a) * (a > env ? grad.attack_coef : grad.release_coef);
    };
    if (useGradient)
    {
        crossings.clearQuick();
        volumes.clearQuick();
        crossings.add ({ (float) x0, last_period[slot] });
        crossings.add ({ (float) x1, last_period[slot] });
        volumes.add (last_volume[slot]);
        volumes.add (last_volume[slot]);
    }
    const auto crossing = [this] (float x, float newPeriod, float value, double envelope)
    {
        period = newPeriod;
        last_crossing_x = x;
        crossings.add ({ x, newPeriod });
        prev_extreme = value;
        volumes.add ((float) envelope);
    };

    // 7. The path starts on the sample of the first column.
    points.add ({ (float) x0, yOf (sampleAt (traceIndex (origin + x0 * B))) });

    // 8. Columns.
    const int C = (int) std::ceil (B);
    // Plain min/max columns are kept between paints (views/wave_columns.h).
    WAVE_COLUMNS* kept = nullptr;
    if (mode == minMax && ! widen && ! useGradient && kept_columns.select (trace_block, trace_channel, origin, B, C, width))
        kept = &kept_columns;
    float previousExtreme = 0.0f;
    float lastSample = prev_extreme;
    for (int x = x0; x < x1; ++x)
    {
        const double p = origin + x * B;
        const float fx = (float) x;

        if (mode == plain)
        {
            // Antialiasing off: the sample at the column's position, truncated to its index.
            const float v = sampleAt (traceIndex (p));
            points.add ({ fx, yOf (v) });
            if (useGradient)
            {
                follow (v);
                if (sign (v) != sign (prev_extreme))
                    crossing (fx, fx - last_crossing_x, v, env);
            }
        }
        else if (mode == minMax)
        {
            const int first = traceIndex (p);
            float lo = VALUE_LIMIT, hi = -VALUE_LIMIT;
            int changes = 0;
            if (! widen && ! useGradient && first + C - 1 <= LAST_INDEX)
            {
                // The common case: a plain run of samples (an audio thread may be writing them).
                const auto run = kept != nullptr ? kept->column (trace, store->trace_marks, x, first) : scanMinMax (trace + first, C);
                lo = drawable (run.low);
                hi = drawable (run.high);
            }
            else for (int j = 0; j < C; ++j)
            {
                const int index = first < 0 || first + j > LAST_INDEX ? LAST_INDEX : first + j;
                float s = sampleAt (index);
                if (widen)
                    s = widened (s, kernelAt (index + 0.5));
                lo = juce::jmin (lo, s);
                hi = juce::jmax (hi, s);
                if (useGradient)
                {
                    follow (s);
                    changes += sign (s) != sign (lastSample) ? 1 : 0;
                    lastSample = s;
                }
            }
            const float e = extremeOf (lo, hi);
            if (e > previousExtreme)
            {
                points.add ({ fx - 0.5f, yOf (lo) });
                points.add ({ fx + 0.5f, yOf (hi) });
            }
            else
            {
                points.add ({ fx - 0.5f, yOf (hi) });
                points.add ({ fx + 0.5f, yOf (lo) });
            }
            previousExtreme = e;
            if (useGradient && changes > 0)
                crossing (fx, (fx - last_crossing_x) / (float) changes, e, env);
        }
        else
        {
            const int index = traceIndex (p);
            const double frac = p - std::floor (p);
            const float kv = kernelAt (p);
            const int next = juce::jmin (index + 1, LAST_INDEX);
            float a = sampleAt (index), b = sampleAt (next);
            if (widen)
            {
                const float mid = kernelAt (index + 0.5);
                a = widened (a, mid);
                b = widened (b, mid);
            }
            const float e = extremeOf (juce::jmin (a, b), juce::jmax (a, b));
            const float v = (float) (kv * (1.0 - D) + e * D);
            // The first column at or after sample k: exactly one marker per sample, also
            // when a column sits on a sample (frac 0 there, B in the next column).
            const bool atSample = frac < B * (1.0 - 1.0e-6);
            if (interpolated != 0 && atSample)
                dots.add ({ (int) fx - 1, (int) yOf (sampleAt (index)) - 1, 2, 3 });
            points.add ({ fx, yOf (v) });
            if (useGradient)
            {
                if (atSample)
                    follow (v);
                if (sign (v) != sign (prev_extreme))
                    crossing (fx, fx - last_crossing_x, v, env);
            }
        }
    }

    // 9. The end state stays for the next paint.
    if (useGradient)
    {
        grad.envelope = env;
        last_period[slot] = period;
        last_volume[slot] = (float) env;

        // 10. The gradient becomes the fill of the context.
        const auto start = juce::Colour (last_colour[slot]);
        gradient = juce::ColourGradient (start, (float) full_bounds.getX(), 0.0f, start, (float) full_bounds.getRight(), 0.0f, false);
        for (int i = 0; i < crossings.size(); ++i)
        {
            const float u = i < volumes.size() ? volumes.getUnchecked (i) : 0.0f;
            const uint32_t stop = gradientColour (crossings.getUnchecked (i).period, u);
            const float at = layer_width > 0 ? juce::jlimit (0.0f, 1.0f, crossings.getUnchecked (i).x / (float) layer_width) : 0.0f;
            gradient.addColour (at, juce::Colour (stop));
            last_colour[slot] = stop;
        }
        g.setGradientFill (gradient);
    }

    // 11. Sample markers.
    if (interpolated != 0)
        for (const auto& r : dots)
            g.fillRect (r);

    // Dense traces: column spans of the same outline (the rasteriser's edge lists would hold
    // thousands of crossings per row).
    if (B >= 1.0)
    {
        buildColumnSpans();
        if (stroke != 0 && fill != 0 && ! useGradient && colour.isOpaque())
        {
            // The fill lies over an opaque stroke: each pixel is drawn once, in the stroke,
            // the fill, or the colour the fill makes over the stroke.
            fillStrokeAndFillSpans (g, colour, juce::Colour (fill_colour), stroke_width * 0.5f, c);
            return;
        }
        if (stroke != 0)
            fillColumnSpans (g, colour, stroke_width * 0.5f, false, c, useGradient);
        if (fill != 0)
        {
            if (! useGradient)
                g.setColour (juce::Colour (fill_colour));
            fillColumnSpans (g, juce::Colour (fill_colour), 0.0f, true, c, useGradient);
        }
        return;
    }

    // 12. Stroke.
    if (stroke != 0)
        strokePieces (g);

    // 13. Fill, closed along the lane's centre line.
    if (fill != 0)
    {
        if (! useGradient)
            g.setColour (juce::Colour (fill_colour));
        fillToCentre (g, (float) x0, (float) x1, c);
    }
}

// Fills the outline in `points`, closed along the centre line c from x1 back to x0,
// with the colour or gradient already set on g.
void LAYER_WAVES::fillToCentre (juce::Graphics& g, float x0, float x1, float c)
{
    path.clear();
    path.startNewSubPath (points.getReference (0));
    for (int i = 1; i < points.size(); ++i)
        path.lineTo (points.getReference (i));
    path.lineTo (x1, c);
    path.lineTo (x0, c);
    path.closeSubPath();
    g.fillPath (path);
}

void LAYER_WAVES::addSegmentQuad (juce::Point<float> a, juce::Point<float> b, float half)
{
    // A butt-ended stroke of one segment, always with the same turning sense, so that
    // overlapping quads add up under non-zero winding when `outline` is filled once.
    const auto d = b - a;
    const float length = std::sqrt (d.x * d.x + d.y * d.y);
    if (! (length > 1.0e-6f))
        return;
    const juce::Point<float> n (-d.y / length * half, d.x / length * half);
    outline.startNewSubPath (a + n);
    outline.lineTo (b + n);
    outline.lineTo (b - n);
    outline.lineTo (a - n);
    outline.closeSubPath();
}

void LAYER_WAVES::strokePieces (juce::Graphics& g)
{
    // The outline is stroked in pieces: a new piece begins wherever the line jumps more
    // than one pixel up or down. Two-point pieces (nearly all of a dense trace) become
    // butt-ended quads collected into one outline and filled once; longer pieces keep
    // their mitred joints and are stroked on their own.
    const float half = stroke_width * 0.5f;
    const juce::PathStrokeType type (stroke_width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    outline.clear();
    piece.clear();
    int count = 0;
    juce::Point<float> first, previous { 0.0f, -100.0f };

    const auto finish = [&]
    {
        if (count == 2)
            addSegmentQuad (first, previous, half);
        else if (count > 2)
            g.strokePath (piece, type);
        piece.clear();
        count = 0;
    };

    for (const auto& q : points)
    {
        if (count > 0 && std::abs (q.y - previous.y) > 1.0f)
        {
            finish();
            first = previous;
            piece.startNewSubPath (previous);
            count = 1;
        }
        if (count == 0)
        {
            first = q;
            piece.startNewSubPath (q);
        }
        else
        {
            piece.lineTo (q);
        }
        ++count;
        previous = q;
    }
    finish();
    if (! outline.isEmpty())
        g.fillPath (outline);
}

void LAYER_WAVES::buildColumnSpans()
{
    span_lo.clearQuick();
    span_hi.clearQuick();
    if (points.isEmpty())
        return;

    span_first = (int) std::floor (points.getReference (0).x);
    const int last = (int) std::floor (points.getLast().x);
    const int count = juce::jmax (1, last - span_first + 1);
    span_lo.insertMultiple (0, std::numeric_limits<float>::max(), count);
    span_hi.insertMultiple (0, -std::numeric_limits<float>::max(), count);
    float* lo = span_lo.getRawDataPointer();
    float* hi = span_hi.getRawDataPointer();
    const auto extend = [&] (int column, float y)
    {
        const int i = juce::jlimit (0, count - 1, column - span_first);
        lo[i] = juce::jmin (lo[i], y);
        hi[i] = juce::jmax (hi[i], y);
    };

    extend ((int) std::floor (points.getReference (0).x), points.getReference (0).y);
    for (int k = 1; k < points.size(); ++k)
    {
        const auto a = points.getReference (k - 1);
        const auto b = points.getReference (k);
        const float dx = b.x - a.x;
        if (! (dx > 0.0f))
        {
            // A vertical step lies in the column of its x.
            extend ((int) std::floor (b.x), a.y);
            extend ((int) std::floor (b.x), b.y);
            continue;
        }
        // The segment's y range inside every pixel column it crosses.
        const int p0 = (int) std::floor (a.x);
        const int p1 = (int) std::ceil (b.x) - 1;
        for (int p = p0; p <= p1; ++p)
        {
            const float xs = juce::jmax (a.x, (float) p);
            const float xe = juce::jmin (b.x, (float) (p + 1));
            extend (p, a.y + (xs - a.x) * (b.y - a.y) / dx);
            extend (p, a.y + (xe - a.x) * (b.y - a.y) / dx);
        }
    }
}

void LAYER_WAVES::fillColumnSpans (juce::Graphics& g, juce::Colour colour, float grow, bool toCentre, float centre, bool gradientFill)
{
    // Only the columns of the paint area; the clip would discard the rest anyway.
    const int first = juce::jmax (span_first, paint_area.getX() - 1);
    const int last = juce::jmin (span_first + span_lo.size() - 1, paint_area.getRight());
    const int count = last - first + 1;
    if (count <= 0)
        return;

    // One span per column: the outline's span grown by the stroke, or stretched to the
    // centre line; an empty column stays empty (top = bottom).
    column_top.resize (count);
    column_bottom.resize (count);
    float* tops = column_top.getRawDataPointer();
    float* bottoms = column_bottom.getRawDataPointer();
    for (int p = first; p <= last; ++p)
    {
        float top = span_lo.getUnchecked (p - span_first);
        float bottom = span_hi.getUnchecked (p - span_first);
        if (top > bottom)
        {
            tops[p - first] = bottoms[p - first] = 0.0f;
            continue;
        }
        if (toCentre)
        {
            top = juce::jmin (top, centre);
            bottom = juce::jmax (bottom, centre);
        }
        tops[p - first] = top - grow;
        bottoms[p - first] = bottom + grow;
    }

    if (gradientFill)
    {
        outline.clear();
        for (int i = 0; i < count; ++i)
            if (bottoms[i] > tops[i])
                outline.addRectangle (juce::Rectangle<float> ((float) (first + i), tops[i], 1.0f, bottoms[i] - tops[i]));
        if (! outline.isEmpty())
            g.fillPath (outline);
        return;
    }
    std::optional<WAVE_PIXELS> local;
    auto& pixels = batch != nullptr ? *batch : local.emplace (g, paint_area, direct_pixels != 0);
    pixels.setColour (colour);
    pixels.fillColumns (first, count, tops, bottoms);
}

void LAYER_WAVES::fillStrokeAndFillSpans (juce::Graphics& g, juce::Colour strokeColour, juce::Colour fillColour,
                                          float grow, float centre)
{
    const int first = juce::jmax (span_first, paint_area.getX() - 1);
    const int last = juce::jmin (span_first + span_lo.size() - 1, paint_area.getRight());
    const int count = last - first + 1;
    if (count <= 0)
        return;
    const auto both = strokeColour.overlaidWith (fillColour);
    std::optional<WAVE_PIXELS> local;
    auto& pixels = batch != nullptr ? *batch : local.emplace (g, paint_area, direct_pixels != 0);

    // Queued (the layers view): each column's stroke span S and fill span F in one entry.
    if (pixels.isQueueing())
    {
        column_top.resize (4 * count);
        float* spans = column_top.getRawDataPointer();
        for (int p = first; p <= last; ++p, spans += 4)
        {
            const float lo = span_lo.getUnchecked (p - span_first);
            const float hi = span_hi.getUnchecked (p - span_first);
            if (lo > hi)
            {
                spans[0] = spans[1] = spans[2] = spans[3] = 0.0f;
                continue;
            }
            spans[0] = lo - grow;
            spans[1] = hi + grow;
            spans[2] = juce::jmin (lo, centre);
            spans[3] = juce::jmax (hi, centre);
        }
        pixels.queueStrokeAndFill (first, count, column_top.getRawDataPointer(), strokeColour, both, fillColour);
        return;
    }

    column_top.resize (count);
    column_bottom.resize (count);
    float* tops = column_top.getRawDataPointer();
    float* bottoms = column_bottom.getRawDataPointer();

    // Each pixel once: S the stroke span, F the fill span (to the centre line); S outside F
    // in the stroke colour (its part above F, then below), both in the mixed one, F outside
    // S in the fill (above, then below). Each part is one span per column.
    for (int part = STROKE_ABOVE; part <= FILL_BELOW; ++part)
    {
        for (int p = first; p <= last; ++p)
        {
            const float lo = span_lo.getUnchecked (p - span_first);
            const float hi = span_hi.getUnchecked (p - span_first);
            float& top = tops[p - first];
            float& bottom = bottoms[p - first];
            top = bottom = 0.0f;
            if (lo > hi)
                continue;
            strokeAndFillPart (part, lo - grow, hi + grow, juce::jmin (lo, centre), juce::jmax (hi, centre), top, bottom);
        }
        if (part == STROKE_ABOVE || part == STROKE_FILL_OVERLAP || part == FILL_ABOVE)
            pixels.setColour (part == STROKE_ABOVE ? strokeColour : (part == STROKE_FILL_OVERLAP ? both : fillColour));
        pixels.fillColumns (first, count, tops, bottoms);
    }
}

void LAYER_WAVES::renderTraceReduced (juce::Graphics& g, const float* trace)
{
    if (trace == nullptr || width <= 0 || ! (zoom_span > 0.0) || ! (sweep_samples > 0.0))
        return;
    const int x0 = juce::jmax (0, paint_area.getX());
    const int x1 = juce::jmin (paint_area.getRight(), layer_width);
    if (x1 <= x0)
        return;

    const double B = juce::jmin (zoom_span * sweep_samples / width, 1024.0);
    const double origin = zoom_start * sweep_samples;
    const float c = (float) (lane_top + lane_bottom) * 0.5f;
    const float k = -(float) (lane_bottom - lane_top) * scale * 0.5f;

    // One sample per column, no kernel, no markers, no gradient, no dimming.
    points.clearQuick();
    for (int x = x0; x < x1; ++x)
        points.add ({ (float) x, c + k * drawable (relaxedLoad (trace[traceIndex (origin + x * B)])) });

    g.setColour (juce::Colour (stroke_colour));
    if (B >= 1.0)
    {
        buildColumnSpans();
        if (stroke != 0)
            fillColumnSpans (g, juce::Colour (stroke_colour), stroke_width * 0.5f, false, c, false);
        if (fill != 0)
        {
            g.setColour (juce::Colour (fill_colour));
            fillColumnSpans (g, juce::Colour (fill_colour), 0.0f, true, c, false);
        }
        return;
    }
    if (stroke != 0)
    {
        // Every segment on its own.
        const float half = stroke_width * 0.5f;
        outline.clear();
        for (int i = 1; i < points.size(); ++i)
            addSegmentQuad (points.getReference (i - 1), points.getReference (i), half);
        if (! outline.isEmpty())
            g.fillPath (outline);
    }
    if (fill != 0)
    {
        g.setColour (juce::Colour (fill_colour));
        fillToCentre (g, (float) x0, (float) x1, c);
    }
}

uint32_t LAYER_WAVES::gradientColour (float crossingPeriod, float volume) const
{
    const auto& grad = store->gradient;
    const double spb = relaxedLoad (store->dur.samples_per_beat);   // audio blocks write the sweep
    const double beats = spb > 0.0 ? relaxedLoad (store->dur.sweep_samples) / spb : 1.0;
    const double q = layer_width > 0 ? (double) crossingPeriod * zoom_span * beats * 1024.0 / layer_width : 0.0;
    // h = ln (q / 30) / ln (0.1 / 30); a period near 0 is a very high frequency.
    const float h = q > 1.0e-9 && std::isfinite (q) ? fastLog2 ((float) (q / 30.0)) / fastLog2 (0.1f / 30.0f) : 1.0e6f;
    const float u = std::isfinite (volume) ? volume : 0.0f;

    juce::Colour colour (0u);
    switch (grad.map)
    {
        case 0:
            colour = juce::Colour::fromHSV (juce::jlimit (0.0f, 0.75f, 0.75f * h), 0.9f, 0.8f, 230.0f / 255.0f);
            break;
        case 1:
        {
            const float m = juce::jlimit (0.0f, 0.75f, 0.75f * h);
            const float l = juce::jlimit (0.0f, 1.0f, u * 0.75f / 0.9f + 0.25f + juce::jlimit (0.0f, 0.4f, (m - 0.5f) * 0.4f * 4.0f));
            colour = juce::Colour (hslaToArgb (m * 360.0f, 1.0f, l, 0.9f));
            break;
        }
        case 2:
        {
            const float t = juce::Colour (stroke_colour).getHue();
            const float l = juce::jlimit (0.0f, 1.0f, u * 0.9f / 0.8f + 0.1f + juce::jmax (0.0f, 1.0f - std::abs (0.65f - t) / 0.4f) * 0.25f);
            colour = juce::Colour (hslaToArgb (t * 360.0f, 1.0f, l, 0.9f));
            break;
        }
        case 3:
        {
            const float hue = juce::jlimit (0.0f, 0.75f, 0.75f * h);
            const float sl = (u + 0.8f) * (0.3f + 0.3f * (1.0f - h));
            colour = juce::Colour (hslaToArgb (hue * 360.0f, sl, sl, 230.0f / 255.0f));
            break;
        }
        default:
            return 0u;
    }

    if (grad.gain == 0.0f && grad.contrast == 0.0f && grad.saturation == 0.0f)
        return colour.getARGB();

    const float hue = colour.getHue();
    if (grad.gain != 0.0f)
        colour = colour.withLightness (juce::jmin (colour.getLightness() * (grad.gain + 1.0f), 1.0f));
    if (grad.contrast != 0.0f)
    {
        const double exponent = 1.0 + (grad.contrast > 0.0f ? grad.contrast * 10.0 : grad.contrast * 0.9);
        const double l2 = 2.0 * colour.getLightness();
        double t;
        if (l2 < 1.0)
            t = l2 > 0.0 ? fastPow (l2, exponent) : 0.0;
        else
            t = 2.0 - (2.0 - l2 > 0.0 ? fastPow (2.0 - l2, exponent) : 0.0);
        colour = colour.withLightness (juce::jlimit (0.0f, 1.0f, (float) (t * 0.5))).withHue (hue);
    }
    if (grad.saturation != 0.0f)
        colour = colour.withSaturation (juce::jlimit (0.0f, 1.0f, colour.getSaturation() + grad.saturation)).withHue (hue);
    return colour.getARGB();
}
