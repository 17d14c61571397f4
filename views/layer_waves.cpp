// The waveform layer: what to draw for the view mode, the grid and the dB lines.
// The per-trace renderer is in views/wave_render.cpp.
#include "views/layer_waves.h"

#include "engine/data_manager.h"
#include "engine/relaxed.h"
#include "engine/sound_store.h"
#include "views/colour_blend.h"
#include "views/direct_pixels.h"
#include "views/kiv_kh.h"
#include "views/wave_pixels.h"
#include "views/zoom_horizontal.h"

#include <cmath>

namespace
{
    constexpr int SUM_SLOT = 16;

    // The darker colour of the second channel of a pair in the layers and stack views:
    // red, green and blue times 5/7, alpha kept.
    uint32_t darkenedSecond (uint32_t argb) noexcept
    {
        // 5/7 as a float; each colour byte is scaled and truncated, for example 0xFF becomes 182.
        constexpr float k = 0.71428573f;
        const auto part = [k] (uint32_t c, int shift) { return (uint32_t) ((float) ((c >> shift) & 0xFFu) * k) << shift; };
        return (argb & 0xFF000000u) | part (argb, 16) | part (argb, 8) | part (argb, 0);
    }
}

// The storage reserved below lets paints add up to these sizes without growing the arrays again.
LAYER_WAVES::LAYER_WAVES()
{
    store = getSoundStore();
    setOpaque (true);
    setPaintingIsUnclipped (false);

    labels.ensureStorageAllocated (17);
    path.preallocateSpace (23058);
    dots.ensureStorageAllocated (1544);
    crossings.ensureStorageAllocated (12296);
    volumes.ensureStorageAllocated (12296);
    points.ensureStorageAllocated (8192);
    piece.preallocateSpace (1024);
    outline.preallocateSpace (23058);
    span_lo.ensureStorageAllocated (4096);
    span_hi.ensureStorageAllocated (4096);
    column_top.ensureStorageAllocated (4096);
    column_bottom.ensureStorageAllocated (4096);

    const float levels[5] = { -3.0f, -6.0f, -9.0f, -12.0f, -18.0f };
    for (int i = 0; i < 5; ++i)
    {
        auto& line = db_lines[i];
        line.db = levels[i];
        // The same factor serves as the line's gain and its alpha, so quieter lines are also
        // fainter; -6 dB gives 0.501, -18 dB gives 0.126.
        line.gain = line.alpha = std::pow (10.0f, levels[i] / 20.0f);
        // Labels are the whole dB numbers, "-3" to "-18", not the two-decimal form setDbLineLevel
        // writes.
        line.label = juce::String ((int) levels[i]);
    }
}

LAYER_WAVES::~LAYER_WAVES() = default;

void LAYER_WAVES::paint (juce::Graphics& g)
{
    // Nothing is painted while a split is dragged, or when the FFT view shows the spectrum alone.
    if (store->split_dragging != 0 || (store->fft.show_fft != 0 && store->fft.fft_only != 0))
        return;
    g.setFont (store->fonts.font_12.withHeight (font_height));
    paintWaves (g);
}

void LAYER_WAVES::paintOverChildren (juce::Graphics& g)
{
    // Labels exist only in scroll mode, where drawName collects them instead of drawing.
    if (store->scroll == 0)
        return;
    for (const auto& label : labels)
    {
        g.setColour (juce::Colour (label.colour));
        g.drawText (label.text, label.box.toFloat(), juce::Justification::centredRight, false);
    }
}

void LAYER_WAVES::resized()
{
    full_bounds = getLocalBounds();
    layer_width = getWidth();
    layer_height = getHeight();
    // text_scale changes only when a record is set; otherwise it keeps its last value (1.2 at
    // first), so font_height starts at 14.4.
    if (record != nullptr)
    {
        record->dirty_region.half_height = (float) layer_height * 0.5f;
        text_scale = store->skin_main.text_scale;
    }
    font_height = text_scale * 12.0f;
    if (cache != nullptr)
        cache->resizeImage();
}

void LAYER_WAVES::paintWaves (juce::Graphics& g)
{
    // clearQuick keeps the array's storage; the labels are collected again on every paint.
    labels.clearQuick();

    // 1. What to repaint: the dirty band, the pending strip after a wrap, or everything.
    juce::Rectangle<int> r = full_bounds;
    if (record != nullptr)
        r = record->dirty_region.takePaintArea();
    // takeRenderAll runs on every paint that has a cache, before the redraw flag is tested, so its
    // request is consumed whether or not redraw_waves is also set.
    const bool renderAll = cache != nullptr && cache->takeRenderAll();
    if (relaxedLoad (store->redraw_waves) != 0 || renderAll)
    {
        r = full_bounds;
        relaxedStore (store->redraw_waves, 0);
    }
    else
    {
        // The dirty band grows by two pixels on each side; a band at x 100 and 10 wide becomes x
        // 98 and 14 wide.
        r = { r.getX() - 2, r.getY(), r.getWidth() + 4, r.getHeight() };
    }
    paint_area = relaxedLoad (store->forced_all_paint) != 0 ? full_bounds : r;

    // The paint area is not clipped to the layer, so these tests catch an empty area and one lying
    // wholly left or right of it.
    if (layer_width <= 0 || layer_height <= 0 || paint_area.getWidth() <= 0 || paint_area.getHeight() <= 0)
        return;
    if (paint_area.getRight() <= 0 || paint_area.getX() >= layer_width)
        return;

    // 3. Per-paint settings (taken before the grid, which uses the same colours).
    const auto& skin = store->skin_main;
    const auto& view = store->view;
    // Without a record the sweep is beats times samples per beat, for example 4 × 12000 = 48000
    // samples.
    sweep_samples = record != nullptr ? record->dirty_region.sweep_samples
                                      : relaxedLoad (store->sync.beats) * relaxedLoad (store->dur.samples_per_beat);
    zoom_span = zoom != nullptr ? zoom->span : 1.0;
    zoom_start = zoom != nullptr ? zoom->start : 0.0;
    // In scroll mode the whole sweep is always shown, whatever the zoom bar holds.
    if (store->scroll != 0)
    {
        zoom_span = 1.0;
        zoom_start = 0.0;
    }
    scale = view.scale;
    width = layer_width;
    lane_top = 0;
    lane_bottom = layer_height;
    antialias = store->antialiasing;
    stroke = store->paint_mode.stroke;
    fill = store->paint_mode.fill;
    stroke_width = skin.stroke_width;
    grid_colour = skin.getColor (COLOUR_GRID);
    // In the stack view the zero lines get colour 0 unless stack zero lines are switched on.
    zero_line_colour = view.is_stack != 0 ? (store->show_stack_zero_lines != 0 ? skin.getColor (COLOUR_ZERO_DB_LINES) : 0u)
                                          : skin.getColor (COLOUR_ZERO_DB_LINES);
    const float uiScale = record != nullptr ? record->ui_scale : 1.0f;
    const float F = skin.text_scale * uiScale;

    // 2. Background, dB lines and time grid, clipped to the paint area (the clip stays).
    //    The dB-line labels take the font paint set (font_height, without the UI scale);
    //    the names drawn after the grid take the scaled one.
    drawGrid (g);
    g.setFont (store->fonts.font_12.withHeight (12.0f * F));

    // Nothing to map without a sweep or a zoom range.
    if (! (sweep_samples > 0.0) || ! (zoom_span > 0.0) || ! std::isfinite (sweep_samples) || ! std::isfinite (zoom_span))
        return;

    // 4. Reduced drawing while the user zooms or pans by dragging.
    const bool layersAsSum = view.is_layers != 0 && store->fft.show_fft != 0 && store->layers_as_sum != 0;
    // Antialiasing is dropped while measuring only in the stack view and the layers drawn one by
    // one; the sum and sound views keep it.
    if (store->measuring != 0 && (view.is_stack != 0 || (view.is_layers != 0 && ! layersAsSum)))
        antialias = 0;
    // Reduced drawing also starts when antialiasing was already off in the store and the user is
    // measuring.
    reduced = (store->measuring != 0 && antialias == 0) ? 1 : 0;
    if (reduced != 0)
    {
        g.setColour (juce::Colour (0xff808080));
        g.drawText (" reduced while zooming..", full_bounds, juce::Justification::bottomLeft, true);
    }

    // Both indices are clamped, so id = group × GROUP_SIZE + position never leaves the slot and
    // skin arrays.
    const int group = juce::jlimit (0, GROUP_COUNT - 1, store->currentGroup());
    const int selected = juce::jlimit (0, GROUP_SIZE - 1, view.selected_position);

    // 5. The main trace: the sum, or the selected sound.
    if (view.is_sum != 0 || view.is_sound != 0 || (view.is_layers != 0 && view.sum_with_layers != 0) || layersAsSum)
    {
        const bool sound = view.is_sound != 0;
        const int id = group * GROUP_SIZE + selected;
        const uint32_t strokeArgb = sound ? skin.stroke[id] : skin.getColor (COLOUR_SUM_STROKE);
        const uint32_t fillArgb = sound ? skin.fill[id] : skin.getColor (COLOUR_SUM_FILL);
        position = sound ? selected : -1;
        // Block 0 and slot 16 belong to the sum; sound p uses block 1 + p and slot p, each slot
        // having its own gradient memory.
        drawSource (g, sound ? 1 + selected : 0, sound ? selected : SUM_SLOT, strokeArgb, fillArgb,
                    0, layer_height, view.scale, false, true);

        if (sound)
        {
            // With F = 1.2 the name box is 60 px wide and 24 px tall, placed at 40% of the height
            // against the right edge.
            const int w = (int) (F * 50.0f);
            const juce::Rectangle<int> box (layer_width - w, (int) ((float) layer_height * 0.4f), w, (int) (F * 20.0f));
            drawName (g, box, store->slots[id].name, strokeArgb);
        }
    }

    // 6. The enabled sounds of the group, one over the other.
    if (view.is_layers != 0 && ! layersAsSum)
    {
        // Dense traces draw only column spans and lines: they are queued and written at the
        // end, so what a later layer covers is not drawn first.
        const bool spansOnly = store->use_gradient == 0 && width > 0 && zoom_span * sweep_samples / width >= 1.0;
        WAVE_PIXELS pixels (g, paint_area, direct_pixels != 0);
        // Batching is used only when queueInto accepts the queue; otherwise each layer's spans are
        // written as it is drawn.
        if (spansOnly && pixels.queueInto (span_queue))
            batch = &pixels;
        for (int p = 0; p < GROUP_SIZE; ++p)
        {
            const int id = group * GROUP_SIZE + p;
            if (store->slots[id].enabled == 0)
                continue;
            position = p;
            drawSource (g, 1 + p, p, skin.stroke[id], skin.fill[id], 0, layer_height, view.scale, false, false);
        }
        // batch is cleared before the flush so that no trace queues into these pixels after their
        // spans are written.
        batch = nullptr;
        pixels.flush();
    }

    // 7. The enabled sounds in lanes, the sum on top when "sum+stack" is on.
    if (view.is_stack != 0)
    {
        // With no enabled sound nothing is drawn after the grid, not even the sum lane.
        int n = 0;
        for (int p = 0; p < GROUP_SIZE; ++p)
            n += store->slots[group * GROUP_SIZE + p].enabled != 0 ? 1 : 0;
        if (n == 0)
            return;

        const bool withSum = view.sum_with_stack != 0;
        // Lanes share the height evenly; 300 px with 3 sounds and the sum gives L = 75, the sum in
        // 0 to 75 and the sounds starting at 75, 150 and 225. The rest of the integer division
        // stays empty at the bottom.
        const int L = layer_height / (withSum ? n + 1 : n);
        int top = withSum ? L : 0;
        for (int p = 0; p < GROUP_SIZE; ++p)
        {
            const int id = group * GROUP_SIZE + p;
            auto& slot = store->slots[id];
            if (slot.enabled == 0)
                continue;
            // The lane is stored in the slot, so other code can read where each sound was drawn.
            slot.lane = { full_bounds.getX(), top, full_bounds.getWidth(), L };
            // The name box never starts above 10 × F pixels, so the top lane's name is not cut off
            // at the edge.
            drawName (g, { layer_width - 100, juce::jmax (top, (int) (F * 10.0f)), 100, 20 }, slot.name, skin.stroke[id]);
            position = p;
            drawSource (g, 1 + p, p, skin.stroke[id], skin.fill[id], top, top + L, view.scale, true, false);
            top += L;
        }

        if (withSum)
        {
            // The sum always takes the first lane, which was left free when top started at L.
            store->sum_lane = { full_bounds.getX(), 0, full_bounds.getWidth(), L };
            const uint32_t sumStroke = skin.getColor (COLOUR_SUM_STROKE);
            drawName (g, { layer_width - 100, juce::jmax (0, (int) (F * 10.0f)), 100, 20 }, "sum", sumStroke);
            position = -1;
            drawSource (g, 0, SUM_SLOT, sumStroke, skin.getColor (COLOUR_SUM_FILL), 0, L, view.scale, true, false);
        }
    }
}

void LAYER_WAVES::drawSource (juce::Graphics& g, int block, int slot, uint32_t strokeArgb, uint32_t fillArgb,
                              int top, int bottom, float viewScale, bool stacked, bool mainTrace)
{
    // Modes 0 to 3 draw the channel with that index; 4 draws the pair 0 and 1, and 5 the pair 2
    // and 3.
    const int mode = juce::jlimit (0, 5, (int) store->channel_mode);
    // scale is set on each call because the two-lane branch halves it for stacked traces.
    scale = viewScale;
    stroke_colour = strokeArgb;
    fill_colour = fillArgb;

    if (mode <= 3)
    {
        drawChannel (g, block, mode, slot, top, bottom);
        return;
    }

    const int first = mode == 4 ? 0 : 2;
    if (store->dual_stacked == 0)
    {
        // Two lanes, one per channel; in a stack lane the scale is halved as well.
        const int mid = top + (int) ((float) (bottom - top) * 0.5f);
        if (stacked)
            scale = viewScale * 0.5f;
        drawChannel (g, block, first, slot, top, mid);
        // The colours are set again, so the second lane starts from the given colours whatever the
        // first render left in them.
        stroke_colour = strokeArgb;
        fill_colour = fillArgb;
        drawChannel (g, block, first + 1, slot, mid, bottom);
        return;
    }

    // Both channels over the whole lane, the second in its own colours.
    drawChannel (g, block, first, slot, top, bottom);
    const uint32_t offset = store->skin_main.second_colour_offset;
    // Only the main trace blends the skin's second-colour offset into its colours; layers and
    // lanes use the darkened colours.
    stroke_colour = mainTrace ? blendColours (offset, strokeArgb) : darkenedSecond (strokeArgb);
    fill_colour = mainTrace ? blendColours (offset, fillArgb) : darkenedSecond (fillArgb);
    drawChannel (g, block, first + 1, slot, top, bottom);
}

void LAYER_WAVES::drawChannel (juce::Graphics& g, int block, int channel, int slot, int top, int bottom)
{
    // A block or channel out of range draws nothing, without an error.
    if (block < 0 || block >= TRACE_BLOCKS || channel < 0 || channel >= TRACE_CHANNELS)
        return;
    // renderTrace reads the lane and the trace indices from these members, so they must be set
    // before the call.
    lane_top = top;
    lane_bottom = bottom;
    trace_block = block;
    trace_channel = channel;
    renderTrace (g, store->traces[block][channel], slot);
    // Reset to -1 afterwards, so the indices are known only while this channel renders.
    trace_block = trace_channel = -1;
}

void LAYER_WAVES::drawName (juce::Graphics& g, juce::Rectangle<int> box, const juce::String& text, uint32_t argb)
{
    if (store->scroll != 0)
    {
        // Drawn over the scrolling image by paintOverChildren, so the names stay put.
        labels.add ({ box, text, argb });
        return;
    }
    g.setColour (juce::Colour (argb));
    g.drawText (text, box, juce::Justification::centredRight, false);
}

void LAYER_WAVES::drawGrid (juce::Graphics& g)
{
    g.reduceClipRegion (paint_area);
    const auto background = store->skin_main.getColour (COLOUR_BACKGROUND);
    g.setColour (background);
    // The direct pixel write is tried first, and fillRect runs only when it is off or returns
    // false.
    if (! (direct_pixels != 0 && fillOpaqueRectDirect (g, full_bounds, background)))
        g.fillRect (full_bounds);
    drawExtraDbLines (g);
    drawTimeGrid (g);
}

void LAYER_WAVES::drawExtraDbLines (juce::Graphics& g)
{
    // The extra lines are not drawn in the stack view, whose lanes would not match their
    // positions.
    if (store->show_extra_db_lines == 0 || store->view.is_stack != 0)
        return;

    const int mode = store->channel_mode;
    // Only the pair modes with two separate lanes get a set of lines per lane.
    const int lanes = ((mode == 4 || mode == 5) && store->dual_stacked == 0) ? 2 : 1;
    const float halfHeight = record != nullptr ? record->dirty_region.half_height : (float) layer_height * 0.5f;
    const auto base = store->skin_main.getColour (COLOUR_ZERO_DB_LINES);
    const int d = (int) ((float) layer_width * 0.1f);
    const int e = (int) ((float) layer_height * 0.1f);

    for (int lane = 0; lane < lanes; ++lane)
    {
        // Each lane has its own centre; with a height of 400 and two lanes, the centres are 100
        // and 300 and a is 100 × scale.
        const float c = halfHeight / (float) lanes + (lane == 1 ? (float) layer_height * 0.5f : 0.0f);
        const float a = (halfHeight / (float) lanes) * store->view.scale;
        for (auto& line : db_lines)
        {
            // With scale 1, the -6 dB line (gain 0.501) in the upper lane lies at 100 - 50.1 =
            // 49.9 and 100 + 50.1 = 150.1.
            line.y_top = c - a * line.gain;
            line.y_bottom = c + a * line.gain;
            // The base alpha is scaled by the line's factor, for example 200 × 0.501 gives 100,
            // and is capped at 255.
            const int alpha = juce::jmin (255, juce::roundToInt ((float) base.getAlpha() * line.alpha));
            for (const float y : { line.y_top, line.y_bottom })
            {
                if (! std::isfinite (y))
                    continue;
                g.setColour (base.withAlpha ((juce::uint8) alpha));
                g.fillRect (0, (int) y, full_bounds.getWidth(), 1);
                g.setColour (base);
                // The label ends at the line: a box a tenth of the width wide and a tenth of the
                // height tall, 5 px from the right edge.
                g.drawText (line.label, juce::Rectangle<int> (layer_width - d - 5, (int) (y - (float) e), d, e),
                            juce::Justification::bottomRight, true);
            }
        }
    }
}

void LAYER_WAVES::drawTimeGrid (juce::Graphics& g)
{
    int count = 0;
    // Only settings 2 to 6 draw a grid, with 2, 3, 4, 6 or 8 lines; any other value draws none.
    switch (store->wave_grid)
    {
        case 2: count = 2; break;
        case 3: count = 3; break;
        case 4: count = 4; break;
        case 5: count = 6; break;
        case 6: count = 8; break;
        default: return;
    }
    if (store->free_hz_mode != 0)
        return;
    // In scroll mode the grid is left out when the sweep is shorter than one beat.
    if (store->scroll != 0 && relaxedLoad (store->dur.sweep_samples) < relaxedLoad (store->dur.samples_per_beat))
        return;

    const double start = zoom != nullptr ? zoom->start : 0.0;
    const double end = zoom != nullptr ? zoom->end : 1.0;
    if (! (end - start > 0.0))
        return;

    g.setColour (juce::Colour (grid_colour));
    for (int i = 0; i < count; ++i)
    {
        // Lines are shifted by roll and wrapped into one sweep; with 4 lines and roll 0.1 they sit
        // at 0.1, 0.35, 0.6 and 0.85.
        const double f = std::fmod ((double) i / count + (double) store->roll, 1.0);
        // Mapping to the zoomed range: start 0.25, end 0.75 and width 800 put f = 0.6 at x = 560.
        const double x = (f - start) / (end - start) * layer_width;
        // A line is drawn only if it lies within a pixel of the layer.
        if (std::isfinite (x) && x > -1.0 && x < (double) layer_width + 1.0)
            g.fillRect ((int) x, 0, 1, layer_height);
    }
}
