// The overlay's gestures. The editor listens to every child's events and updates its drag
// tracker after the child handled an event, so a drag here reads the previous event's
// movement. Gestures write store and record fields directly; anything an audio thread
// uses changes only through a request it takes (the loudness reset).
#include "views/layer_overlay.h"

#include "engine/data_manager.h"
#include "engine/setting_ranges.h"
#include "engine/relaxed.h"
#include "engine/sound_store.h"
#include "views/drag_tracker.h"
#include "views/overlay_format.h"
#include "views/overlay_gestures.h"
#include "views/layer_fft.h"
#include "views/zoom_horizontal.h"

namespace
{
    // Without a record or a tracker it returns a default-constructed tracker that lives for the
    // whole program, so every caller gets something to read.
    const TDRAG_TRACKER& trackerOf (const DATA_MANAGER* record)
    {
        static const TDRAG_TRACKER still;
        return record != nullptr && record->drag_tracker != nullptr ? *static_cast<const TDRAG_TRACKER*> (record->drag_tracker)
                                                                    : still;
    }
}

// True means the split owns the pointer (a split drag, or the store's mouse_active flag), and
// callers stop handling the event; a split hover only sets the cursor and returns false, so the
// move goes on.
bool LAYER_OVERLAY::updateCursor()
{
    if (store->split_dragging)
    {
        setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
        return true;
    }
    if (store->mouse_active)
        return true;
    if (store->split_hovered)
        setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    return false;
}

void LAYER_OVERLAY::mouseMove (const juce::MouseEvent& e)
{
    if (store == nullptr || record == nullptr)
        return;
    // The hover state is compared with the copy kept from the last move, so the strip and read-out
    // repaint once per change, not on every move.
    if (store->split_hovered != prev_split_hovered)
    {
        prev_split_hovered = store->split_hovered;
        repaint (last_strip);
        repaintReadout();
    }
    // A move before mouseEnter has set mouse_inside changes neither the areas nor the hover.
    if (updateCursor() || ! mouse_inside)
        return;

    mouse = e.getPosition();
    updateAreas (mouse);
    // The dB line and the markers are hit-tested only while the waveform is shown. Each of them
    // wins over the drag-out area and the hover read-out.
    if (! shownSpectrumOnly())
    {
        if (overDbLine (mouse.y))
        {
            setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
            return;
        }
        if (overMarker (mouse.x, marker_a_x) || overMarker (mouse.x, marker_b_x))
        {
            setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
            return;
        }
    }
    if (drag_area.contains (mouse) && record->last_bounce_path.isNotEmpty())
    {
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        record->message ("Drag file to explorer or Daw. Rclic to clear", 0);
        return;
    }
    // While the split is hovered, the resize cursor that updateCursor set is left in place.
    if (! store->split_hovered)
        setMouseCursor (juce::MouseCursor::NormalCursor);
    updateHover();

    // The spectrogram alone: the spectrum layer reads the level under the mouse from its
    // hover box, centred on the mouse and kept inside the layer.
    const auto& spectro = store->fft.spectro;
    if (store->fft.show_fft != 0 && spectro.show != 0 && spectro.only != 0)
        if (auto* fft = dynamic_cast<LAYER_FFT*> (getParentComponent() != nullptr
                                                      ? getParentComponent()->findChildWithID ("layer_fft") : nullptr))
        {
            const auto local = fft->getLocalPoint (this, mouse);
            const int half = fft->hover_size / 2;
            // Example: hover_size 20 and local x 5 give 5 - 10 = -5, held to 0; the jmax keeps the
            // upper bound at 0 when the layer is narrower than the box.
            const int x = juce::jlimit (0, juce::jmax (0, fft->getWidth() - fft->hover_size), local.x - half);
            const int y = juce::jlimit (0, juce::jmax (0, fft->getHeight() - fft->hover_size), local.y - half);
            spectro_hover_rect = { x, y, fft->hover_size, fft->hover_size };
            fft->readHoverLevel();
        }
}

void LAYER_OVERLAY::mouseEnter (const juce::MouseEvent& e)
{
    if (store == nullptr || record == nullptr)
        return;
    mouse_inside = 1;
    updateAreas (e.getPosition());
    // The help text goes out only when the record has a position and its instance's editor is
    // shown.
    if (record->hasPosition() && store->slots[record->instance_index].editor_shown)
        record->message (help_text, 0);
    repaint();
}

void LAYER_OVERLAY::mouseExit (const juce::MouseEvent& e)
{
    if (store == nullptr || record == nullptr)
        return;
    mouse_inside = 0;
    updateAreas (e.getPosition());
    repaint();
}

void LAYER_OVERLAY::startMeasurement (juce::Point<int> p, bool alt)
{
    // measure_start is the fixed anchor for the whole drag. The rectangle starts 2 by 2 at the
    // press, so it is not empty before the first drag.
    measure_start = p.toFloat();
    measure_rect = { (float) p.x, (float) p.y, 2.0f, 2.0f };
    measuring = 1;
    // ALT marks the measurement to zoom to its span on release.
    zoom_to_measure = alt ? 1 : 0;
}

void LAYER_OVERLAY::mouseDown (const juce::MouseEvent& e)
{
    if (store == nullptr || record == nullptr)
        return;
    // Set before the split check, so a press on the split still counts as held.
    button_down = 1;
    if (updateCursor())
    {
        repaint (strip);
        return;
    }
    // Clears the reduced drawing a previous zoom drag set; dragZoom sets it again.
    store->measuring = 0;

    const auto p = e.getPosition();
    const auto& mods = e.mods;
    // SHIFT wins over everything, then the drag-out area; otherwise the checks below run in order,
    // so a CTRL or ALT left press measures even over the dB line or a marker.
    if (mods.isShiftDown())
    {
        rolling = 1;
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    }
    else if (drag_area.contains (p) && record->last_bounce_path.isNotEmpty())
    {
        // A right click on the drag-out area forgets the bounced file instead of arming a drag.
        if (mods.isRightButtonDown())
        {
            record->last_bounce_path.clear();
            record->drag_armed = 0;
        }
        else
        {
            record->drag_armed = 1;
        }
    }
    else
    {
        // The middle button sets zooming and still falls through to the checks below, but
        // mouseDrag tests the middle button first, so a middle drag always scales.
        if (mods.isMiddleButtonDown())
        {
            zooming = 1;
            setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
        }
        const bool measure = mods.isLeftButtonDown() && (mods.isCtrlDown() || mods.isAltDown());
        if (measure)
            startMeasurement (p, mods.isAltDown());
        else if (overDbLine (p.y))
            dragging_db_line = 1;
        else if (overMarker (p.x, marker_a_x))
            dragging_marker_a = 1;
        else if (overMarker (p.x, marker_b_x))
            dragging_marker_b = 1;
        else if (mods.isRightButtonDown())
            setZoom (0.0, 1.0);
        else if (mods.isLeftButtonDown())
        {
            zooming = 1;
            setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        }
    }
    repaint();
}

void LAYER_OVERLAY::dragDbLine (int y)
{
    const auto& region = record->dirty_region;
    float yy = (float) y;
    // With channel_mode 4 or above and dual_stacked 0, y is doubled within its half of the wave
    // area. Example: wave area 200 high, y 150 becomes (150 - 100) x 2 = 100 and y 60 becomes 120.
    if (store->channel_mode >= 4 && store->dual_stacked == 0)
    {
        const float half = (float) wave_area.getHeight() * 0.5f;
        yy = yy < half ? yy * 2.0f : (yy - half) * 2.0f;
    }
    yy = juce::jlimit (0.0f, (float) height, yy);
    // The centre line and a flat scale have no finite level: the line keeps its last one.
    if (const auto level = dbLineDragLevel (yy, region.full_scale_low_y, region.full_scale_high_y))
    {
        // The preset takes db_line.db after setDbLine, so it stores the level the line kept, not
        // the raw drag value.
        setDbLine (*level);
        record->preset.view.db_line = db_line.db;
    }
}

void LAYER_OVERLAY::dragMarker (bool a, int x)
{
    // Without a zoom component the full sweep 0..1 is used.
    const double start = zoom != nullptr ? zoom->start : 0.0;
    const double end = zoom != nullptr ? zoom->end : 1.0;
    setMarker (a, markerAtX ((float) x, width, start, end));
}

void LAYER_OVERLAY::dragZoom()
{
    // The waveform layer draws reduced while the view moves.
    store->measuring = 1;
    // Only a gesture the tracker has classed as horizontal or vertical moves the zoom; when
    // dragZoomRange returns no value, the zoom stays as it is.
    const auto& t = trackerOf (record);
    if (zoom != nullptr && (t.horizontal || t.vertical))
    {
        const auto range = dragZoomRange ({ zoom->start, zoom->end }, t.dx_norm, t.dy_norm, t.horizontal != 0,
                                          mouse.x, width, zoomAtMinimum());
        if (range)
            setZoom (range->start, range->end);
    }
    updateHover();
}

void LAYER_OVERLAY::mouseDrag (const juce::MouseEvent& e)
{
    if (store == nullptr || record == nullptr)
        return;
    // While the split owns the mouse, only the previous strip is repainted, and only during a
    // split drag.
    if (updateCursor())
    {
        if (store->split_dragging)
            repaint (last_strip);
        return;
    }

    const auto p = e.getPosition();
    const auto& mods = e.mods;
    const auto& t = trackerOf (record);
    if (mods.isMiddleButtonDown())
    {
        scaling = 1;
        // The scale changes how the waves are drawn, so they are flagged for redraw and the
        // repaint callback runs when set.
        store->view.scale = scaleAfterDrag (store->view.scale, t.dy_norm, mods.isCtrlDown());
        relaxedStore (store->redraw_waves, 1);
        if (on_repaint)
            on_repaint();
    }
    else if (rolling)
    {
        // The zoom span from the dirty region makes one dxNorm roll by the fraction of the sweep
        // that is on screen.
        relaxedStore (store->roll, rollAfterDrag (store->roll, t.dx_norm, record->dirty_region.zoom_span, e.position.x));
    }
    else if (dragging_db_line)
    {
        dragDbLine (p.y);
    }
    else if (dragging_marker_a || dragging_marker_b)
    {
        dragMarker (dragging_marker_a != 0, p.x);
    }
    else if (measuring)
    {
        // Built from the anchor and the current point, so a drag up or left also gives a positive
        // size.
        measure_rect = juce::Rectangle<float> (measure_start, p.toFloat());
    }
    else if (record->drag_armed)
    {
        // The drag-out starts on the first drag after an armed press; the return keeps the zoom
        // and other gestures from acting on the same event.
        if (record->last_bounce_path.isNotEmpty())
            juce::DragAndDropContainer::performExternalDragDropOfFiles ({ record->last_bounce_path }, false, this);
        repaint();
        return;
    }
    else if (zooming)
    {
        dragZoom();
    }
    repaint();
}

void LAYER_OVERLAY::mouseUp (const juce::MouseEvent& e)
{
    if (store == nullptr || record == nullptr)
        return;
    button_down = 0;
    // A press on the drag-out area arms the file drag for that press only.
    record->drag_armed = 0;
    repaintReadout();
    setMouseCursor (juce::MouseCursor::NormalCursor);
    zooming = 0;
    // Set by dragZoom: a zoom drag ends with a full redraw of the waves.
    if (store->measuring)
    {
        relaxedStore (store->redraw_waves, 1);
        if (on_repaint)
            on_repaint();
    }
    store->measuring = 0;
    dragging_db_line = rolling = dragging_marker_a = dragging_marker_b = 0;
    if (measuring)
    {
        if (zoom_to_measure && zoom != nullptr)
        {
            // Worked out from the measurement as it stands: no paint may have come since the drag.
            const auto range = measuredRange (measure_rect.getX(), measure_rect.getWidth(), width, zoom->start, zoom->span);
            zoom_from = (float) range.start;
            zoom_to = (float) range.end;
            setZoom (zoom_from, zoom_to);
        }
        repaint();
        measuring = 0;
    }
    if (scaling)
    {
        repaint();
        scaling = 0;
    }
    // The hover read-out is recomputed at the release point.
    mouse = e.getPosition();
    updateHover();
}

void LAYER_OVERLAY::doubleClickValue (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    // The dialog answers later through the callback; if the overlay is deleted first, the pointer
    // is null and the callback does nothing.
    juce::Component::SafePointer<LAYER_OVERLAY> safe (this);
    if (overDbLine (p.y))
    {
        askValue ("Enter Db value:", db_line.db, RANGE_DB_LINE_DIALOG.lo, RANGE_DB_LINE_DIALOG.hi, [safe] (double value)
        {
            if (auto* overlay = safe.getComponent())
            {
                overlay->setDbLine ((float) value);
                if (overlay->record != nullptr)
                    overlay->record->preset.view.db_line = overlay->db_line.db;
                overlay->repaint();
            }
        });
        return;
    }
    // mouseDoubleClick calls this only over the dB line or a marker, so a click not over A edits
    // B; A wins where both overlap. The dialog works in percent, so 25 sets 0.25.
    const bool a = overMarker (p.x, marker_a_x);
    askValue ("Enter position 0-100%:", (a ? marker_a : marker_b) * 100.0, RANGE_MARKER_DIALOG.lo, RANGE_MARKER_DIALOG.hi,
              [safe, a] (double value)
    {
        if (auto* overlay = safe.getComponent())
        {
            overlay->setMarker (a, (float) (value / 100.0));
            overlay->repaint();
        }
    });
}

void LAYER_OVERLAY::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (store == nullptr || record == nullptr || ! e.mods.isLeftButtonDown())
        return;
    const auto p = e.getPosition();
    if (store->dsp.show_lufs && loudness_box.contains (p.toFloat()))
    {
        // The meters belong to their audio threads: each takes the reset at its next block.
        store->dsp.requestLoudnessResets();
        return;
    }
    // The value dialogs come before the full-screen toggle, so a CTRL double click on the line or
    // a marker still opens its dialog.
    if (overDbLine (p.y) || overMarker (p.x, marker_a_x) || overMarker (p.x, marker_b_x))
    {
        doubleClickValue (e);
        return;
    }
    if (e.mods.isCtrlDown())
    {
        toggleFullScreen();
        return;
    }
    auto& fft = store->fft;
    // Over the waves the spectrum is switched on or off; over the spectrum its fft_only flag
    // flips. Either way the layout is asked to rebuild.
    if (over_waves)
    {
        relaxedStore (fft.show_fft, fft.show_fft ? 0 : 1);
        store->refresh_layout = 1;
    }
    else if (over_fft)
    {
        fft.fft_only = fft.fft_only ? 0 : 1;
        store->refresh_layout = 1;
    }
    // The toolbar refresh is requested even when the click was over neither area.
    relaxedStore (store->refresh_toolbar, 1);
}

void LAYER_OVERLAY::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (zoom == nullptr)
        return;
    const auto range = wheelZoomRange ({ zoom->start, zoom->end }, e.getPosition().x, width, wheel.deltaY,
                                       e.mods.isCtrlDown(), zoomAtMinimum());
    // No value means the step was not finite or would shrink the zoom past its minimum span.
    if (! range)
        return;
    setZoom (range->start, range->end);
    repaint();
}
