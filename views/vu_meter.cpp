#include "views/vu_meter.h"

#include "editor/drag_tracker.h"
#include "engine/data_manager.h"
#include "engine/setting_ranges.h"
#include "engine/sound_store.h"

#include <cmath>

namespace
{
    juce::Colour halfAlpha (juce::Colour c)
    {
        return c.withAlpha ((uint8_t) juce::jmin (255, juce::roundToInt (c.getAlpha() * 0.5f)));
    }

    juce::String decibels (float linear, int decimals)
    {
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
    if (! e.mods.isRightButtonDown())
        return;
    store->vu_db_min = store->vu_db_limits[0];
    store->vu_db_max = store->vu_db_limits[3];
    repaint();
}

void VU_METER::mouseDrag (const juce::MouseEvent& e)
{
    last_pointer = e.getPosition();
    auto* tracker = record != nullptr ? static_cast<TDRAG_TRACKER*> (record->drag_tracker) : nullptr;
    if (tracker == nullptr)
        return;

    const auto* limits = store->vu_db_limits;
    const auto ends = clampVuDbEnds (store->vu_db_min, store->vu_db_max, limits);
    const double z = vuZoomFraction (ends.min, ends.max, limits);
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
    for (auto& row : store->vu_rms_ring)
        std::fill (std::begin (row), std::end (row), 0.0f);
    for (auto& c : channel_records)
        c = {};
    // The peaks belong to the audio thread that records the position: it clears them.
    store->dsp.peak_reset[clampToRange (store->view.selected_position, RANGE_VIEW_POSITION)].raise();
}

void VU_METER::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF303030));
    drawMeter (g);
}

void VU_METER::drawTextQuarterTurn (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box,
                                    const juce::Font& font, juce::Colour colour)
{
    if (g.getClipBounds().isEmpty())
        return;
    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, 1.0e10f, false);
    juce::Path outline;
    glyphs.createPath (outline);
    if (outline.isEmpty())
        return;
    const auto corner = outline.getBounds().getTopLeft();
    outline.applyTransform (juce::AffineTransform::rotation (1.570795f, corner.x, corner.y)
                                .translated ((float) (box.getX() + box.getWidth() / 2) - corner.x,
                                             (float) (box.getY() + box.getHeight() / 2) - corner.y));
    g.setColour (colour);
    g.fillPath (outline);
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
    if (! vu_rms_weight_set)
    {
        vu_rms_weight = (float) juce::jlimit (0.0, 1.0, 1.0 - 0.2 * s.rate_factor);
        vu_rms_weight_set = 1;
    }
    const auto source = meterSource (*store);
    const juce::Colour P = source.colour;
    const int64_t now = clock ? clock() : 0;
    const int32_t n = vuSamplesToRead (now - last_paint_ms, s.sample_rate);
    last_paint_ms = now;
    vuRunBallistics (channel_records, s, source, n, now, vuHistory (*store));

    // 12. Geometry.
    const bool turned = isTransformed();
    const int rows = s.rows;
    const int rowHeight = turned ? (int) ((float) h * (rows == 2 ? 0.33f : 0.5f)) : 30;
    const float k = juce::jlimit (1.0f, 2.0f, turned ? (float) rowHeight / 35.0f : (float) w / 250.0f);
    const int L = (int) (0.85f * (float) w);
    bar_rect = { 0, 0, L, rowHeight * rows };
    const int K = bar_rect.getX(), R = K + L, top = bar_rect.getY(), B = bar_rect.getBottom();
    const int readoutWidth = (int) (0.18f * (float) L);
    const float dbMin = s.db_min, dbMax = s.db_max, power = s.power;
    auto mapX = [&] (float v) { return vuAmplitudeToX (v, dbMin, dbMax, power, K, R); };

    // 13. - 17.
    const auto Phalf = halfAlpha (P);
    const auto Pb = P.brighter (0.4f);
    const auto Pd = P.darker (0.4f);
    g.setColour (juce::Colour (0xAA202020));
    g.fillRect (0, 0, L + readoutWidth, rowHeight * (rows + 1));
    g.setColour (Phalf);
    g.drawRect (bar_rect, 1);

    juce::ColourGradient gradient (juce::Colour (0x80002020), (float) K, 0.0f, juce::Colour (0xDDFF0000), (float) R, 0.0f, false);
    gradient.addColour (0.75, juce::Colour (0x60FFFF00));

    g.fillCheckerBoard (bar_rect.toFloat(), 1.0f, (float) juce::jmax (1, bar_rect.getHeight()),
                        juce::Colour (0x80151515), juce::Colour (0x80303030));
    const int barHeight = bar_rect.getHeight();
    if (rows == 2)
    {
        g.setColour (P.withAlpha ((uint8_t) juce::jmin (255, juce::roundToInt (P.getAlpha() * 0.1f))));
        g.fillRect (K, top + (int) ((float) barHeight * 0.5f - 2.0f), R - K, 1);
    }

    // 18. - 19. The rows.
    const juce::Font numbers (12.0f * k);
    const int rowH = rows == 1 ? barHeight : (int) ((float) barHeight * 0.5f - 2.0f);
    for (int r = 0; r < rows; ++r)
    {
        const auto& c = channel_records[r];
        const int y = top + 1 + (r == 1 ? (int) ((float) barHeight * 0.5f - 1.0f) : 0);
        const int xl = mapX (c.current);
        const int offset = r == 0 ? -10 : -5;

        const juce::Rectangle<int> levelBar (K, y, juce::jmax (0, xl - K), rowH);
        g.setColour (Phalf);
        g.fillRect (levelBar);
        g.setGradientFill (gradient);
        g.fillRect (levelBar);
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

        const float peakDb = 20.0f * std::log10 (c.peak);
        g.setColour (Pb);
        g.setFont (numbers);
        if (! turned)
            g.drawText (juce::String (peakDb, 2), juce::Rectangle<int> (R - 2, y, readoutWidth, rowH),
                        juce::Justification::centredRight, false);
        else
            drawTextQuarterTurn (g, juce::String (peakDb, rowHeight < 30 ? 1 : 2),
                                 { R, y + (int) ((float) offset * (float) rowHeight / 60.0f), readoutWidth, rowH }, numbers, Pb);

        auto marker = Pb;
        if (peakDb >= 0.0f)
        {
            const int xc = (int) ((float) R - 0.015f * (float) L);
            marker = juce::Colour (0xAAFF8000);
            g.setColour (marker);
            g.fillRect (xc, y, R - xc, rowH);
            g.drawRect (xc, y, R - xc, rowH, 1);
        }
        if (vu_zero_db_x < xl)
        {
            marker = juce::Colour (0x80FF8000);
            g.setColour (marker);
            g.drawRect (vu_zero_db_x, y, xl - vu_zero_db_x, rowH, 2);
        }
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
    const juce::Font scaleFont ("arial", juce::jmax (11.0f * k * scaleShrink, 11.0f), juce::Font::bold);
    g.setFont (scaleFont);
    const auto marks = vuMarksFor (vuZoomFraction (dbMin, dbMax, s.db_limits));
    if (marks.zero_index >= 0)
        vu_zero_db_x = (int32_t) vuMarkX (marks.marks[marks.zero_index], dbMin, dbMax, power, K, R);
    const float tick = 0.3f * (float) rowHeight;
    for (int i = 0; i < marks.count; ++i)
    {
        const int N = marks.marks[i];
        if ((float) N < dbMin || (float) N > dbMax)
            continue;
        const double xN = vuMarkX (N, dbMin, dbMax, power, K, R);
        g.setColour (Pd);
        if (tick > 1.0f)
            g.fillRect ((float) (int) xN, (float) B + 1.0f, 1.0f, tick - 1.0f);
        const juce::Rectangle<int> label ((int) (xN + 1.0), B + 2, (int) (0.07f * (float) L), rowHeight);
        if (! turned)
            g.drawText (juce::String (std::abs (N)), label, juce::Justification::centredLeft, true);
        else
            drawTextQuarterTurn (g, juce::String (std::abs (N)), label, scaleFont, Pd);
        if (N == 0)
        {
            g.setColour (halfAlpha (Pb));
            g.fillRect ((int) xN, top + 2, 1, juce::jmax (0, B - 2 - (top + 2)));
        }
    }

    // 23. The dB under the pointer.
    if (hovered && bar_rect.contains (last_pointer))
    {
        const juce::Font readout ("arial", 10.0f * k * (rows == 2 ? 1.5f : 1.0f), juce::Font::plain);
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
            drawTextQuarterTurn (g, text, { px, (int) (0.7f * (float) b - (float) textWidth) + B - boxH - 5, boxW, boxH }, readout, Pb);
        }
        g.setColour (Pb);
        g.fillRect (px, top, 1, B + 5 - top);
    }
}
