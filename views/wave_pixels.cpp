// Direct column spans of the waveform layer; see views/wave_pixels.h.
#include "views/wave_pixels.h"

// Inlined where it is used: a run returned through memory costs more than working it out.
forcedinline TWAVE_QUEUE::TRUN WAVE_PIXELS::rasterise (float top, float bottom, juce::Rectangle<int> r) const noexcept
{
    // The rectangle as the software renderer gets it: translated to the image, then
    // rasterised to 1/256 pixel; its partial end rows blend with their coverage.
    TWAVE_QUEUE::TRUN run;
    if (! (bottom > top))
        return run;
    // The rows of juce::RenderingHelpers::FloatRectangleRasterisingInfo for the rectangle
    // (x, top, 1, bottom - top), step by step the same (its columns are whole here).
    const float y = top + (float) target.origin.y;
    const float h = bottom - top;
    const int t = juce::roundToInt (256.0f * y);
    const int b = juce::roundToInt (256.0f * (y + h));
    int topAlpha, totalTop, fullTop, fullBottom, bottomAlpha, totalBottom;
    if ((t >> 8) == (b >> 8))
    {
        topAlpha = b - t;
        bottomAlpha = 0;
        totalTop = t >> 8;
        totalBottom = fullBottom = fullTop = totalTop + 1;
    }
    else
    {
        totalTop = t >> 8;
        topAlpha = (t & 255) == 0 ? 0 : 255 - (t & 255);
        fullTop = (t & 255) == 0 ? totalTop : totalTop + 1;
        bottomAlpha = b & 255;
        fullBottom = b >> 8;
        totalBottom = fullBottom + (bottomAlpha != 0 ? 1 : 0);
    }
    if (! (totalBottom > r.getY() && totalTop < r.getBottom()))
        return run;
    if (topAlpha != 0 && totalTop >= r.getY())
    {
        run.top_y = totalTop;
        run.top_alpha = topAlpha;
    }
    run.full_from = juce::jmax (r.getY(), fullTop);
    run.full_to = juce::jmax (run.full_from, juce::jmin (fullBottom, r.getBottom()));
    if (bottomAlpha != 0 && fullBottom < r.getBottom())
    {
        run.bottom_y = fullBottom;
        run.bottom_alpha = bottomAlpha;
    }
    return run;
}

template <class PixelType>
void TBLEND_TABLE::build (juce::PixelARGB colour) noexcept
{
    // PixelType::blend (colour) works on each byte alone (blendedChannel), the colour's
    // bytes laid out as the pixel's.
    PixelType source;
    source.set (colour);
    const auto* s = reinterpret_cast<const uint8_t*> (&source);
    if (colour.getAlpha() < 0xff)
        for (size_t k = 0; k < sizeof (PixelType); ++k)
            for (uint32_t d = 0; d < 256; ++d)
                bytes[k][d] = blendedChannel (s[k], colour.getAlpha(), d);
    // blend (colour, coverage) scales each of the colour's channels by coverage >> 8 first.
    const auto scale = [] (uint32_t coverage, uint8_t c) { return (uint8_t) ((coverage * c) >> 8); };
    for (uint32_t coverage = 0; coverage < 256; ++coverage)
        scaled[coverage] = juce::PixelARGB (scale (coverage, colour.getAlpha()), scale (coverage, colour.getRed()),
                                            scale (coverage, colour.getGreen()), scale (coverage, colour.getBlue()));
}

template <class PixelType>
forcedinline void WAVE_PIXELS::writeRun (int x, const TWAVE_QUEUE::TRUN& run, juce::PixelARGB colour, const TBLEND_TABLE* table) noexcept
{
    const int lineStride = target.bitmap->lineStride;
    auto* const column = target.bitmap->data + (size_t) x * (size_t) target.bitmap->pixelStride;
    const auto pixelAt = [=] (int y) { return reinterpret_cast<PixelType*> (column + (size_t) y * (size_t) lineStride); };
    const auto hidden = [&run] (int y) { return y >= run.covered_from && y < run.covered_to; };
    const bool opaque = colour.getAlpha() >= 0xff;
    const auto rows = [&] (int y1, int y2)
    {
        if (y2 <= y1)
            return;
        auto* dest = pixelAt (y1);
        if (opaque)
            for (int y = y1; y < y2; ++y, dest = juce::addBytesToPointer (dest, lineStride))
                dest->set (colour);
        else if (table != nullptr)
            for (int y = y1; y < y2; ++y, dest = juce::addBytesToPointer (dest, lineStride))
            {
                auto* b = reinterpret_cast<uint8_t*> (dest);
                for (size_t k = 0; k < sizeof (PixelType); ++k)
                    b[k] = table->bytes[k][b[k]];
            }
        else
            for (int y = y1; y < y2; ++y, dest = juce::addBytesToPointer (dest, lineStride))
                dest->blend (colour);
    };

    const auto partial = [&] (int y, int alpha)
    {
        if (table != nullptr)
            pixelAt (y)->blend (table->scaled[alpha]);
        else
            pixelAt (y)->blend (colour, (juce::uint32) alpha);
    };
    if (run.top_alpha != 0 && ! hidden (run.top_y))
        partial (run.top_y, run.top_alpha);
    if (run.full_to > run.full_from)
    {
        if (run.covered_to <= run.covered_from)
        {
            rows (run.full_from, run.full_to);
        }
        else
        {
            rows (run.full_from, juce::jmin (run.full_to, run.covered_from));
            rows (juce::jmax (run.full_from, run.covered_to), run.full_to);
        }
    }
    if (run.bottom_alpha != 0 && ! hidden (run.bottom_y))
        partial (run.bottom_y, run.bottom_alpha);
}

// Every row the spans of columns x0..x1 reach, asked into the cache before they are
// written: a jagged curve keeps going to rows its last columns did not touch, and each
// pixel there would otherwise wait for memory on its own.
void WAVE_PIXELS::prefetchGroup (int x0, int x1, const float* tops, const float* bottoms, juce::Rectangle<int> r) const noexcept
{
    float top = (float) r.getBottom(), bottom = (float) r.getY();
    for (int k = 0; k < x1 - x0; ++k)
        if (bottoms[k] > tops[k])
        {
            top = std::min (top, tops[k]);
            bottom = std::max (bottom, bottoms[k]);
        }
    top += (float) target.origin.y;
    bottom += (float) target.origin.y;
    if (! (top >= (float) r.getY()))
        top = (float) r.getY();
    if (! (bottom <= (float) r.getBottom() - 1.0f))
        bottom = (float) r.getBottom() - 1.0f;
    if (! (bottom >= top))
        return;
    const int from = (int) top, to = juce::jmin ((int) bottom + 1, from + PREFETCH_ROWS);
    const auto stride = (size_t) target.bitmap->lineStride;
    const auto* a = target.bitmap->data + (size_t) x0 * (size_t) target.bitmap->pixelStride + (size_t) from * stride;
    const auto* b = target.bitmap->data + (size_t) (x1 - 1) * (size_t) target.bitmap->pixelStride + (size_t) from * stride;
    for (int y = from; y < to; ++y, a += stride, b += stride)
    {
        __builtin_prefetch (a, 1);
        __builtin_prefetch (b, 1);
    }
}

WAVE_PIXELS::WAVE_PIXELS (juce::Graphics& graphics, juce::Rectangle<int> area, bool allowDirect)
    : g (graphics), limit (area)
{
    if (allowDirect)
        reachDirectTarget (g, area, target);
}

void WAVE_PIXELS::setColour (juce::Colour colour)
{
    g.setColour (colour);
    source = colour.getPixelARGB();
}

void WAVE_PIXELS::fillColumns (int first, int count, const float* tops, const float* bottoms)
{
    if (count <= 0)
        return;
    if (queue != nullptr)
    {
        TWAVE_QUEUE::TOP op;
        op.colour = source;
        op.first = first;
        op.count = count;
        op.offset = queue->values.size();
        queue->ops.add (op);
        // Each column's top and bottom side by side: the flush reads them column by column.
        queue->values.resize (op.offset + 2 * count);
        float* v = queue->values.getRawDataPointer() + op.offset;
        for (int i = 0; i < count; ++i)
        {
            v[2 * i] = tops[i];
            v[2 * i + 1] = bottoms[i];
        }
        return;
    }
    if (! target.bitmap.has_value())
    {
        // Limited to the area as the direct writes are.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (limit);
        for (int i = 0; i < count; ++i)
            if (bottoms[i] > tops[i])
                g.fillRect (juce::Rectangle<float> ((float) (first + i), tops[i], 1.0f, bottoms[i] - tops[i]));
        return;
    }
    // The partial rows (and the full rows of a translucent colour) are looked up in a table
    // built once per call, when there are enough columns for the table to pay for itself.
    constexpr int TABLE_COLUMNS = 64;
    const bool rgb = target.bitmap->pixelFormat == juce::Image::RGB;
    const bool tabled = count >= TABLE_COLUMNS;
    if (tabled)
    {
        if (rgb)
            blend_table.build<juce::PixelRGB> (source);
        else
            blend_table.build<juce::PixelARGB> (source);
    }
    const TBLEND_TABLE* table = tabled ? &blend_table : nullptr;
    // The clip's rectangles do not overlap, so each pixel is written from one of them.
    for (const auto& r : target.clip)
    {
        const int from = juce::jmax (first + target.origin.x, r.getX());
        const int to = juce::jmin (first + count + target.origin.x, r.getRight());
        // Each group of columns asks for the rows of the one AHEAD groups further on.
        constexpr int AHEAD = PREFETCH_GROUP * PREFETCH_GROUPS_AHEAD;
        if (from < to)
            prefetchGroup (from, juce::jmin (to, from + AHEAD), tops + (from - target.origin.x - first),
                           bottoms + (from - target.origin.x - first), r);
        for (int x = from; x < to; ++x)
        {
            const int i = x - target.origin.x - first;
            if (((x - from) & (PREFETCH_GROUP - 1)) == 0 && x + AHEAD < to)
                prefetchGroup (x + AHEAD, juce::jmin (to, x + AHEAD + PREFETCH_GROUP), tops + (i + AHEAD), bottoms + (i + AHEAD), r);
            const auto run = rasterise (tops[i], bottoms[i], r);
            if (rgb)
                writeRun<juce::PixelRGB> (x, run, source, table);
            else
                writeRun<juce::PixelARGB> (x, run, source, table);
        }
    }
}

bool WAVE_PIXELS::queueStrokeAndFill (int first, int count, const float* spans, juce::Colour stroke, juce::Colour both, juce::Colour fill)
{
    if (queue == nullptr)
        return false;
    setColour (stroke);
    setColour (both);
    setColour (fill);
    if (count <= 0)
        return true;
    TWAVE_QUEUE::TOP op;
    op.colour = source;
    op.first = first;
    op.count = count;
    op.offset = queue->values.size();
    op.stroke_and_fill = 1;
    op.stroke = stroke.getPixelARGB();
    op.both = both.getPixelARGB();
    op.fill = fill.getPixelARGB();
    queue->ops.add (op);
    queue->values.addArray (spans, 4 * count);
    return true;
}

WAVE_PIXELS::~WAVE_PIXELS()
{
    flush();
}

bool WAVE_PIXELS::queueInto (TWAVE_QUEUE& q)
{
    if (! target.bitmap.has_value() || target.clip.getNumRectangles() != 1)
        return false;
    queue = &q;
    queue->ops.clearQuick();
    queue->values.clearQuick();
    return true;
}

void WAVE_PIXELS::fillRect (juce::Rectangle<int> r)
{
    if (queue != nullptr)
    {
        // An opaque rectangle replaces every pixel of the queued rectangles it contains,
        // whatever was drawn over them in between: those need not be written at all (each
        // layer repeats the same full-scale lines).
        if (source.getAlpha() >= 0xff)
            queue->ops.removeIf ([&r] (const TWAVE_QUEUE::TOP& op) { return op.count == 0 && r.contains (op.rows); });
        TWAVE_QUEUE::TOP op;
        op.colour = source;
        op.rows = r;
        queue->ops.add (op);
        return;
    }
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (limit);
    g.fillRect (r);
}

void WAVE_PIXELS::flush()
{
    if (queue == nullptr)
        return;
    auto& q = *queue;
    queue = nullptr;
    if (q.ops.isEmpty())
        return;
    const auto r = target.clip.getBounds();
    int from = r.getRight(), to = r.getX();
    for (const auto& op : q.ops)
    {
        const int a = op.count > 0 ? op.first + target.origin.x : op.rows.getX() + target.origin.x;
        const int b = op.count > 0 ? op.first + op.count + target.origin.x : op.rows.getRight() + target.origin.x;
        from = juce::jmin (from, a);
        to = juce::jmax (to, b);
    }
    from = juce::jmax (from, r.getX());
    to = juce::jmin (to, r.getRight());
    int runs = 0;
    for (const auto& op : q.ops)
        runs += op.stroke_and_fill != 0 ? 5 : 1;
    q.runs.resize (runs);
    if (target.bitmap->pixelFormat == juce::Image::RGB)
        for (int x = from; x < to; ++x)
            writeQueuedColumn<juce::PixelRGB> (q, x);
    else
        for (int x = from; x < to; ++x)
            writeQueuedColumn<juce::PixelARGB> (q, x);
    q.ops.clearQuick();
    q.values.clearQuick();
}

template <class PixelType>
void WAVE_PIXELS::writeQueuedColumn (TWAVE_QUEUE& q, int x) noexcept
{
    const auto r = target.clip.getBounds();
    const int n = q.ops.size();
    const auto* ops = q.ops.begin();
    auto* runs = q.runs.begin();
    const int total = q.runs.size();
    const float* values = q.values.begin();
    const int userX = x - target.origin.x;

    // Back to front: what each run leaves visible under the opaque runs after it. The
    // covered rows are kept as one interval (when two do not meet, the longer), which
    // may leave a hidden pixel written but never skips a visible one.
    int coveredFrom = 0, coveredTo = 0;
    const auto cover = [&] (TWAVE_QUEUE::TRUN& run, juce::PixelARGB colour)
    {
        run.colour = colour;
        run.covered_from = coveredFrom;
        run.covered_to = coveredTo;
        if (colour.getAlpha() >= 0xff && run.full_to > run.full_from)
        {
            if (run.full_from <= coveredTo && run.full_to >= coveredFrom)
            {
                coveredFrom = juce::jmin (coveredFrom, run.full_from);
                coveredTo = juce::jmax (coveredTo, run.full_to);
            }
            else if (run.full_to - run.full_from > coveredTo - coveredFrom)
            {
                coveredFrom = run.full_from;
                coveredTo = run.full_to;
            }
        }
    };
    int m = total;
    for (int k = n - 1; k >= 0; --k)
    {
        const auto& op = ops[k];
        const int i = userX - op.first;
        if (op.stroke_and_fill != 0)
        {
            // The five parts of the stroke and fill, last first (as their own entries).
            m -= 5;
            const bool inside = i >= 0 && i < op.count;
            const float* v = inside ? values + op.offset + 4 * i : nullptr;
            const float s0 = inside ? v[0] : 0.0f, s1 = inside ? v[1] : 0.0f;
            const float f0 = inside ? v[2] : 0.0f, f1 = inside ? v[3] : 0.0f;
            const juce::PixelARGB colours[5] = { op.stroke, op.stroke, op.both, op.fill, op.fill };
            for (int part = FILL_BELOW; part >= STROKE_ABOVE; --part)
            {
                float top = 0.0f, bottom = 0.0f;
                strokeAndFillPart (part, s0, s1, f0, f1, top, bottom);
                runs[m + part] = inside ? rasterise (top, bottom, r) : TWAVE_QUEUE::TRUN {};
                cover (runs[m + part], colours[part]);
            }
            continue;
        }
        auto& run = runs[--m];
        run = {};
        if (op.count > 0)
        {
            if (i >= 0 && i < op.count)
                run = rasterise (values[op.offset + 2 * i], values[op.offset + 2 * i + 1], r);
        }
        else if (userX >= op.rows.getX() && userX < op.rows.getRight())
        {
            run.full_from = juce::jmax (r.getY(), op.rows.getY() + target.origin.y);
            run.full_to = juce::jmax (run.full_from, juce::jmin (r.getBottom(), op.rows.getBottom() + target.origin.y));
        }
        cover (run, op.colour);
    }

    // Front to back: the visible rest of each run, in the order the runs came (runs that
    // write nothing passed over).
    for (int k = 0; k < total; ++k)
    {
        const auto& run = runs[k];
        if (run.top_alpha == 0 && run.bottom_alpha == 0 && run.full_to <= run.full_from)
            continue;
        writeRun<PixelType> (x, run, run.colour);
    }
}
