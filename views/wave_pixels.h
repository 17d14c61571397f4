// One-pixel-wide column spans of the waveform layer, written straight into the pixels of
// the image a software graphics context draws on. Sixteen overlapping translucent layers of
// a dense trace are tens of thousands of such spans per repaint; through Graphics::fillRect
// each one pays for the whole rasteriser. The blending here is the software renderer's own
// (its rasterising of a fractional rectangle, its pixel types), so the picture is the one
// Graphics::fillRect (Rectangle<float> (x, top, 1, bottom - top)) would give.
// In the layers view the spans of all layers can be queued and written at the end, column
// by column, so that pixels a later layer paints over opaquely are not painted first.
// Where the image cannot be reached (another renderer, a transform beyond a translation, a
// clip that is not a list of rectangles, an image without colour), the spans go through
// the Graphics context as before.
// Message thread only (or the OpenGL render thread under the message-manager lock), for
// the life of one paint call: it must not outlive the context's current state.
#pragma once

#include "views/direct_pixels.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>

// What the renderer's blends of one constant colour work out the same way for every pixel,
// looked up instead of multiplied out: the colour's blend over each byte value of a pixel,
// per byte of the pixel (when the colour is translucent), and the colour scaled by each
// coverage, so that blend (colour, coverage) is blend (scaled[coverage]).
struct TBLEND_TABLE
{
    template <class PixelType>
    void build (juce::PixelARGB colour) noexcept;
    uint8_t bytes[4][256];
    juce::PixelARGB scaled[256];
};

// Spans and rectangles held back by a WAVE_PIXELS in queue mode, with the storage that
// stays allocated between paints (owned by the layer).
struct TWAVE_QUEUE
{
    struct TOP
    {
        juce::PixelARGB colour;
        int first = 0, count = 0, offset = 0;   // columns; their (top, bottom) pairs at values[offset..]
        juce::Rectangle<int> rows;              // a rectangle instead (count 0), user coordinates
        // A trace's stroke and fill at once: per column (s0, s1, f0, f1) at values[offset..],
        // written as the five parts queueStrokeAndFill names, in these colours.
        uint8_t stroke_and_fill = 0;
        juce::PixelARGB stroke, both, fill;
    };
    struct TRUN
    {
        int top_y = -1, top_alpha = 0;          // partial end rows; row -1: none
        int full_from = 0, full_to = 0;
        int bottom_y = -1, bottom_alpha = 0;
        int covered_from = 0, covered_to = 0;   // rows later opaque runs overwrite
        juce::PixelARGB colour;                 // queued runs: their colour
    };
    juce::Array<TOP> ops;
    juce::Array<float> values;
    juce::Array<TRUN> runs;
};

// The five parts of a trace's stroke span (s0, s1) and its fill span (f0, f1) that draw each
// pixel once, in the order they are drawn: the stroke above the fill, the stroke below it,
// their overlap, the fill above the stroke, the fill below it (top = bottom: empty).
enum { STROKE_ABOVE, STROKE_BELOW, STROKE_FILL_OVERLAP, FILL_ABOVE, FILL_BELOW };
inline void strokeAndFillPart (int part, float s0, float s1, float f0, float f1, float& top, float& bottom) noexcept
{
    switch (part)
    {
        case STROKE_ABOVE:        top = s0;                  bottom = juce::jmin (s1, f0); break;
        case STROKE_BELOW:        top = juce::jmax (s0, f1); bottom = s1;                  break;
        case STROKE_FILL_OVERLAP: top = juce::jmax (s0, f0); bottom = juce::jmin (s1, f1); break;
        case FILL_ABOVE:          top = f0;                  bottom = juce::jmin (f1, s0); break;
        default:                  top = juce::jmax (f0, s1); bottom = f1;                  break;
    }
}

class WAVE_PIXELS
{
public:
    // `area` (user coordinates) limits the writes beside the context's own clip. With
    // `allowDirect` false the spans always go through the context (for comparisons).
    WAVE_PIXELS (juce::Graphics& g, juce::Rectangle<int> area, bool allowDirect = true);
    ~WAVE_PIXELS();   // writes what is still queued

    // The image is reached and written directly.
    bool isDirect() const noexcept { return target.bitmap.has_value(); }
    // Spans and rectangles are being queued (queueInto).
    bool isQueueing() const noexcept { return queue != nullptr; }

    // The colour of the next spans; also set on the context, as Graphics::setColour would.
    void setColour (juce::Colour colour);

    // From here on (when the image is reached through a single clip rectangle) spans and
    // rectangles are queued and written by flush, column by column, each column's in the
    // order they came; pixels that a later opaque span covers in full are not written,
    // as they would be overwritten. Without queueing, each call writes at once.
    bool queueInto (TWAVE_QUEUE& queue);
    void flush();

    // A whole-pixel rectangle, as Graphics::fillRect (Rectangle<int>) draws it.
    void fillRect (juce::Rectangle<int> r);

    // One span per column: column first + i from tops[i] to bottoms[i] (user coordinates),
    // i < count; nothing where bottom <= top. Each pixel gets what one
    // Graphics::fillRect per column would give it, in the same order.
    void fillColumns (int first, int count, const float* tops, const float* bottoms);

    // Queue mode only (false otherwise, nothing queued): one trace's stroke spans (s0, s1)
    // and fill spans (f0, f1), four values per column from `spans`, queued as one entry
    // that is written as five fillColumns calls of the parts of strokeAndFillPart in turn
    // would be, in the stroke, stroke, both, fill and fill colours (the context's colour
    // ends as `fill`).
    bool queueStrokeAndFill (int first, int count, const float* spans, juce::Colour stroke, juce::Colour both, juce::Colour fill);

private:
    template <class PixelType>
    void writeQueuedColumn (TWAVE_QUEUE& q, int x) noexcept;
    template <class PixelType>
    void writeRun (int x, const TWAVE_QUEUE::TRUN& run, juce::PixelARGB colour, const TBLEND_TABLE* table = nullptr) noexcept;
    static constexpr int PREFETCH_GROUP = 16, PREFETCH_GROUPS_AHEAD = 2, PREFETCH_ROWS = 256;
    void prefetchGroup (int x0, int x1, const float* tops, const float* bottoms, juce::Rectangle<int> r) const noexcept;
    // A column's span from top to bottom (user rows) as the software renderer rasterises
    // it, inside the clip rectangle r (image coordinates).
    TWAVE_QUEUE::TRUN rasterise (float top, float bottom, juce::Rectangle<int> r) const noexcept;

    juce::Graphics& g;
    TWAVE_QUEUE* queue = nullptr;
    juce::Rectangle<int> limit;             // user coordinates
    TDIRECT_TARGET target;
    juce::PixelARGB source;                 // premultiplied
    TBLEND_TABLE blend_table;               // fillColumns's translucent colour
};
