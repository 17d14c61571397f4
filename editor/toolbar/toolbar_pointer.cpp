// The toolbar's pointer rules: hover and help texts, presses per cell, the position drag
// (vertical: group, horizontal: swap), the value drags, double clicks and the wheel.
// The editor updates its drag tracker after these handlers, so a drag reads the previous
// event's movement (0 at the first event after a press).
#include "editor/toolbar/toolbar.h"
#include "engine/data_manager.h"
#include "engine/numeric_helpers.h"
#include "engine/setting_ranges.h"
#include "engine/slot_operations.h"
#include "engine/relaxed.h"
#include "engine/sound_store.h"
#include "views/drag_tracker.h"

#include <cmath>

namespace
{
int signOf (float v) noexcept
{
    // Returns −1, 0 or 1. Zero and NaN both give 0.
    return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0);
}

// A hue moved by `shift` turns, wrapped onto the colour circle.
float shiftedHue (float hue, float shift)
{
    // fmod keeps the sign of its first argument, so a sum such as 0.1 − 0.3 = −0.2 is lifted to
    // 0.8.
    float h = std::fmod (hue + shift, 1.0f);
    if (h < 0.0f)
        h += 1.0f;
    // A non-finite result, for example from an infinite shift, keeps the old hue.
    return std::isfinite (h) ? h : hue;
}

juce::Colour withHueOf (juce::Colour c, float hue)
{
    // Only the hue changes. Saturation, brightness and alpha are kept.
    return juce::Colour::fromHSV (hue, c.getSaturation(), c.getBrightness(), c.getFloatAlpha());
}
}

// ---- hover and help -----------------------------------------------------------------------------

juce::Point<int> TOOLBAR::hoverAt (const juce::MouseEvent& e)
{
    // Outside every cell (the few pixels the truncated bounds leave) the last cell stays.
    const juce::Point<int> p ((int) e.position.x, (int) e.position.y);
    // Scans in cell order and takes the first hit. If no cell contains the point, hovered_cell and
    // hover_rect are left as they were.
    for (int i = 0; i < TOOLBAR_CELLS; ++i)
        if (cells[i].bounds.contains (p))
        {
            hovered_cell = i;
            hover_rect = cells[i].bounds;
            break;
        }
    return p;
}

void TOOLBAR::mouseEnter (const juce::MouseEvent&)
{
    // mouse_inside gates mouseMove. The greeting help goes out only while this toolbar's editor is
    // shown.
    hovered_cell = -1;
    mouse_inside = 1;
    if (ownEditorShown())
        sendHelp ("tool, move over a cell to get description", 0);
    repaint();
}

void TOOLBAR::mouseExit (const juce::MouseEvent&)
{
    hovered_cell = -1;
    mouse_inside = 0;
    hovering = 0;
    repaint();
}

void TOOLBAR::mouseMove (const juce::MouseEvent& e)
{
    // Moves that arrive without a preceding enter are ignored.
    if (! mouse_inside)
        return;
    hovering = 1;

    hoverAt (e);

    // Help is sent, and the toolbar repainted, only when the hovered cell changes and this editor
    // is shown. last_help_cell is updated either way.
    if (ownEditorShown() && hovered_cell != last_help_cell)
    {
        sendHelp (toolbarHelpText (*store, hovered_cell), 0);
        repaint();
    }
    last_help_cell = hovered_cell;
}

// ---- press --------------------------------------------------------------------------------------

void TOOLBAR::mouseDown (const juce::MouseEvent& e)
{
    // The press acts on the cell under it, also when no move came before it.
    const auto p = hoverAt (e);
    mouse_down = 1;
    // Clearing the carried fraction stops a remainder from an earlier latency drag from shifting
    // the new one.
    latency_drag_rest = 0.0;

    // With gradient off, a press in the hue strip starts a hue drag and skips the cell press.
    // Neither finish nor its repaint runs.
    if (! store->use_gradient && hue_strip.contains (p))
    {
        hue_drag = 1;
        return;
    }

    // The rest of the click; after a page the press opened, once that page has closed.
    const bool fullClear = hovered_cell == CELL_CLEAR && e.mods.isRightButtonDown();
    auto finish = [this, fullClear]
    {
        if (fullClear)
            return;
        repaint();
        relaxedStore (store->repaint_all, 1);
    };
    // A press with no hovered cell, which only happens before any cell was found after an enter,
    // still completes the click.
    if (hovered_cell >= 0)
        pressCell (hovered_cell, e, finish);
    else
        finish();
}

void TOOLBAR::pressCell (int cell, const juce::MouseEvent& e, const std::function<void()>& finish)
{
    auto& s = *store;
    const bool left = e.mods.isLeftButtonDown();
    const bool right = e.mods.isRightButtonDown();
    const bool middle = e.mods.isMiddleButtonDown();

    if (cell < TOOLBAR_COLUMNS)
    {
        // positionId maps the column to the position in the current group.
        auto& slot = s.slots[positionId (cell)];
        if (right)
        {
            // A right press toggles enabled, but only an in-use slot can be switched on. A
            // disabled unused slot stays off.
            relaxedStore (slot.enabled, (! slot.enabled && slot.in_use) ? 1 : 0);
            refreshCells();
            applyViewMode();
        }
        if (middle)
        {
            // A middle press toggles phase inversion.
            relaxedStore (slot.invert, slot.invert ? 0 : 1);
            refreshCells();
        }
        // Several buttons can be held in one press. Each acts in turn, and finish runs once at the
        // end.
        if (left)
        {
            // The press selects nothing: a release without a drag shows the position alone.
            drag_armed = 1;
            // These fields let mouseUp and mouseDrag tell a click, which selects the sound view,
            // from a drag, which swaps positions or changes groups.
            drag_source = cell;
            drag_rect = cells[cell].bounds;
            drag_start_group = s.currentGroup();
        }
        s.fft.redraw = 1;
        finish();
        return;
    }

    // A cell that opens a page hands the rest of its work and of the click to the page's
    // close; the page calls it only while this toolbar exists.
    switch (cell)
    {
        case CELL_SETS:
            if (right)
                s.sets.sets_view = 1;
            if (on_open_instances)
                on_open_instances();
            break;

        case CELL_SUM:
        case CELL_LAYERS:
        case CELL_STACK:
            // cell − CELL_SUM gives modes 0, 1 and 2 for sum, layers and stack. Sound views use
            // mode column + 3 (see mouseUp).
            s.view.setMode (cell - CELL_SUM);
            if (right && cell == CELL_LAYERS)
                s.view.sum_with_layers = s.view.sum_with_layers ? 0 : 1;
            if (right && cell == CELL_STACK)
                s.view.sum_with_stack = s.view.sum_with_stack ? 0 : 1;
            refreshCells();
            applyViewMode();
            break;

        case CELL_BEAT:
        {
            // rest is the remainder of this click. A right press toggles scroll, and finish always
            // ends it, so the click completes exactly once.
            auto rest = [this, right, finish]
            {
                if (right)
                {
                    store->scroll = store->scroll ? 0 : 1;
                    fireRepaint();
                }
                refreshCell (CELL_BEAT);
                repaint();
                finish();
            };
            // A left press opens the sync page and defers rest to the page's close. Any other
            // press runs rest now. The return skips the finish at the end of pressCell.
            if (left)
                showSyncMenu (rest);
            else
                rest();
            return;
        }

        case CELL_LR:
            if (right)
            {
                // A right press toggles dual_stacked.
                s.dual_stacked = s.dual_stacked ? 0 : 1;
                refreshCell (CELL_LR);
                fireRepaint();
                s.fft.redraw = 1;
            }
            else if (left)
            {
                // The return keeps the trailing finish from running a second time, since the page
                // now owns it.
                showChannelsMenu (finish);
                return;
            }
            break;

        case CELL_LAT:
            // A right press resets the current view's latency target to 0: the selected position
            // in sound view, the global offset otherwise.
            if (right)
                setLatency (0);
            refreshCell (CELL_LAT);
            break;

        case CELL_SCALE:
            // scale_pressed lights the cell until mouseUp clears it. A right press resets scale to
            // 1 and marks the record's whole dirty region.
            scale_pressed = 1;
            if (right)
            {
                s.view.scale = 1.0f;
                relaxedStore (s.redraw_waves, 1);
                if (record != nullptr)
                    record->dirty_region.setFull();
                fireRepaint();
            }
            refreshCell (CELL_SCALE);
            break;

        case CELL_CLEAR:
            refreshCell (CELL_CLEAR);
            repaint();
            // A right press clears every buffer, a left press only what the view shows.
            if (right)
                clearAll();
            else
                clearView();
            break;

        case CELL_FREEZE:
            // A right press bounces to WAV. A left press toggles frozen, which is read with
            // load().
            if (right)
            {
                bounceToWav();
            }
            else
            {
                s.frozen = s.frozen.load() ? 0 : 1;
                refreshCell (CELL_FREEZE);
                fireRepaint();
            }
            break;

        // These pages take finish as their close action, and the return skips the trailing finish.
        case CELL_SKIN: showPaintMenu (finish); return;
        case CELL_SHOW: showValuesMenu (finish); return;

        case CELL_FFT:
            if (left)
            {
                showFftMenu (finish);
                return;
            }
            break;

        case CELL_IMG:
        {
            // A right press opens the spectrogram page and runs rest when it closes. Visibility
            // toggles only on a left press.
            auto rest = [this, left, finish]
            {
                if (left)
                {
                    relaxedStore (store->fft.spectro.show, store->fft.spectro.show ? 0 : 1);
                    refreshCell (CELL_IMG);
                    store->fft.redraw = 1;
                }
                finish();
            };
            if (right)
                showSpectrogramMenu (rest);
            else
                rest();
            return;
        }

        case CELL_METERS:
            if (left)
            {
                // A left press toggles the meters through the editor's callback. A right press
                // opens the meters page, which then owns finish.
                if (on_toggle_meters)
                    on_toggle_meters();
                refreshCell (CELL_METERS);
            }
            if (right)
            {
                showMetersMenu (finish);
                return;
            }
            break;

        case CELL_ABOUT:
            showAbout();
            break;

        default:
            break;
    }
    // Every case that breaks instead of returning ends the click here.
    finish();
}

// ---- latency ------------------------------------------------------------------------------------

TLATENCY_TARGET TOOLBAR::latencyTarget() const
{
    // Outside sound view the target is the global field, with position_id −1 and an empty
    // instance.
    if (! store->view.is_sound)
        return {};
    const int id = selectedPositionId();
    // The instance is recorded along with the position so that a later answer can find it again.
    return { id, instanceAt (*store, id) };
}

int32_t& TOOLBAR::latencyValue (TLATENCY_TARGET target)
{
    return target.position_id >= 0 ? store->slots[target.position_id].latency : store->global_latency;
}

void TOOLBAR::setLatency (TLATENCY_TARGET target, int64_t value)
{
    // A position's offset goes to the instance it showed, wherever that is now; nowhere once
    // it is gone, since a free position's offset would pass to the next instance to claim it.
    if (target.position_id >= 0)
    {
        // findInstance resolves the recorded instance again. A negative result means it is gone,
        // and nothing is written.
        target.position_id = findInstance (*store, target.instance, target.position_id);
        if (target.position_id < 0)
            return;
    }
    // The value is clamped into RANGE_LATENCY before both the store write and the record copy.
    const int32_t v = clampToRange (value, RANGE_LATENCY);
    relaxedStore (latencyValue (target), v);   // audio blocks read it
    if (target.position_id >= 0 && record != nullptr)
        record->setSoundLatency (target.position_id, v);
}

int32_t& TOOLBAR::latencyValue()
{
    return latencyValue (latencyTarget());
}

void TOOLBAR::setLatency (int64_t value)
{
    setLatency (latencyTarget(), value);
}

// ---- release ------------------------------------------------------------------------------------

void TOOLBAR::mouseUp (const juce::MouseEvent&)
{
    // Every release clears all pressed states, including the record's drag_armed.
    setMouseCursor (juce::MouseCursor::NormalCursor);
    mouse_down = 0;
    if (record != nullptr)
        record->drag_armed = 0;
    hue_drag = 0;
    scale_pressed = 0;

    // An armed press whose drag never became visible counts as a click. It switches to that
    // column's sound view, mode column + 3.
    if (drag_armed && ! drag_visible)
    {
        drag_armed = 0;
        store->view.setMode (drag_source + 3);
        refreshCells();
        applyViewMode();
    }

    if (drag_visible)
        finishPositionDrag();

    // refreshCell ignores −1, so this does nothing when no cell is hovered.
    refreshCell (hovered_cell);
    relaxedStore (store->repaint_all, 1);
    repaint();   // also after a drag that ends where it began: no floating cell stays behind
}

void TOOLBAR::finishPositionDrag()
{
    drag_armed = 0;
    drag_visible = 0;
    // Source and target are absolute ids, group × GROUP_SIZE + column. Dropping on the starting
    // cell of the starting group is not a swap.
    const int a = drag_start_group * GROUP_SIZE + drag_source;
    const int b = drag_group * GROUP_SIZE + drag_target;
    if (a == b)
        return;

    auto& s = *store;
    const auto move = swapPositions (s, a, b);
    // swapPositions may refuse. Its reason, when it gives one, is shown as level-1 help, and
    // nothing else changes.
    if (! move.done)
    {
        if (move.refusal.isNotEmpty())
            sendHelp (move.refusal, 1);
        return;
    }

    // In sound view the view follows the dropped column.
    if (s.view.is_sound)
        s.view.setMode (drag_target + 3);
    if (record != nullptr && record->hasPosition())
        s.main_instance = record->instance_index % POSITION_COUNT;
    refreshCells();
    fireRepaint();
}

// ---- drag ---------------------------------------------------------------------------------------

void TOOLBAR::mouseDrag (const juce::MouseEvent& e)
{
    const auto* tracker = record != nullptr ? static_cast<const TDRAG_TRACKER*> (record->drag_tracker) : nullptr;
    // The vertical movement comes from the editor's drag tracker and is one event behind. Without
    // a record or tracker, or with a non-finite value, it is 0 and the value drags do nothing.
    const float s = tracker != nullptr ? finiteOr (tracker->dy_norm, 0.0f) : 0.0f;
    // Ctrl cuts the scale and alpha drags to a tenth.
    const float k = e.mods.isCtrlDown() ? 0.1f : 1.0f;
    auto& st = *store;

    // A hue drag takes over the whole event.
    if (hue_drag)
    {
        dragHue (s);
        return;
    }

    // After a position drag the switch still runs for the pressed cell. Position cells have no
    // case there.
    if (drag_armed)
        dragPosition (e);

    switch (hovered_cell)
    {
        case CELL_SCALE:
            // Scale falls as dy_norm rises. Each event moves it by −dy_norm × 1.25, or × 0.125
            // with Ctrl, clamped to RANGE_VIEW_SCALE.
            st.view.scale = clampToRange (st.view.scale - s * 5.0f * k * 0.25f, RANGE_VIEW_SCALE);
            refreshCell (CELL_SCALE);
            relaxedStore (st.redraw_waves, 1);
            fireRepaint();
            repaint();
            break;

        case CELL_LAT:
        {
            // Up and down move alike: the fraction of a step is carried to the next event
            // instead of being cut off toward zero.
            const double c = e.mods.isCtrlDown() ? 1.0 : 10.0;
            // Each event adds a quarter step against the tracker's sign. With Ctrl, four events
            // give −0.25, −0.5, −0.75 and −1.0; trunc turns the last into one whole sample with no
            // rest. Without Ctrl, −2.5 gives −2 with a rest of −0.5, and the next event reaches
            // −3.0.
            const double total = latency_drag_rest - signOf (s) * c * 0.25;
            const double whole = std::trunc (total);
            latency_drag_rest = total - whole;
            // Reads and writes the same target, the field of the current view.
            setLatency ((int64_t) latencyValue() + (int64_t) whole);
            applyLatency();
            refreshCell (CELL_LAT);
            break;
        }

        case CELL_IMG:
            // Alpha follows the same formula as scale, clamped to RANGE_SPECTRO_ALPHA.
            st.fft.spectro.alpha = clampToRange (st.fft.spectro.alpha - s * 5.0f * k * 0.25f, RANGE_SPECTRO_ALPHA);
            refreshCell (CELL_IMG);
            repaint();
            break;

        default:
            break;
    }
}

void TOOLBAR::dragPosition (const juce::MouseEvent& e)
{
    const auto distance = e.position.getDistanceFrom (e.mouseDownPosition);
    // Moves of 5 pixels or less from the press point, after rounding, leave drag_visible at 0, so
    // the release still counts as a click.
    if (juce::roundToInt (distance) <= 5)
        return;

    auto& s = *store;
    drag_visible = 1;
    // The floating cell is centred on the pointer's x and on a quarter of the toolbar's height.
    // The target search below uses that same height.
    const int q = (int) ((float) height * 0.25f);
    const int x = (int) e.position.x;
    drag_rect.setPosition (x - drag_rect.getWidth() / 2, q - drag_rect.getHeight() / 2);

    // At y = q the offset is trunc(8 − 8) = 0, so the group stays. Every 37.5 pixels above q
    // lowers the group by one and every 37.5 below raises it: 75 pixels above gives trunc(8 − 10)
    // = −2.
    const int offset = (int) (8.0 - ((double) q - (double) e.position.y + 300.0) * 16.0 / 600.0);
    drag_group = clampToRange ((int64_t) drag_start_group + offset, RANGE_GROUP);
    // The group is selected while the drag goes on, and refresh_toolbar relabels the top row for
    // it.
    s.groups.select (drag_group, false);
    relaxedStore (s.refresh_toolbar, 1);

    // The target is the first top-row cell containing the pointer's x at height q. Where none
    // contains it, the previous target stays.
    for (int i = 0; i < TOOLBAR_COLUMNS; ++i)
        if (cells[i].bounds.contains (x, q))
        {
            drag_target = i;
            break;
        }

    repaint();
    sendHelp (" Move vertically to change group, horizontally to swap at other position.", 1);
}

void TOOLBAR::dragHue (float shift)
{
    auto& s = *store;
    auto& skin = s.skin_main;
    // In sum view the sum stroke and fill turn together, by a quarter of the shift. In sound view
    // they turn by the full shift. Other views change no colour but still refresh.
    if (s.view.is_sum)
    {
        const auto stroke = skin.getColour (COLOUR_SUM_STROKE);
        const float h = shiftedHue (stroke.getHue(), shift * 0.25f);
        skin.setColor (COLOUR_SUM_STROKE, withHueOf (stroke, h).getARGB());
        skin.setColor (COLOUR_SUM_FILL, withHueOf (skin.getColour (COLOUR_SUM_FILL), h).getARGB());
    }
    else if (s.view.is_sound)
    {
        const int q = selectedPositionId();
        // The selected position's stroke and fill ids are derived from first_sound_colour_id. Both
        // get the stroke's new hue before propagateSoundColors passes them on.
        const int strokeId = soundStrokeColourId (skin.first_sound_colour_id, q);
        const int fillId = soundFillColourId (skin.first_sound_colour_id, q);
        const auto stroke = skin.getColour (strokeId);
        const float h = shiftedHue (stroke.getHue(), shift);
        skin.setColor (strokeId, withHueOf (stroke, h).getARGB());
        skin.setColor (fillId, withHueOf (skin.getColour (fillId), h).getARGB());
        if (record != nullptr)
            record->propagateSoundColors (q);
    }
    refreshCells();
    repaint();
}

// ---- double click -------------------------------------------------------------------------------

void TOOLBAR::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Right-button double clicks are ignored.
    if (e.mods.isRightButtonDown())
        return;

    auto& s = *store;
    // The end of every double click; after a dialog, once it has closed.
    auto finish = [this]
    {
        relaxedStore (store->redraw_waves, 1);
        fireRepaint();
        repaint();
    };

    if (hovered_cell == CELL_SCALE)
    {
        // Auto scale is 1 / peak, from the sum in sum or layers view, or from the selected
        // position in sound view. Other views keep peak 1 and so scale 1. A peak of 0.25 gives 4
        // before clamping.
        double peak = 1.0;
        if (s.view.is_sum || s.view.is_layers)
            peak = relaxedLoad (s.dsp.peak_sum.peak);   // audio blocks write the peaks
        else if (s.view.is_sound)
            peak = relaxedLoad (s.dsp.peaks[positiveModulo (s.view.selected_position, GROUP_SIZE)].peak);
        // Silence (or no number) asks for the largest scale.
        const float scale = peak > 0.0 && std::isfinite (peak) ? (float) (1.0 / peak) : RANGE_VIEW_SCALE.hi;
        s.view.scale = clampToRange (scale, RANGE_VIEW_SCALE);
        refreshCell (CELL_SCALE);
    }
    else if (hovered_cell == CELL_LAT)
    {
        // The field the answer goes to is the one asked about: while the dialog is open a
        // host's state restore may change the view and the selected position, or move the
        // instance, and the host may remove it.
        const auto target = latencyTarget();
        // The dialog answers a value already clamped to RANGE_LATENCY. setLatency resolves the
        // saved instance again when that answer arrives.
        askValue (target.position_id >= 0 ? "Sound Latency offset" : "Global Latency offset", latencyValue (target),
                  RANGE_LATENCY.lo, RANGE_LATENCY.hi, [this, target, finish] (double v)
                  {
                      setLatency (target, (int64_t) v);
                      refreshCell (CELL_LAT);
                      finish();
                  });
        return;
    }
    else if (hovered_cell >= 0 && hovered_cell < TOOLBAR_COLUMNS && e.mods.isCtrlDown())
    {
        // A Ctrl double click on a position opens its name dialog, and finish runs when the dialog
        // closes.
        editSoundName (positionId (hovered_cell), finish);
        return;
    }

    // Every other double click, including auto scale, ends here at once.
    finish();
}

// ---- wheel --------------------------------------------------------------------------------------

void TOOLBAR::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto& s = *store;
    // A non-finite delta counts as 0. up is 1 only for a positive delta.
    const float dy = finiteOr (wheel.deltaY, 0.0f);
    const int up = dy > 0.0f ? 1 : 0;
    const float k = e.mods.isCtrlDown() ? 0.1f : 1.0f;
    const int cell = hovered_cell;

    // Over a position or a view-mode cell, the wheel changes the group, or with Ctrl the view
    // mode.
    const bool positionOrView = (cell >= 0 && cell < TOOLBAR_COLUMNS) || cell == CELL_SUM || cell == CELL_LAYERS
                                || cell == CELL_STACK;
    if (positionOrView)
    {
        if (e.mods.isCtrlDown())
        {
            // Up lowers the mode by one and down raises it, clamped to RANGE_VIEW_MODE.
            s.view.setMode (clampToRange ((int64_t) s.view.mode + (up ? -1 : 1), RANGE_VIEW_MODE));
            refreshCells();
            relaxedStore (s.repaint_all, 1);
            relaxedStore (s.redraw_waves, 1);
            applyViewMode();
            return;
        }
        // Up goes to the previous group. At either end of RANGE_GROUP the clamp returns the same
        // group, and nothing is selected or redrawn.
        const int g = clampToRange ((int64_t) s.currentGroup() + (up ? -1 : 1), RANGE_GROUP);
        if (g == s.currentGroup())
            return;
        s.groups.select (g, true);
        relaxedStore (s.refresh_toolbar, 1);
        applyGroupChange();
        return;
    }

    switch (cell)
    {
        case CELL_SETS:
        {
            // Here the step uses signOf, so a zero delta leaves the group alone. Up still means a
            // lower group.
            const int g = clampToRange ((int64_t) s.currentGroup() - signOf (dy), RANGE_GROUP);
            if (g == s.currentGroup())
                return;
            s.groups.select (g, true);
            relaxedStore (s.refresh_toolbar, 1);
            refreshCell (CELL_SETS);
            applyGroupChange();
            break;
        }

        case CELL_BEAT:
            if (s.free_hz_mode)
            {
                // In free-Hz mode the frequency scales by 1 + dy, so dy 0.1 on 2 Hz gives 2.2 Hz,
                // clamped to RANGE_FREE_HZ. The sweeps then restart at the new rate.
                relaxedStore (s.free_hz, clampToRange (relaxedLoad (s.free_hz) * (1.0f + dy), RANGE_FREE_HZ));
                restartSweeps();
                applySyncLength();
            }
            else
            {
                // Otherwise the wheel steps the sync index and copies its duration into beats,
                // which applySyncLength turns into sweep_samples.
                s.sync.index = clampToRange ((int64_t) s.sync.index + (up ? -1 : 1), RANGE_SYNC_INDEX);
                relaxedStore (s.sync.beats, s.sync.durations[s.sync.index]);   // audio threads read it
            }
            refreshCells();
            applySyncLength();
            break;

        case CELL_LR:
            // Cycles the six channel modes: down adds 1, up adds 5, which is one back modulo 6.
            // Mode 0 scrolled up becomes 5.
            relaxedStore (s.channel_mode, positiveModulo (clampToRange ((int64_t) s.channel_mode, RANGE_CHANNEL_MODE) + (up ? 5 : 1), 6));
            refreshCells();
            applyChannelMode();
            break;

        case CELL_LAT:
        {
            // Whole steps of 10 samples, or 1 with Ctrl, with the delta's sign. No fraction is
            // carried, unlike the drag.
            const int c = e.mods.isCtrlDown() ? 1 : 10;
            setLatency ((int64_t) latencyValue() + signOf (dy) * c);
            applyLatency();
            refreshCell (CELL_LAT);
            break;
        }

        case CELL_SCALE:
            // The delta is added directly, so scrolling up raises the scale.
            s.view.scale = clampToRange (s.view.scale + dy * k, RANGE_VIEW_SCALE);
            refreshCell (CELL_SCALE);
            relaxedStore (s.redraw_waves, 1);
            fireRepaint();
            repaint();
            break;

        case CELL_SHOW:
        case CELL_FFT:
        {
            // Encodes the FFT as 0 = shown alone, 1 = shown but not alone, 2 = hidden, and steps
            // through the three modulo 3; the +3 keeps the sum positive. State 0 scrolled down
            // (sign −1) becomes 2, hidden.
            int m = (s.fft.show_fft && s.fft.fft_only) ? 0 : (s.fft.show_fft ? 1 : 2);
            m = positiveModulo (m + signOf (dy) + 3, 3);
            relaxedStore (s.fft.show_fft, m < 2 ? 1 : 0);
            s.fft.fft_only = m == 0 ? 1 : 0;
            refreshCell (CELL_FFT);
            s.refresh_layout = 1;
            break;
        }

        case CELL_IMG:
            // Spectrogram alpha moves by dy × k, clamped to RANGE_SPECTRO_ALPHA, and the FFT is
            // marked for redraw.
            s.fft.spectro.alpha = clampToRange (s.fft.spectro.alpha + dy * k, RANGE_SPECTRO_ALPHA);
            s.fft.redraw = 1;
            refreshCell (CELL_IMG);
            repaint();
            break;

        default:
            break;
    }
}
