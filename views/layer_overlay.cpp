// The overlay's layout and paint: the split strip, warnings, reference dB line, time
// markers, crosshair, transport cursor, drag-out area, id and scaling hint; the value
// dialog and full screen. The read-outs are in overlay_values.cpp, the gestures in
// overlay_mouse.cpp.
#include "views/layer_overlay.h"

#include "engine/data_manager.h"
#include "engine/setting_ranges.h"
#include "engine/relaxed.h"
#include "engine/sound_store.h"
#include "views/buffered_image.h"
#include "views/overlay_format.h"
#include "views/overlay_gestures.h"
#include "views/overlay_readouts.h"
#include "views/zoom_horizontal.h"
#include "widgets/modal_dialog.h"

#include <cmath>

// Sets the overlay up as a see-through layer over the waveform and spectrum layers, and reserves
// room in the two repaint lists before the first frame adds to them.
LAYER_OVERLAY::LAYER_OVERLAY()
{
    // Not opaque, so the layers below show through wherever paint draws nothing.
    setOpaque (false);
    setPaintingIsUnclipped (true);
    BUFFERED_IMAGE::installTrackingInk (*this);   // composited directly, and only where it drew
    // Capacity only: the lists stay empty until the read-outs add their rectangles, and the first
    // few adds need no reallocation.
    hover_rects.ensureStorageAllocated (8);
    peak_rects.ensureStorageAllocated (4);
}

// Caches the size, rescales the text, and reloads the dB line and markers from the state block,
// then lays out the read-out boxes and the split strip.
void LAYER_OVERLAY::resized()
{
    width = getWidth();
    height = getHeight();
    full = { 0, 0, width, height };
    // Without both pointers the previous text_scale stays, so a resize before attachment keeps the
    // default of 1.2.
    if (record != nullptr && store != nullptr)
        text_scale = store->skin_main.text_scale * record->ui_scale;
    // For example, a skin scale of 1.25 times a UI scale of 1.2 gives text_scale 1.5 and a font
    // height of 18.
    font_height = text_scale * 12.0f;
    drag_area = { 40, 0, 300, 15 };
    if (record != nullptr)
    {
        // The whole overlay is marked dirty, because the old geometry no longer matches the new
        // size.
        record->dirty_region.band = full;
        record->dirty_region.bounds = full;
        setDbLine (record->preset.view.db_line);
        // The markers come back with the state block too.
        marker_a = clampToRange (record->preset.view.marker_a, RANGE_MARKER_A);
        marker_b = clampToRange (record->preset.view.marker_b, RANGE_MARKER_B);
        record->dirty_region.setFull();
    }
    layoutReadouts();
    repaintReadout();
}

// Sizes the read-out boxes from text_scale: at 1.2 the value box is 84 by 60 and the label box 60
// by 30. The crosshair areas and the ball keep fixed pixel sizes.
void LAYER_OVERLAY::layoutReadouts()
{
    const float ts = text_scale;
    crosshair_v_area.setSize (2, height);
    crosshair_h_area.setSize (width, 2);
    value_box.setSize ((int) (70.0f * ts), (int) (50.0f * ts));
    label_box.setSize ((int) (50.0f * ts), (int) (25.0f * ts));
    db_text_box.setSize ((int) (50.0f * ts), (int) (12.0f * ts));
    ball_area.setSize (8, 8);
    // With no record, or when the editor is less than 20 pixels wider than the overlay and the
    // extra icons are shown, peakBoxFor is asked to keep the peak box clear of the icons.
    const bool clearIcons = record == nullptr
                            || (record->editor_width - width < 20 && store != nullptr && store->show_extra_icons != 0);
    peak_box = peakBoxFor (width, ts, clearIcons);
}

void LAYER_OVERLAY::repaintReadout()
{
    // The strip is 8 pixels tall and centred on the bottom edge of the waveform area: with the
    // area at y 0 and height 200 it covers y 196 to 203, across the full width.
    strip = { full.getX(), (int) ((float) wave_area.getY() + (float) wave_area.getHeight() - 4.0f), full.getWidth(), 8 };
    repaint (strip);
}

juce::Rectangle<int> LAYER_OVERLAY::hoverArea (bool waves) const
{
    // The waveform case is widened by 20 pixels above and below; the spectrum case is the spectrum
    // area as it is.
    return waves ? wave_area.withTop (wave_area.getY() - 20).withBottom (wave_area.getBottom() + 20) : fft_area;
}

void LAYER_OVERLAY::repaintHoverRects()
{
    // Each hover rectangle is cut to the area under the mouse, and empty cuts are skipped, so a
    // read-out never repaints the other layer.
    const auto active = hoverArea (over_waves != 0);
    for (const auto& r : hover_rects)
    {
        const auto clipped = r.getIntersection (active);
        if (! clipped.isEmpty())
            repaint (clipped);
    }
}

void LAYER_OVERLAY::repaintPeakRects()
{
    for (const auto& r : peak_rects)
        repaint (r);
}

// Stores the mouse position relative to the top of each layer and decides which layer it is over.
// The result is written both to the members and to the record.
void LAYER_OVERLAY::updateAreas (juce::Point<int> p)
{
    if (record == nullptr || store == nullptr)
        return;
    record->mouse_wave = { p.x, p.y - wave_area.getY() };
    record->mouse_fft = { p.x, p.y - fft_area.getY() };
    if (mouse_inside)
    {
        const auto& fft = store->fft;
        // The waveforms count as hovered whenever the spectrum is hidden. Otherwise they count
        // only if the spectrum is not shown alone and the mouse is inside the waveform area.
        const uint8_t waves = (fft.show_fft == 0 || (fft.fft_only == 0 && wave_area.contains (p))) ? 1 : 0;
        // With the spectrum shown but the mouse in neither area, both flags end up 0.
        const uint8_t spectrum = (fft.show_fft != 0 && (fft.fft_only != 0 || fft_area.contains (p))) ? 1 : 0;
        // The hover repaints stay inside the area under the mouse: the one it left is
        // repainted whole, or its crosshair, boxes and label would stay behind.
        if (over_fft && waves && ! over_waves)
            repaint (hoverArea (false));
        if (over_waves && spectrum && ! over_fft)
            repaint (hoverArea (true));
        over_waves = waves;
        over_fft = spectrum;
        record->over_waves = waves;
        record->over_fft = spectrum;
        record->mouse_inside = 1;
    }
    else
    {
        // Outside the overlay, both layers lose their hover state, and the record is cleared along
        // with the members.
        over_waves = over_fft = 0;
        record->over_waves = record->over_fft = record->mouse_inside = 0;
    }
}

void LAYER_OVERLAY::setDbLine (float db)
{
    setDbLineLevel (db_line, db);
}

bool LAYER_OVERLAY::hitDbLine (int y) const
{
    // The test is strict, within 3 pixels of either line: with y_top at 50, y values 48 to 52 hit
    // and 47 does not.
    return std::abs ((float) y - db_line.y_top) < 3.0f || std::abs ((float) y - db_line.y_bottom) < 3.0f;
}

bool LAYER_OVERLAY::overDbLine (int y) const
{
    if (store == nullptr || store->show_ref_db_lines == 0 || store->view.is_stack != 0)
        return false;
    // Pair lanes split the waveform area into two halves, and drawDbLine draws the lines at half
    // scale in each. The mouse y is mapped back to one full-height lane: with a height of 200, y
    // 130 becomes (130 - 100) * 2 = 60.
    const bool pairLanes = store->channel_mode >= 4 && store->dual_stacked == 0;
    if (pairLanes)
        y = y < wave_area.getHeight() / 2 ? y * 2 : (y - wave_area.getHeight() / 2) * 2;
    return hitDbLine (y);
}

bool LAYER_OVERLAY::overMarker (int x, int markerX) const
{
    // A marker grabs only while the time lines are shown and the mouse is fewer than
    // grab_tolerance pixels away (3 by default).
    return store != nullptr && store->show_ref_time_lines != 0 && std::abs (x - markerX) < grab_tolerance;
}

void LAYER_OVERLAY::setMarker (bool a, float value)
{
    (a ? marker_a : marker_b) = value;
    // Both markers go into the preset, and resized reads them back clamped, so they survive a
    // state save and restore.
    if (record != nullptr)
    {
        record->preset.view.marker_a = marker_a;
        record->preset.view.marker_b = marker_b;
    }
}

bool LAYER_OVERLAY::shownSpectrumOnly() const
{
    // True only when the spectrum is shown and set to be shown alone; store is read without a
    // check.
    return store->fft.show_fft != 0 && store->fft.fft_only != 0;
}

void LAYER_OVERLAY::toggleFullScreen()
{
    if (record == nullptr)
        return;
    auto& fullScreen = record->preset.view.full_screen;
    // The flag is flipped first, so when no editor is found it still changes but nothing is laid
    // out again.
    fullScreen = fullScreen != 0 ? 0 : 1;

    // The editor (the scope's parent) lays itself out again on a one-pixel height change:
    // taller at the first call of the process, then alternately shorter and taller.
    auto* scope = getParentComponent();
    auto* editor = scope != nullptr ? scope->getParentComponent() : nullptr;
    if (editor == nullptr || store == nullptr)
        return;
    const bool taller = store->full_screen_taller != 0;
    // The direction flips on each call, so the editor height swings by one pixel and never drifts
    // further; jmax keeps it from going negative.
    editor->setSize (editor->getWidth(), juce::jmax (0, editor->getHeight() + (taller ? 1 : -1)));
    store->full_screen_taller = taller ? 0 : 1;
}

std::unique_ptr<juce::AlertWindow> LAYER_OVERLAY::makeValueDialog (const juce::String& title, double current, double min, double max,
                                                                   juce::Component* owner)
{
    // The text editor is filled with the current value and labelled with the range. Apply returns
    // 1 and takes Return; Cancel returns 0 and takes Escape.
    auto dialog = std::make_unique<juce::AlertWindow> (title, juce::String(), juce::MessageBoxIconType::NoIcon, owner);
    dialog->addTextEditor ("text", valueDialogText (current), valueDialogLabel (min, max));
    dialog->addButton ("Apply", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    return dialog;
}

void LAYER_OVERLAY::askValue (const juce::String& title, double current, double min, double max,
                              std::function<void (double)> onResult)
{
    // The dialog goes with the overlay (the host closed the editor): then nothing answers.
    // Cancel answers nothing either: `current` may be stale by then (a restore meanwhile).
    showDialogCentred (makeValueDialog (title, current, min, max, this), *this, 250,
                       [current, min, max, onResult] (juce::AlertWindow& dialog, int result)
    {
        // Only Apply (result 1) reaches onResult, with the typed text converted and bounded by
        // valueDialogAnswer.
        if (result == 1 && onResult)
            onResult (valueDialogAnswer (dialog.getTextEditorContents ("text"), result == 1, current, min, max));
    });
}

bool LAYER_OVERLAY::zoomAtMinimum() const
{
    if (zoom == nullptr)
        return false;
    // Measured as the bar measures itself: its length on its track (a rounding error over
    // the minimum after the bar widened a shorter range to it).
    if (zoom->track_length > 0.0f)
        return zoom->bar.getWidth() <= (float) zoom->min_span + 1.0e-3f;
    // Without a measured track, the span (a fraction of the sweep) is turned into pixels of the
    // bar's width. For example, 0.01 of 500 pixels is 5, at the minimum when min_span is 8. jmax
    // avoids a zero width.
    return zoom->span * (double) juce::jmax (1, zoom->getWidth()) <= (double) zoom->min_span;
}

void LAYER_OVERLAY::setZoom (double start, double end)
{
    if (zoom == nullptr)
        return;
    // The bar repaints itself here, so callers need not.
    zoom->setRange (start, end);
    zoom->repaint();
}

// Paints in a fixed order; the numbered steps match the order in the header. A missing store
// paints nothing, and a missing record paints only the split strip.
void LAYER_OVERLAY::paint (juce::Graphics& g)
{
    if (store == nullptr)
        return;

    // 1. The split strip while it is dragged or hovered.
    if (store->split_dragging)
    {
        // Dragging uses the lighter grey, as does a press inside the strip; hovering alone uses
        // the darker one. last_strip records where the strip was drawn.
        g.setColour (juce::Colour (0x80909090));
        g.fillRect (strip);
        last_strip = strip;
    }
    else if ((mouse_inside && store->split_hovered) || strip_hot)
    {
        const bool pressed = button_down && mouse_inside && strip.contains (mouse);
        g.setColour (juce::Colour (pressed ? 0x80909090 : 0x80606060));
        g.fillRect (strip);
        last_strip = strip;
    }

    // 2.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    if (record == nullptr)
        return;
    auto& region = record->dirty_region;
    const auto& skin = store->skin_main;
    auto& view = store->view;
    // A state block may hold any number here; it indexes 16 positions.
    region.selected_position = clampToRange ((int64_t) view.selected_position, RANGE_VIEW_POSITION);
    // For example, 4 beats of 22050 samples each give a sweep of 88200 samples.
    region.sweep_samples = relaxedLoad (store->sync.beats) * relaxedLoad (store->dur.samples_per_beat);

    // 3. - 4. Warnings that replace the display.
    const bool tooLarge = record->block_too_large != 0;
    // Either warning fills the whole overlay and ends the paint, so nothing below it is drawn.
    if (tooLarge || store->max_instances_reached.load() != 0)
    {
        g.fillAll (juce::Colour (0xff303030));
        g.setColour (skin.getColour (COLOUR_WARNINGS));
        g.setFont (store->fonts.font_12.withHeight (16.0f));
        // A stored oversized block size takes precedence; when it is not positive, the host's
        // block size is shown.
        const int block = record->oversized_block_size > 0 ? record->oversized_block_size : relaxedLoad (store->host_block_size);
        g.drawText (tooLarge ? blockTooLargeText (block, store->sample_rate) : tooManyInstancesText(),
                    full, juce::Justification::centred, true);
        return;
    }

    // 5. The frame's geometry, for this paint and for the waveform layer and the bounce.
    region.zoom_span = zoom != nullptr ? zoom->span : 1.0;
    region.zoom_start = zoom != nullptr ? zoom->start : 0.0;
    const double sweep = region.sweep_samples;
    // Non-finite products become 0, and the rest are limited to ±2e9 so they fit in int32. With a
    // start of 0.25, a span of 0.5 and 88200 samples, the visible range is 22050 to 66150.
    const auto sampleAt = [] (double v) { return std::isfinite (v) ? (int32_t) juce::jlimit (-2.0e9, 2.0e9, v) : 0; };
    view.visible_start = sampleAt (region.zoom_start * sweep);
    view.visible_end = sampleAt ((region.zoom_start + region.zoom_span) * sweep);
    const float h = region.half_height;
    // With a half height of 100 and a scale of 0.5, the full-scale lines sit at y 150 and 50. A dB
    // gain of 0.5 puts the reference lines at 75 and 125.
    const float a = h * view.scale;
    region.full_scale_low_y = h + a;
    region.full_scale_high_y = h - a;
    if (store->show_ref_db_lines)
    {
        db_line.y_top = h - a * db_line.gain;
        db_line.y_bottom = h + a * db_line.gain;
    }

    // 6.
    g.setFont (store->fonts.font_12.withHeight (font_height));
    // The dB line and the markers belong to the waveforms, so they are left out while the spectrum
    // is shown alone.
    if (! shownSpectrumOnly())
    {
        drawDbLine (g);
        drawTimeMarkers (g);
    }

    // 7.
    drawBufferWarning (g);

    // 8. Crosshair, read-outs, transport cursor, measurement.
    if (store->icons_hovered == 0)
    {
        const bool dragging = zooming || dragging_db_line || dragging_marker_a || dragging_marker_b || measuring || rolling || scaling;
        if (mouse_inside && ! dragging)
        {
            juce::Graphics::ScopedSaveState state (g);
            // The clip keeps the crosshair inside the hovered layer. ScopedSaveState removes the
            // clip again when this block ends.
            g.reduceClipRegion (over_waves ? wave_area : fft_area);
            g.setColour (skin.getColour (COLOUR_MOUSE_V_LINE));
            g.fillRect (crosshair.x, 0, 1, height);
            g.setColour (skin.getColour (COLOUR_MOUSE_H_LINE));
            g.fillRect (0, crosshair.y, width, 1);
        }
        drawWaveValues (g);
        drawLevels (g);
        drawTransportCursor (g);
        drawMeasurement (g);
    }

    // 9. - 12.
    drawDragArea (g);
    if (store->show_instance_id)
    {
        g.setFont (store->fonts.font_12_bold.withHeight (14.0f));
        g.setColour (skin.getColour (COLOUR_ID_INFO));
        // The shown number is the store's offset plus this instance's index.
        g.drawText ("ID : " + juce::String ((int) store->id_offset + record->instance_index), full, juce::Justification::topLeft, false);
    }
    if (scaling)
    {
        g.setFont (store->fonts.font_12.withHeight (font_height));
        g.setColour (skin.getColour (COLOUR_DATA_TEXT));
        g.drawText ("scaling: " + juce::String (view.scale, 2), full, juce::Justification::centredTop, false);
    }
    if (store->dsp.show_lufs)
        drawLoudness (g);
}

void LAYER_OVERLAY::drawDbLine (juce::Graphics& g)
{
    // Text cell: 10% of the width by 10% of the height, right-aligned 5 pixels from the edge, just
    // above each top line.
    if (store->show_ref_db_lines == 0 || store->view.is_stack != 0)
        return;
    g.setColour (store->skin_main.getColour (COLOUR_REF_LINES));
    const bool pairLanes = store->channel_mode >= 4 && store->dual_stacked == 0;
    const int lanes = pairLanes ? 2 : 1;
    const int d = (int) ((float) width * 0.1f);
    const int e = (int) ((float) height * 0.1f);
    for (int lane = 0; lane < lanes; ++lane)
    {
        const float offset = lane == 0 ? 0.0f : (float) wave_area.getHeight() * 0.5f;
        // The single-lane y values are halved and moved down half the waveform height for the
        // second lane; overDbLine undoes this mapping for the mouse.
        const float top = db_line.y_top / (float) lanes + offset;
        const float bottom = db_line.y_bottom / (float) lanes + offset;
        g.fillRect (0, (int) top, width, 1);
        g.fillRect (0, (int) bottom, width, 1);
        g.drawText (db_line.label, width - d - 5, (int) (top - (float) e), d, e, juce::Justification::bottomRight, true);
    }
}

void LAYER_OVERLAY::drawTimeMarkers (juce::Graphics& g)
{
    if (store->show_ref_time_lines == 0)
        return;
    const double start = zoom != nullptr ? zoom->start : 0.0;
    const double end = zoom != nullptr ? zoom->end : 1.0;
    // The marker fractions are mapped through the visible zoom range. The integer x positions are
    // kept in the members after this paint.
    const float xA = fractionToX (marker_a, start, end, width);
    const float xB = fractionToX (marker_b, start, end, width);
    marker_a_x = (int32_t) xA;
    marker_b_x = (int32_t) xB;

    g.setColour (store->skin_main.getColour (COLOUR_TIME_LINES));
    const int waveBottom = wave_area.getBottom();
    g.fillRect (marker_a_x, 0, 1, waveBottom);
    g.fillRect (marker_b_x, 0, 1, waveBottom);

    const double sweep = record->dirty_region.sweep_samples;
    const double rate = store->sample_rate;
    // The labels sit at 90% of the waveform area's bottom. A's label is 70 pixels wide, to the
    // left of its line, and is drawn only when A is not past the left edge.
    const int baseline = (int) (0.9f * (float) waveBottom);
    if (xA >= 0.0f)
        g.drawMultiLineText (markerLabelText (marker_a, sweep, rate),
                             juce::jmax (0, juce::jmin (width, marker_a_x - 2) - 70), baseline, 70, juce::Justification::right);
    // B's label goes to the right of its line, shifted so it still ends inside the width, and is
    // drawn only when B is not past the right edge.
    if (xB <= (float) width)
        g.drawMultiLineText (markerLabelText (marker_b, sweep, rate),
                             juce::jmin (width - 70, (int) (xB + 2.0f)), baseline, 70, juce::Justification::left);
    // The distance text starts 10 pixels left of the midpoint between the two markers.
    g.drawText (markerDistanceText (marker_a, marker_b, sweep, rate),
                (int) ((xA + xB) * 0.5f) - 10, baseline, (int) ((float) width * 0.1f), (int) ((float) height * 0.1f),
                juce::Justification::centredLeft, true);
}

void LAYER_OVERLAY::drawBufferWarning (juce::Graphics& g)
{
    // The warning appears only when the sweep is longer than TRACE_LENGTH samples.
    if (record->dirty_region.sweep_samples <= (double) TRACE_LENGTH)
        return;
    g.setColour (store->skin_main.getColour (COLOUR_WARNINGS));
    g.drawText (bufferLimitText(), full, juce::Justification::centred, true);
}

void LAYER_OVERLAY::drawTransportCursor (juce::Graphics& g)
{
    // No cursor in scroll mode, with the spectrum shown alone, or with the option off.
    if (store->show_transport_cursor == 0 || store->scroll != 0 || shownSpectrumOnly())
        return;
    const float x = record->dirty_region.play_x;
    g.setColour (store->skin_main.getColour (COLOUR_PLAY_POS));
    // Two one-pixel columns, at play_x and one to its left, make a 2-pixel cursor down to the
    // waveform area's bottom.
    g.fillRect ((int) x, 0, 1, wave_area.getBottom());
    g.fillRect ((int) (x - 1.0f), 0, 1, wave_area.getBottom());
}

void LAYER_OVERLAY::drawDragArea (juce::Graphics& g)
{
    // The box appears only after a bounce has left a path. The path is clipped to the 300 by 15
    // box and ended with an ellipsis.
    if (record->last_bounce_path.isEmpty())
        return;
    g.setColour (juce::Colour (0xff808080));
    g.drawRect (drag_area, 1);
    g.setFont (store->fonts.font_12.withHeight (12.0f));
    g.drawText (record->last_bounce_path, drag_area, juce::Justification::centredLeft, true);
}
