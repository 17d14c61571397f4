/*
 * Draws the VU meter component and handles its mouse gestures, keeping the dB ends, the RMS ring
 * and the peak reset in the sound store. Each paint fills or copies a cached background, then
 * drawMeter reads the settings, runs the ballistics for the samples since the previous paint and
 * draws rows, scale and pointer readout from one TGEOMETRY. The first paint with a usable size
 * only clears the history; bars appear from the next one. Drags, the wheel and the right click
 * rewrite vu_db_min and vu_db_max and repaint, and the double click clears the history.
 */
#include "views/vu_meter.h"

#include "engine/data_manager.h"
#include "engine/setting_ranges.h"
#include "engine/sound_store.h"
#include "views/direct_pixels.h"
#include "views/drag_tracker.h"

#include <algorithm>
#include <cmath>

namespace
{
    juce::Colour halfAlpha (juce::Colour c)
    {
        return c.withAlpha ((uint8_t) juce::jmin (255, juce::roundToInt (c.getAlpha() * 0.5f)));
    }

    juce::String decibels (float linear, int decimals)
    {
        // A linear value of 0 gives negative infinity from log10.
        return juce::String (20.0f * std::log10 (linear), decimals);
    }
}

VU_METER::VU_METER()
    : store (getSoundStore()),
      clock ([] { return (int64_t) juce::Time::getMillisecondCounterHiRes(); })
{
    zero_index[0] = vuZeroIndex (vu_marks_coarse, 14);
    zero_index[1] = vuZeroIndex (vu_marks_medium, 21);
    zero_index[2] = vuZeroIndex (vu_marks_fine, 37);
    // Opaque, so paint must cover every pixel, which the grey fill or the copied picture does.
    setOpaque (true);
}

void VU_METER::mouseMove (const juce::MouseEvent& e)
{
    // No repaint: the frame tick repaints the bars.
    last_pointer = e.getPosition();
}

void VU_METER::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    // The help line needs the data manager; without it only the flag and the callback act.
    if (record != nullptr)
        record->message ("Vu meter. shows levels, peaks and rms. Wheel or Y: zoom. X: pan. Rclick: reset zoom. DbleClic resets peaks/RMS history", 0);
    if (on_mouse_enter)
        on_mouse_enter();
}

void VU_METER::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
}

void VU_METER::mouseDown (const juce::MouseEvent& e)
{
    // Only the right button acts here; left-button movement is handled by mouseDrag.
    if (! e.mods.isRightButtonDown())
        return;
    // Resets the zoom to limits[0] and limits[3], -60 and 3 dB with the settings' default limits.
    store->vu_db_min = store->vu_db_limits[0];
    store->vu_db_max = store->vu_db_limits[3];
    repaint();
}

void VU_METER::mouseDrag (const juce::MouseEvent& e)
{
    last_pointer = e.getPosition();
    // Without the data manager's drag tracker no direction is known, so the drag only records the
    // pointer.
    auto* tracker = record != nullptr ? static_cast<TDRAG_TRACKER*> (record->drag_tracker) : nullptr;
    if (tracker == nullptr)
        return;

    const auto* limits = store->vu_db_limits;
    // Starting from clamped ends keeps the zoom fraction and the moves inside the ranges.
    const auto ends = clampVuDbEnds (store->vu_db_min, store->vu_db_max, limits);
    const double z = vuZoomFraction (ends.min, ends.max, limits);
    // bar_rect is the previous paint's, so the press maps onto the bars as last drawn.
    const int K = bar_rect.getX(), R = bar_rect.getRight();
    TVU_DB_ENDS moved = ends;
    if (tracker->horizontal)
    {
        moved = vuPan (ends, z, tracker->dx_norm, bar_rect.getWidth(), getTopLevelComponent()->getWidth(), limits);
    }
    else if (tracker->vertical)
    {
        const float power = clampToRange (store->vu_power, RANGE_VU_POWER);
        const double base = R > K ? (std::round (e.getMouseDownX()) - K) / (double) (R - K) : 0.0;
        // q is the press point's fraction of the dB range, undoing the curve's power, and vuZoom
        // keeps the dB there fixed. Example: power 2, press at half the bar: q ≈ 0.707.
        const double q = base > 0.0 ? std::pow (base, 1.0 / power) : 0.0;
        moved = vuZoom (ends, z, tracker->dy_norm, q, limits);
    }
    store->vu_db_min = moved.min;
    store->vu_db_max = moved.max;
    repaint();
}

void VU_METER::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto* limits = store->vu_db_limits;
    // 0 at the left edge, 1 at the right; a zero width uses the middle.
    const double c = getWidth() > 0 ? e.position.x / (double) getWidth() : 0.5;
    const auto moved = vuWheel (clampVuDbEnds (store->vu_db_min, store->vu_db_max, limits), c, wheel.deltaY, limits);
    store->vu_db_min = moved.min;
    store->vu_db_max = moved.max;
    repaint();
}

void VU_METER::mouseDoubleClick (const juce::MouseEvent&)
{
    resetHistory();
    repaint();
}

void VU_METER::resized()
{
    area = getLocalBounds();
    width = getWidth();
    height = getHeight();
}

void VU_METER::resetHistory()
{
    // Both ring rows are cleared whatever the row count.
    for (auto& row : store->vu_rms_ring)
        std::fill (std::begin (row), std::end (row), 0.0f);
    for (auto& c : channel_records)
        c = {};
    // The peaks belong to the audio thread that records the position: it clears them.
    store->dsp.peak_reset[clampToRange (store->view.selected_position, RANGE_VIEW_POSITION)].raise();
}

void VU_METER::paint (juce::Graphics& g)
{
    // The picture holds the fill; it serves once the history is ready and the meter draws.
    background_copied = cache_background && history_ready && getWidth() >= 5 && getHeight() >= 5 && copyBackground (g);
    // When the picture is not used, this fill covers every pixel as setOpaque requires.
    if (! background_copied)
        g.fillAll (juce::Colour (0xFF303030));
    drawMeter (g);
    // Cleared so a later drawMeter outside paint draws its own background.
    background_copied = false;
}

VU_METER::TGEOMETRY VU_METER::geometryFor (int rows) const
{
    TGEOMETRY geometry;
    const int w = getWidth(), h = getHeight();
    // isTransformed tells whether the panel turned the meter; turned rows take a share of the
    // height (a third each for two rows, half for one), upright rows 30 px.
    geometry.turned = isTransformed();
    geometry.rows = rows;
    geometry.row_height = geometry.turned ? (int) ((float) h * (rows == 2 ? 0.33f : 0.5f)) : 30;
    // Font scale, 1..2. Example: an upright meter 400 px wide gets k 1.6, L 340 and a 61 px
    // readout.
    geometry.k = juce::jlimit (1.0f, 2.0f, geometry.turned ? (float) geometry.row_height / 35.0f : (float) w / 250.0f);
    geometry.L = (int) (0.85f * (float) w);
    geometry.readout_width = (int) (0.18f * (float) geometry.L);
    return geometry;
}

void VU_METER::drawBackground (juce::Graphics& g, const TGEOMETRY& geometry, juce::Colour P)
{
    // 14. - 17. (the level gradient of 15 is made where the rows use it).
    const int L = geometry.L, rowHeight = geometry.row_height, rows = geometry.rows;
    const juce::Rectangle<int> bars (0, 0, L, rowHeight * rows);
    const auto Phalf = halfAlpha (P);
    g.setColour (juce::Colour (0xAA202020));
    // The dark box also covers the readout column right of the bars and one row height below them,
    // where the scale goes.
    g.fillRect (0, 0, L + geometry.readout_width, rowHeight * (rows + 1));
    g.setColour (Phalf);
    g.drawRect (bars, 1);
    // A checker one pixel wide and as tall as the bars draws vertical stripes.
    g.fillCheckerBoard (bars.toFloat(), 1.0f, (float) juce::jmax (1, bars.getHeight()),
                        juce::Colour (0x80151515), juce::Colour (0x80303030));
    if (rows == 2)
    {
        g.setColour (P.withAlpha ((uint8_t) juce::jmin (255, juce::roundToInt (P.getAlpha() * 0.1f))));
        // A faint line between the two rows, 2 px above the middle.
        g.fillRect (0, (int) ((float) bars.getHeight() * 0.5f - 2.0f), L, 1);
    }
}

bool VU_METER::copyBackground (juce::Graphics& g)
{
    // With no placement the background is drawn rather than copied.
    const auto placement = softwareTransform (g);
    if (! placement.has_value())
        return false;
    // Moved by whole pixels only: the clip is then a list of rectangles, every fill covers
    // whole pixels, and the picture is what drawing it there would give. A turned meter is
    // clipped to its outline, whose last column the rasteriser covers only in part, so
    // that column would show what lay below: it is drawn.
    const auto& t = *placement;
    // Whole values under a million in size, so the int casts below keep them exactly.
    const auto whole = [] (float v) { return v == std::floor (v) && std::abs (v) < 1.0e6f; };
    if (! (t.isOnlyTranslation() && whole (t.getTranslationX()) && whole (t.getTranslationY())))
        return false;

    const auto s = vuSettings (*store);
    const auto colour = meterSource (*store).colour;
    const TBACKGROUND_KEY key { t, getWidth(), getHeight(), s.rows, colour.getARGB() };
    // The picture is redrawn only when placement, size, rows or colour differ from those it was
    // made for.
    if (background.isNull() || ! (key == background_key))
    {
        // Where the meter lands in the target's pixels; the picture takes that size, at least 1×1.
        background_area = getLocalBounds().toFloat().transformedBy (t).getSmallestIntegerContainer();
        background = juce::Image (juce::Image::RGB, juce::jmax (1, background_area.getWidth()), juce::jmax (1, background_area.getHeight()), false);
        juce::Graphics picture (background);
        // Moves the drawing so the area's top-left falls on the picture's origin.
        picture.addTransform (t.translated ((float) -background_area.getX(), (float) -background_area.getY()));
        picture.fillAll (juce::Colour (0xFF303030));
        drawBackground (picture, geometryFor (s.rows), colour);
        background_key = key;
    }
    // drawImageAt takes its opacity from the current colour, so an opaque colour copies the
    // picture at full strength.
    g.setColour (juce::Colours::black);
    // g still applies t, so its translation is taken off to put the picture exactly on
    // background_area.
    g.drawImageAt (background, background_area.getX() - (int) t.getTranslationX(), background_area.getY() - (int) t.getTranslationY());
    return true;
}

namespace
{
    // A turned text's outline, kept while its text, font and box stay: the scale's labels
    // and the numbers repeat from paint to paint, and laying glyphs out and turning their
    // outlines costs more than filling them.
    struct TTURNED_TEXT
    {
        juce::String text;
        juce::Rectangle<int> box;
        juce::Font font;
        juce::Path outline;
    };
}

void VU_METER::drawTextQuarterTurn (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box,
                                    const juce::Font& font, juce::Colour colour)
{
    // Nothing can be drawn, so even the cache lookup is skipped.
    if (g.getClipBounds().isEmpty())
        return;
    // Message thread (or the render thread under the message lock): one table for every meter.
    constexpr int KEPT = 48;
    // The colour is not in the match because it is applied only when filling.
    static TTURNED_TEXT kept[KEPT];
    static int next = 0;
    auto* entry = std::find_if (std::begin (kept), std::end (kept), [&] (const TTURNED_TEXT& k)
                                { return k.box == box && k.text == text && k.font == font; });
    if (entry == std::end (kept))
    {
        entry = &kept[next];
        // A miss overwrites the next slot in rotation, however recently that slot matched.
        next = (next + 1) % KEPT;
        juce::GlyphArrangement glyphs;
        // The huge width keeps the line from being curtailed.
        glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, 1.0e10f, false);
        juce::Path outline;
        glyphs.createPath (outline);
        if (! outline.isEmpty())
        {
            const auto corner = outline.getBounds().getTopLeft();
            // A quarter turn (π/2 radians) about the outline's top-left corner, which the
            // translation then moves to the centre of the box.
            outline.applyTransform (juce::AffineTransform::rotation (1.570795f, corner.x, corner.y)
                                        .translated ((float) (box.getX() + box.getWidth() / 2) - corner.x,
                                                     (float) (box.getY() + box.getHeight() / 2) - corner.y));
        }
        entry->outline = std::move (outline);
        entry->text = text;
        entry->box = box;
        entry->font = font;
    }
    // An empty outline, as from empty text, is still cached, and nothing is filled.
    if (entry->outline.isEmpty())
        return;
    g.setColour (colour);
    g.fillPath (entry->outline);
}

void VU_METER::drawMeter (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    if (w < 5 || h < 5)
        return;
    if (! history_ready)
    {
        resetHistory();
        history_ready = true;
        return;
    }

    // 1. - 11. Source, time and ballistics.
    const auto s = vuSettings (*store);
    // Once per process: rate_factor 1 starts the weight at 0.8, and a factor of 5 or more gives 0.
    if (! vu_rms_weight_set)
    {
        vu_rms_weight = (float) juce::jlimit (0.0, 1.0, 1.0 - 0.2 * s.rate_factor);
        vu_rms_weight_set = 1;
    }
    const auto source = meterSource (*store);
    const juce::Colour P = source.colour;
    const int64_t now = clock ? clock() : 0;
    // With last_paint_ms still 0, the first reading paint measures from the clock's zero, so any
    // clock past about 186 ms at 44100 Hz reads the full 8192.
    const int32_t n = vuSamplesToRead (now - last_paint_ms, s.sample_rate);
    last_paint_ms = now;
    vuRunBallistics (channel_records, s, source, n, now, vuHistory (*store));

    // 12. Geometry.
    const auto geometry = geometryFor (s.rows);
    const bool turned = geometry.turned;
    const int rows = geometry.rows;
    const int rowHeight = geometry.row_height;
    const float k = geometry.k;
    const int L = geometry.L;
    // Kept for the mouse handlers; K is 0 and R equals L.
    bar_rect = { 0, 0, L, rowHeight * rows };
    const int K = bar_rect.getX(), R = K + L, top = bar_rect.getY(), B = bar_rect.getBottom();
    const int readoutWidth = geometry.readout_width;
    const float dbMin = s.db_min, dbMax = s.db_max, power = s.power;
    auto mapX = [&] (float v) { return vuAmplitudeToX (v, dbMin, dbMax, power, K, R); };

    // 13. - 17.
    const auto Phalf = halfAlpha (P);
    const auto Pb = P.brighter (0.4f);
    const auto Pd = P.darker (0.4f);
    // Skipped when paint copied the picture, which already holds the background.
    if (! background_copied)
        drawBackground (g, geometry, P);
    // The gradient spans the whole bar width, so a bar's colour at a given x does not depend on
    // its length.
    juce::ColourGradient gradient (juce::Colour (0x80002020), (float) K, 0.0f, juce::Colour (0xDDFF0000), (float) R, 0.0f, false);
    gradient.addColour (0.75, juce::Colour (0x60FFFF00));
    const int barHeight = bar_rect.getHeight();

    // 18. - 19. The rows.
    const juce::Font numbers (12.0f * k);
    // Two rows each take half the bar height less 2 px; row 0 starts 1 px below the top, row 1 at
    // the middle.
    const int rowH = rows == 1 ? barHeight : (int) ((float) barHeight * 0.5f - 2.0f);
    for (int r = 0; r < rows; ++r)
    {
        const auto& c = channel_records[r];
        const int y = top + 1 + (r == 1 ? (int) ((float) barHeight * 0.5f - 1.0f) : 0);
        // After the ballistics, current holds the shown level.
        const int xl = mapX (c.current);
        const int offset = r == 0 ? -10 : -5;

        const juce::Rectangle<int> levelBar (K, y, juce::jmax (0, xl - K), rowH);
        g.setColour (Phalf);
        g.fillRect (levelBar);
        g.setGradientFill (gradient);
        g.fillRect (levelBar);
        // The transparent second colour leaves every other pixel column of the bar undarkened.
        g.fillCheckerBoard (levelBar.toFloat(), 1.0f, (float) juce::jmax (1, rowH),
                            juce::Colour (0x80202020), juce::Colours::transparentBlack);

        if (s.show_rms)
        {
            const juce::Rectangle<int> rmsBar (K, y, juce::jmax (0, mapX (c.rms) - K), rowH);
            g.setColour (Phalf);
            g.fillRect (rmsBar);
            g.drawRect (rmsBar, 1);
        }

        g.setColour (juce::Colour (0xAA202020));
        g.fillRect (R, y, readoutWidth, rowH);

        // A peak of 0 gives negative infinity, which the range test below then skips.
        const float peakDb = 20.0f * std::log10 (c.peak);
        g.setColour (Pb);
        g.setFont (numbers);
        // Turned rows raise their number by a share of the row height (10 or 5 px for a 60 px row)
        // and drop to one decimal in rows under 30 px.
        if (! turned)
            g.drawText (juce::String (peakDb, 2), juce::Rectangle<int> (R - 2, y, readoutWidth, rowH),
                        juce::Justification::centredRight, false);
        else
            drawTextQuarterTurn (g, juce::String (peakDb, rowHeight < 30 ? 1 : 2),
                                 { R, y + (int) ((float) offset * (float) rowHeight / 60.0f), readoutWidth, rowH }, numbers, Pb);

        auto marker = Pb;
        if (peakDb >= 0.0f)
        {
            // When the held peak reaches 0 dB an overload box fills the last 1.5% of the bars, and
            // the peak line takes its colour.
            const int xc = (int) ((float) R - 0.015f * (float) L);
            marker = juce::Colour (0xAAFF8000);
            g.setColour (marker);
            g.fillRect (xc, y, R - xc, rowH);
            g.drawRect (xc, y, R - xc, rowH, 1);
        }
        // vu_zero_db_x is still the previous paint's, since the scale below updates it; the
        // outline marks the part of the level above 0 dB.
        if (vu_zero_db_x < xl)
        {
            marker = juce::Colour (0x80FF8000);
            g.setColour (marker);
            g.drawRect (vu_zero_db_x, y, xl - vu_zero_db_x, rowH, 2);
        }
        // Strict bounds keep the peak line within the bars and also skip infinite and NaN peaks.
        if (peakDb > dbMin && peakDb < dbMax)
        {
            g.setColour (marker);
            g.fillRect (mapX (c.peak), y, 1, rowH);
        }

        if (s.show_rms)
        {
            const auto rmsText = decibels (c.rms_average, 1);
            g.setColour (juce::Colour (0xAA202020));
            if (! turned)
                g.drawText (rmsText + " rms", juce::Rectangle<int> (K, y, L, rowH), juce::Justification::centredLeft, true);
            else
                drawTextQuarterTurn (g, rmsText, { 10, y + offset, (int) (0.1f * (float) L), rowH }, numbers,
                                     juce::Colour (0xAA202020));
        }
    }

    // 20. - 22. The scale.
    const float scaleShrink = turned ? (float) w * 0.8f / 500.0f + 0.2f
                                     : juce::jlimit (0.0f, 1.0f, 1.0f - (float) (w - 250) * 0.25f / 250.0f);
    // An upright meter's labels shrink as it widens (w 500 gives 0.75), a turned one's grow (w 500
    // gives 1.0); the size never falls below 11.
    const juce::Font scaleFont ("arial", juce::jmax (11.0f * k * scaleShrink, 11.0f), juce::Font::bold);
    g.setFont (scaleFont);
    // The table follows the zoom of the settings' ends, so zooming in brings denser marks.
    const auto marks = vuMarksFor (vuZoomFraction (dbMin, dbMax, s.db_limits));
    if (marks.zero_index >= 0)
        vu_zero_db_x = (int32_t) vuMarkX (marks.marks[marks.zero_index], dbMin, dbMax, power, K, R);
    const float tick = 0.3f * (float) rowHeight;
    for (int i = 0; i < marks.count; ++i)
    {
        const int N = marks.marks[i];
        // Skipping marks outside the range keeps vuMarkX's unclamped results on the bars.
        if ((float) N < dbMin || (float) N > dbMax)
            continue;
        const double xN = vuMarkX (N, dbMin, dbMax, power, K, R);
        g.setColour (Pd);
        // Ticks appear only for rows taller than about 3.3 px, where a tick exceeds one pixel.
        if (tick > 1.0f)
            g.fillRect ((float) (int) xN, (float) B + 1.0f, 1.0f, tick - 1.0f);
        // Labels print |N|, so -6 and 6 read alike; the box starts 1 px right of the mark.
        const juce::Rectangle<int> label ((int) (xN + 1.0), B + 2, (int) (0.07f * (float) L), rowHeight);
        if (! turned)
            g.drawText (juce::String (std::abs (N)), label, juce::Justification::centredLeft, true);
        else
            drawTextQuarterTurn (g, juce::String (std::abs (N)), label, scaleFont, Pd);
        if (N == 0)
        {
            g.setColour (halfAlpha (Pb));
            // The 0 dB mark also gets a faint line across the bars.
            g.fillRect ((int) xN, top + 2, 1, juce::jmax (0, B - 2 - (top + 2)));
        }
    }

    // 23. The dB under the pointer.
    if (hovered && bar_rect.contains (last_pointer))
    {
        const juce::Font readout ("arial", 10.0f * k * (rows == 2 ? 1.5f : 1.0f), juce::Font::plain);
        // Sized for "-80.0" so the box does not change with the value shown.
        const int b = (int) std::ceil (readout.getStringWidthFloat ("-80.0"));
        const int boxW = (int) (1.1f * (float) b), boxH = (int) (1.1f * readout.getHeight());
        const auto text = juce::String (vuXToDb (last_pointer.x, dbMin, dbMax, power, K, R), 1);
        const int px = last_pointer.x;
        if (! turned)
        {
            g.setColour (Pb);
            g.setFont (readout);
            g.drawText (text, juce::Rectangle<int> (px, B - boxH - 5, boxW, boxH), juce::Justification::bottomLeft, false);
        }
        else
        {
            const int textWidth = (int) std::ceil (readout.getStringWidthFloat (text));
            // Turned text is raised by its own width so that its end stays at the same height
            // whatever its length.
            drawTextQuarterTurn (g, text, { px, (int) (0.7f * (float) b - (float) textWidth) + B - boxH - 5, boxW, boxH }, readout, Pb);
        }
        g.setColour (Pb);
        // A one-pixel cursor line from the top of the bars to 5 px below them.
        g.fillRect (px, top, 1, B + 5 - top);
    }
}
