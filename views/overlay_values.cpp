// The overlay's read-outs: the hover values beside the mouse, the peak text and cross,
// the measurement box and the loudness block. Each update keeps the rectangles it drew
// into, so a mouse move or a frame repaints only the old and the new areas.
#include "views/layer_overlay.h"

#include "engine/data_manager.h"
#include "engine/interpolation.h"
#include "engine/relaxed.h"
#include "engine/setting_ranges.h"
#include "engine/sound_store.h"
#include "views/overlay_format.h"
#include "views/overlay_gestures.h"
#include "views/overlay_readouts.h"
#include "views/zoom_horizontal.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Zero or negative extents are dropped, so a box that was never placed (still an empty
    // rectangle) adds no repaint area.
    void addIfNotEmpty (juce::RectangleList<int>& list, juce::Rectangle<int> r)
    {
        if (r.getWidth() > 0 && r.getHeight() > 0)
            list.add (r);
    }

    // A position's or the sum's stroke colour with its alpha at three quarters.
    juce::Colour soundColour (const TSOUND_STORE& s, bool sound, int position)
    {
        const auto& skin = s.skin_main;
        // The stroke index is the current group, held to 0..GROUP_COUNT-1, times GROUP_SIZE plus
        // the position. For example, group 2 with position 3 reads stroke[2 * GROUP_SIZE + 3]. The
        // sum takes its colour from the skin instead.
        const int id = juce::jlimit (0, GROUP_COUNT - 1, s.groups.current_group) * GROUP_SIZE + position;
        const juce::Colour c (sound ? skin.stroke[id] : skin.getColor (COLOUR_SUM_STROKE));
        // The alpha is scaled and rounded, so an alpha of 200 becomes 150. The jmin keeps the
        // result within a byte before the cast.
        return c.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt ((float) c.getAlpha() * 0.75f)));
    }

    juce::Colour halfAlpha (juce::Colour c)
    {
        // The alpha is halved and rounded, so 200 becomes 100 and 0 stays 0.
        return c.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt ((float) c.getAlpha() * 0.5f)));
    }

    int32_t truncated (double v)
    {
        // NaN and infinities give 0. Finite values are held to ±2e9, which is inside the int32
        // range, and the cast drops the fraction toward zero: 12.7 gives 12 and -3.9 gives -3.
        return std::isfinite (v) ? (int32_t) juce::jlimit (-2.0e9, 2.0e9, v) : 0;
    }
}

// Rebuilds the hover read-outs for the current mouse position. It repaints the old areas, moves
// the crosshair strips and boxes, takes the level and the time texts, then repaints the new areas.
// hover_time records when this ran, so updateMouseLevel can skip frame ticks that fall inside the
// next 100 ms.
void LAYER_OVERLAY::updateHover()
{
    if (! mouse_inside || record == nullptr || store == nullptr)
        return;
    const auto& region = record->dirty_region;
    hover_time = juce::Time::getMillisecondCounterHiRes();
    // Invalidates the areas drawn at the previous position before the list is cleared. Without
    // this, the old read-outs would stay on screen after the mouse moves.
    repaintHoverRects();
    hover_rects.clear();

    crosshair = mouse;
    // The crosshair strips keep their size: the vertical strip follows the mouse x and the
    // horizontal strip follows the mouse y.
    crosshair_v_area.setX (mouse.x);
    crosshair_h_area.setY (mouse.y);

    // The previous boxes go in and the placed boxes come back. Placement depends on the mouse, the
    // wave area, the overlay size, the text scale and whether the wave follows the mouse.
    const auto boxes = placeHoverBoxes ({ db_text_box, label_box, value_box }, mouse, wave_area, width, height,
                                        text_scale, store->wave_follow_mouse != 0);
    db_text_box = boxes.db_text_box;
    label_box = boxes.label_box;
    value_box = boxes.value_box;

    addIfNotEmpty (hover_rects, crosshair_h_area);
    addIfNotEmpty (hover_rects, crosshair_v_area);

    // This is the fractional sample under the mouse within the current zoom window. The truncated
    // value feeds the time texts and the non-interpolated level lookup.
    hover_sample_exact = samplePositionAt (mouse.x, width, region.zoom_start, region.zoom_span, region.sweep_samples);
    hover_sample = truncated (hover_sample_exact);
    // Called before ball_area is added below, so the list holds the ball's new place rather than
    // its old one.
    updateMouseLevel (false);

    // The value box counts only while wave values are shown; the dB text, label and ball areas
    // always count.
    if (store->show_wave_values)
        addIfNotEmpty (hover_rects, value_box);
    addIfNotEmpty (hover_rects, db_text_box);
    addIfNotEmpty (hover_rects, label_box);
    addIfNotEmpty (hover_rects, ball_area);

    const auto times = hoverTimeTexts (hover_sample, store->sample_rate, relaxedLoad (store->dur.seconds_per_beat));
    ms_text = times.ms;
    beats_text = times.beats;
    smp_text = times.smp;
    // The second repaint covers the new areas, now that the boxes, ball and texts have moved.
    repaintHoverRects();
}

// Sets level_text, ball_y and ball_area from the trace value under the mouse. It does nothing
// while a line or marker is dragged or a measurement runs. On a frame tick it also recomputes the
// sample position from the current zoom, because the mouse may not have moved.
void LAYER_OVERLAY::updateMouseLevel (bool fromFrameTick)
{
    if (! mouse_inside || record == nullptr || store == nullptr
        || dragging_db_line || dragging_marker_a || dragging_marker_b || measuring)
        return;
    // While the mouse moves the hover update keeps the level current.
    if (fromFrameTick && juce::Time::getMillisecondCounterHiRes() - hover_time < 100.0)
        return;

    auto& region = record->dirty_region;
    const auto& view = store->view;
    int channel = clampToRange ((int64_t) store->channel_mode, RANGE_CHANNEL_MODE);
    // Channel modes of 4 and above read the trace at channel index 2.
    if (channel >= 4)
        channel = 2;
    // Block 0 is the sum trace and each position p reads block p + 1. A view that is neither a
    // sound nor the sum leaves the previous level in place.
    int block = 0;
    if (view.is_sound)
        block = 1 + clampToRange ((int64_t) region.selected_position, RANGE_VIEW_POSITION);
    else if (! view.is_sum)
        return;

    if (fromFrameTick)
    {
        hover_sample_exact = samplePositionAt (mouse.x, width, region.zoom_start, region.zoom_span, region.sweep_samples);
        hover_sample = truncated (hover_sample_exact);
    }

    const float* trace = store->traces[block][channel];
    float v = 0.0f;
    // With antialiasing, the chosen interpolator reads between samples at the fractional position,
    // clamped for the kernel. Otherwise the truncated sample is read directly, with its index
    // capped at the last trace entry.
    if (store->antialiasing)
        v = getInterpolator (store->interpolation) (clampKernelPosition (hover_sample_exact, TRACE_LENGTH), trace, TRACE_LENGTH - 1);
    else
        v = relaxedLoad (trace[std::min ((uint32_t) hover_sample, (uint32_t) (TRACE_LENGTH - 1))]);

    level_text = levelText (v);
    // ball_y maps the value between the full-scale low and high rows. The 8x8 area is centred on
    // the ball, and it covers the 4-pixel ellipse drawn later together with its 2-pixel stroke.
    ball_y = truncated (sampleY (v, region.full_scale_low_y, region.full_scale_high_y));
    if (store->show_ball)
        ball_area = { crosshair.x - 4, ball_y - 4, 8, 8 };
}

// Places the peak cross from the current peak source and repaints its old and new areas. Sum,
// layers and stack views read the sum's peak; a sound view reads its position's peak. Any other
// view returns and leaves the cross unchanged. show_true_peaks chooses the true-peak record over
// the sample peak.
void LAYER_OVERLAY::updatePeakCross()
{
    if (record == nullptr || store == nullptr)
        return;
    const auto& view = store->view;
    const auto& dsp = store->dsp;
    const auto& region = record->dirty_region;
    const int p = clampToRange ((int64_t) view.selected_position, RANGE_VIEW_POSITION);
    const bool truePeaks = store->show_true_peaks != 0;
    const TPEAK* source = nullptr;
    if (view.is_sum || view.is_layers || view.is_stack)
        source = truePeaks ? (const TPEAK*) &dsp.true_peak_sum : &dsp.peak_sum;
    else if (view.is_sound)
        source = truePeaks ? (const TPEAK*) &dsp.true_peaks[p] : &dsp.peaks[p];
    else
        return;

    // The cross shows only in channel mode 2, and not while the FFT is shown on its own.
    peak_cross_visible = (store->show_peak_cross && store->channel_mode == 2
                          && ! (store->fft.show_fft && store->fft.fft_only)) ? 1 : 0;
    repaintPeakRects();
    peak_rects.clear();

    // In signed mode, the sign times the magnitude lets a negative peak land below the centre
    // line; otherwise only the magnitude is used.
    const double v = store->peak_cross_signed ? relaxedLoad (source->sign) * relaxedLoad (source->peak) : relaxedLoad (source->peak);
    const float index = (float) relaxedLoad (source->index);
    peak_cross_y = truncated (sampleY ((float) v, region.full_scale_low_y, region.full_scale_high_y));

    const auto x = store->scroll
                       ? peakCrossXScroll (index, region.sweep_samples, scroll_offset, zoom != nullptr ? zoom->start : 0.0,
                                           zoom != nullptr ? zoom->end : 1.0, width)
                       : peakCrossXStatic (index, region.sweep_samples, region.zoom_start, region.zoom_span, width);
    peak_cross_x = x ? *x : -100;   // no place for it: off the display
    // This 10x10 area matches the two 10-pixel strokes that drawLevels draws around the same
    // point.
    peak_cross_area = { peak_cross_x - 5, peak_cross_y - 5, 10, 10 };
    addIfNotEmpty (peak_rects, peak_cross_area);
    addIfNotEmpty (peak_rects, peak_box);
    repaintPeakRects();
}

void LAYER_OVERLAY::drawWaveValues (juce::Graphics& g)
{
    // Reset on every paint, so this box is non-empty only on a frame that drew a spectrogram
    // read-out.
    spectro_readout_box = {};
    if (zooming || dragging_db_line || dragging_marker_a || dragging_marker_b || measuring)
        return;
    const auto& skin = store->skin_main;
    const auto& view = store->view;
    const auto& fft = store->fft;
    const float ts = text_scale;

    if (rolling)
    {
        g.setColour (skin.getColour (COLOUR_DATA_TEXT));
        // While rolling, only the roll value is shown, to three decimals, centred at the bottom of
        // the full area.
        g.drawText ("roll: " + juce::String (store->roll, 3), full, juce::Justification::centredBottom, true);
        return;
    }
    if ((over_fft && ! fft.show_values) || (over_waves && ! store->show_wave_values) || ! mouse_inside)
        return;

    // In channel modes 4 and above without dual stacking, the waves occupy two lanes, one in each
    // half of the wave area.
    const bool pairLanes = store->channel_mode >= 4 && store->dual_stacked == 0;
    const bool spectroOnly = fft.spectro.show && fft.spectro.only;

    // 4. Level text and ball.
    if (store->show_wave_values)
    {
        if ((! view.is_sum && ! view.is_sound) || pairLanes)
            level_text = {};
        else if (store->show_ball)
        {
            g.setColour (skin.getColour (COLOUR_BALL));
            g.drawEllipse ((float) (crosshair.x - 2), (float) (ball_y - 2), 4.0f, 4.0f, 2.0f);
        }
    }

    // 5. The value box.
    juce::Rectangle<int> drawnBox;
    if (store->show_wave_values && over_waves)
    {
        const int n = valueBoxLines (store->values_show, level_text.isEmpty());
        if (n >= 1)
        {
            // The box grows to hold n lines at the text scale. The text starts at y + 10 * ts,
            // because drawMultiLineText takes the baseline of the first line.
            drawnBox = value_box.withHeight (valueBoxHeightFor (value_box.getHeight(), n, ts));
            g.setColour (skin.getColour (COLOUR_DATA_BG));
            g.fillRoundedRectangle (drawnBox.toFloat(), 5.0f);
            juce::String text;
            if (store->values_show[0] && level_text.isNotEmpty())
                text << level_text << "\r\n";
            if (store->values_show[1])
                text << ms_text << "\r\n";
            if (store->values_show[2])
                text << beats_text << "\r\n";
            if (store->values_show[3])
                text << smp_text << "\r\n";
            const int position = clampToRange ((int64_t) view.selected_position, RANGE_VIEW_POSITION);
            g.setColour (store->values_use_sound_colour ? soundColour (*store, view.is_sound != 0, position)
                                                        : skin.getColour (COLOUR_DATA_TEXT));
            g.setFont (store->fonts.font_12.withHeight (12.0f * ts));
            g.drawMultiLineText (text, value_box.getX(), value_box.getY() + (int) (10.0f * ts), value_box.getWidth(),
                                 juce::Justification::left);
        }
    }

    // 6. The level the horizontal crosshair line marks.
    float b = (float) mouse.y;
    const float H = (float) wave_area.getHeight();
    if (pairLanes)
    {
        // Each half lane maps back onto the full scale. With H = 400, a mouse y of 300 gives 2 *
        // (300 - 200) = 200, which is the middle of the scale.
        b = b < H * 0.5f ? 2.0f * b : 2.0f * (b - H * 0.5f);
    }
    else if (view.is_stack)
    {
        const int group = juce::jlimit (0, GROUP_COUNT - 1, store->groups.current_group);
        for (int p = 0; p < GROUP_SIZE; ++p)
        {
            const auto& slot = store->slots[group * GROUP_SIZE + p];
            if (slot.enabled && slot.lane.contains (mouse) && slot.lane.getHeight() > 0)
            {
                // The y inside a lane is scaled to the overlay height. A lane at y 100 with height
                // 50, in an overlay of height 400, maps a mouse y of 125 to 25 * 400 / 50 = 200.
                // The sum lane is checked after the slots, so it wins when both contain the mouse.
                b = (b - (float) slot.lane.getY()) * (float) height / (float) slot.lane.getHeight();
                break;
            }
        }
        if (view.sum_with_stack && store->sum_lane.contains (mouse) && store->sum_lane.getHeight() > 0)
            b = (b - (float) store->sum_lane.getY()) * (float) height / (float) store->sum_lane.getHeight();
    }
    const auto& region = record->dirty_region;
    // Over the waves, the level comes from the mapped y; elsewhere it is the FFT level that the
    // record holds for the mouse.
    const float d = over_waves ? levelDbAtY (b, region.full_scale_low_y, region.full_scale_high_y) : record->fft_hover_db;
    juce::String text = crosshairDbText (d);

    // 7.
    if ((view.is_stack && over_waves && pairLanes)
        || (view.is_stack && over_fft && ! (fft.show_fft && fft.fft_only && spectroOnly))
        || (view.is_layers && over_fft && spectroOnly))
        text = {};

    // 8. At the right edge, unless the value box covers that place.
    const auto centre = db_text_box.getCentre();
    // The right-edge text is skipped where the drawn value box would cover it: when the mapped
    // level row b is in the top 10 pixels, or when the box contains the dB text box's centre.
    const bool covered = over_waves && ! drawnBox.isEmpty() && (b < 10.0f || drawnBox.contains (centre));
    g.setFont (store->fonts.font_12.withHeight (12.0f * ts));
    if (! covered)
    {
        // A copy offset by (2, 2) in the background colour is drawn first, as a shadow under the
        // text.
        g.setColour (skin.getColour (COLOUR_DATA_BG));
        g.drawText (text, db_text_box.translated (2, 2), juce::Justification::topRight, false);
        g.setColour (skin.getColour (COLOUR_MOUSE_H_DATA));
        g.drawText (text, db_text_box, juce::Justification::topRight, false);
    }

    // 9. - 10. Beside the mouse, outlined.
    const auto textColour = skin.getColour (COLOUR_DATA_TEXT);
    const auto outline = skin.getColour (COLOUR_DATA_BG);
    drawOutlinedText (g, text, label_box, textColour, outline, store->fonts.font_12_bold.withHeight (12.0f * ts),
                      juce::Justification::topLeft);
    // Over a spectrogram shown alone the text is its level under the mouse (the outline's
    // strokes reach a little past the label box).
    if (over_fft && spectroOnly && text.isNotEmpty())
        spectro_readout_box = label_box.expanded (2).getUnion (db_text_box.getUnion (db_text_box.translated (2, 2)));
    // Over a spectrum that is not a spectrogram shown alone, the frequency under the mouse goes at
    // the bottom left of the label box.
    if (over_fft && ! spectroOnly)
        drawOutlinedText (g, frequencyText (record->fft_hover_hz), label_box, textColour, outline,
                          store->fonts.font_12.withHeight (12.0f * ts), juce::Justification::bottomLeft);
}

// Draws the peak text and, outside stack view, the peak cross. The text names the sum or the
// selected position. In stack view, when the mouse is over an enabled lane, that lane's name and
// peaks are used instead. Visibility is recomputed here with the spectrum-only and free-Hz
// conditions added.
void LAYER_OVERLAY::drawLevels (juce::Graphics& g)
{
    const auto& view = store->view;
    const auto& dsp = store->dsp;
    const int p = clampToRange ((int64_t) view.selected_position, RANGE_VIEW_POSITION);
    const int group = juce::jlimit (0, GROUP_COUNT - 1, store->groups.current_group);
    const bool sumSource = view.is_sum || view.is_layers || view.is_stack;
    if (! sumSource && ! view.is_sound)
        return;

    peak_cross_visible = (store->show_peak_cross && store->channel_mode == 2 && ! shownSpectrumOnly()
                          && ! store->free_hz_mode) ? 1 : 0;

    if (store->show_peak_value)
    {
        juce::String label = "sum ";
        const TPEAK* peak = &dsp.peak_sum;
        const TPEAK* truePeak = &dsp.true_peak_sum;
        if (! sumSource)
        {
            label = store->slots[group * GROUP_SIZE + p].name + " ";
            peak = &dsp.peaks[p];
            truePeak = &dsp.true_peaks[p];
        }
        if (view.is_stack && mouse_inside)
        {
            for (int q = 0; q < GROUP_SIZE; ++q)
            {
                const auto& slot = store->slots[group * GROUP_SIZE + q];
                if (slot.enabled && slot.lane.contains (mouse))
                {
                    label = slot.name + " ";
                    peak = &dsp.peaks[q];
                    truePeak = &dsp.true_peaks[q];
                    break;
                }
            }
        }
        g.setColour (store->skin_main.getColour (COLOUR_PEAK_TEXT));
        g.setFont (store->fonts.font_12_bold.withHeight (font_height));
        g.drawText (peakText (label, relaxedLoad (peak->peak), store->show_true_peaks != 0, relaxedLoad (truePeak->peak)), peak_box,
                    juce::Justification::topRight, false);
    }

    if (peak_cross_visible && ! view.is_stack)
    {
        g.setColour (store->skin_main.getColour (COLOUR_PEAK_CROSS));
        // Two 1-pixel lines, each 10 pixels long, cross at (peak_cross_x, peak_cross_y).
        g.fillRect (peak_cross_x, peak_cross_y - 5, 1, 10);
        g.fillRect (peak_cross_x - 5, peak_cross_y, 10, 1);
        peak_cross_area = { peak_cross_x - 5, peak_cross_y - 5, 10, 10 };
    }
}

// Draws the measurement box and its span and stores the measured range in zoom_from and zoom_to.
// The range comes from the rectangle's x and width in the current zoom window, and the level from
// its y. Vertical lines mark both edges over the full height, and two arrows give a double-headed
// span.
void LAYER_OVERLAY::drawMeasurement (juce::Graphics& g)
{
    if (! measuring)
        return;
    const auto& region = record->dirty_region;
    const float ts = text_scale;
    const float x = measure_rect.getX(), y = measure_rect.getY(), w = measure_rect.getWidth();
    // jmax keeps the box sizes non-negative for any text scale.
    const float boxW = juce::jmax (0.0f, 150.0f * ts);

    g.setColour (store->skin_main.getColour (COLOUR_DATA_BG));
    g.fillRect (x, y, boxW, juce::jmax (0.0f, 110.0f * ts));

    const auto range = measuredRange (x, w, width, region.zoom_start, region.zoom_span);
    zoom_from = (float) range.start;
    zoom_to = (float) range.end;
    const float level = levelDbAtY (y, region.full_scale_low_y, region.full_scale_high_y);
    const auto m = measureSpan (zoom_from, zoom_to, region.sweep_samples, store->sample_rate, level);

    g.setColour (store->skin_main.getColour (COLOUR_DATA_TEXT));
    g.setFont (store->fonts.font_12.withHeight (font_height));
    g.drawMultiLineText (measurementText (m), (int) (x + font_height), (int) (y + font_height), (int) boxW,
                         juce::Justification::left);

    g.drawLine (x, 0.0f, x, (float) height);
    g.drawLine (x + w, 0.0f, x + w, (float) height);
    g.drawArrow ({ x, y, x + w, y }, 1.0f, 5.0f, 10.0f);
    g.drawArrow ({ x + w, y, x, y }, 1.0f, 5.0f, 10.0f);

    if (zoom_to_measure)
    {
        // With zoom-to-measure, translucent black darkens the full area left and right of the
        // span. Each strip's width is held at zero or more when the span reaches past an edge.
        g.setColour (juce::Colour (0x60000000));
        const int left = juce::jmin ((int) x, full.getX());
        g.fillRect (left, full.getY(), juce::jmax (0, (int) x - left), full.getHeight());
        const int right = (int) (x + w);
        g.fillRect (right, full.getY(), juce::jmax (0, full.getRight() - right), full.getHeight());
    }
}

// Draws the loudness block for the selected sound or the sum. A non-finite lufs_size falls back to
// 1. The width of a twelve-digit reference string sets the column width W. The flags decide which
// lines loudnessText writes, and how many lines loudnessBoxFor makes room for.
void LAYER_OVERLAY::drawLoudness (juce::Graphics& g)
{
    const auto& view = store->view;
    auto font = store->fonts.font_12;
    const float size = finiteOr (lufs_size, 1.0f);
    if (size != 1.0f)
        font = font.withHeight (font.getHeight() * size);
    const float fh = font.getHeight();
    const int W = (int) std::ceil (font.getStringWidthFloat ("123456789101"));

    TLOUDNESS_FLAGS flags;
    flags.header = lufs_show_header != 0;
    flags.source_name = lufs_show_source_name != 0;
    flags.short_term = lufs_show_short_term != 0;
    flags.max_short_term = lufs_show_max_short_term != 0;
    flags.momentary = lufs_show_momentary != 0;
    flags.max_momentary = lufs_show_max_momentary != 0;
    flags.integrated = lufs_show_integrated != 0;
    flags.range = lufs_show_range != 0;

    const auto box = loudnessBoxFor (width, height, W, flags.count(), fh, lufs_placement, store->meters_split);
    g.setColour (store->skin_main.getColour (COLOUR_DATA_BG));
    g.fillRoundedRectangle (box, 4.0f);
    loudness_box = box;

    const int p = clampToRange ((int64_t) view.selected_position, RANGE_VIEW_POSITION);
    const bool sound = view.is_sound != 0;
    const auto& meter = sound ? store->dsp.loudness[p] : store->dsp.loudness_sum;
    const int group = juce::jlimit (0, GROUP_COUNT - 1, store->groups.current_group);
    const juce::String name = sound ? store->slots[group * GROUP_SIZE + p].name : juce::String ("Sum");
    const auto values = loudnessValuesOf (meter);

    g.setColour (lufs_use_sound_colour ? soundColour (*store, sound, p) : store->skin_main.getColour (COLOUR_DATA_TEXT));
    g.setFont (font);
    // The text area starts 50 pixels left of the box and is W + 40 wide. With right justification,
    // the lines therefore end at box x + W - 10.
    g.drawMultiLineText (loudnessText (flags, name, values), (int) (box.getX() - 50.0f), (int) (box.getY() + fh),
                         (int) ((float) W + 40.0f), juce::Justification::right);
}

namespace
{
    // An outlined text's glyph outline and its two strokes, kept while the text, its box,
    // font and justification and the target's pixel scale stay: laying the glyphs out and
    // stroking them costs more than filling the results, which is what drawing them does.
    struct TOUTLINED_TEXT
    {
        // The cache key is text, area, font, justification and scale. Empty text returns before
        // any lookup, so an entry that was never filled (empty text) can never match.
        juce::String text;
        juce::Rectangle<int> area;
        juce::Font font;
        juce::Justification justification { 0 };
        float scale = 0.0f;
        juce::Path path, stroke, shifted_stroke;
    };
}

void drawOutlinedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                       juce::Colour textColour, juce::Colour outlineColour, const juce::Font& font,
                       juce::Justification justification)
{
    if (text.isEmpty())
        return;
    // The overlay draws two such texts a frame; message thread (or the render thread under
    // the message lock), so one small table serves every overlay.
    static TOUTLINED_TEXT kept[4];
    static int next = 0;
    // The pixel scale is part of the key, so moving to a display with another scale rebuilds the
    // strokes at the new resolution.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    auto* entry = std::find_if (std::begin (kept), std::end (kept), [&] (const TOUTLINED_TEXT& k)
    {
        return k.scale == scale && k.area == area && k.justification == justification && k.text == text && k.font == font;
    });
    if (entry == std::end (kept))
    {
        entry = &kept[next];
        // On a miss the four entries are replaced in turn, 0 to 3 and round again, so the entry
        // filled longest ago is rebuilt.
        next = (next + 1) % 4;
        juce::GlyphArrangement glyphs;
        // The glyphs are fitted into the area inset by 1 pixel, on at most two lines, with a
        // minimum horizontal scale of 0.
        glyphs.addFittedText (font, text, (float) area.getX() + 1.0f, (float) area.getY() + 1.0f,
                              (float) area.getWidth() - 1.0f, (float) area.getHeight() - 1.0f, justification, 2, 0.0f);
        entry->path.clear();
        glyphs.createPath (entry->path);
        // What Graphics::strokePath fills.
        const juce::PathStrokeType stroke (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
        entry->stroke.clear();
        entry->shifted_stroke.clear();
        stroke.createStrokedPath (entry->stroke, entry->path, {}, scale);
        stroke.createStrokedPath (entry->shifted_stroke, entry->path, juce::AffineTransform::translation (1.0f, 1.0f), scale);
        entry->text = text;
        entry->area = area;
        entry->font = font;
        entry->justification = justification;
        entry->scale = scale;
    }

    // The drawing order is: the 2-pixel outline, a half-alpha copy shifted by (1, 1) as a shadow,
    // the glyphs in the outline's contrasting colour at half alpha, and the text colour on top.
    g.setColour (outlineColour);
    g.fillPath (entry->stroke);
    g.setColour (halfAlpha (outlineColour));
    g.fillPath (entry->shifted_stroke);
    g.setColour (halfAlpha (outlineColour.contrasting (1.0f)));
    g.fillPath (entry->path);
    g.setColour (textColour);
    g.fillPath (entry->path);
}
