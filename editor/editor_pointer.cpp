// Pointer handling. The editor listens to the events of all its nested children, so these
// handlers see every move, press, drag and release in the whole editor: they drive the
// icons, the snapshot, the preset-conflict box, the waveform/spectrum split, the meters
// split, the main-instance choice and the drag tracker. Children handle an event before
// the editor sees it, so they read the tracker's values of the previous event.
#include "editor/plugin_editor.h"
#include "engine/data_manager.h"
#include "engine/setting_ranges.h"
#include "engine/sound_store.h"
#include "views/kiv_kh.h"
#include "views/split_shares.h"
#include "widgets/modal_dialog.h"

void TrelvikAudioProcessorEditor::noteMouseActivity()
{
    store->mouse_active = 1;
    if (cache != nullptr)
        cache->resizing = 1;   // the cached image is not re-created while the pointer is busy
    mouse_moving = 1;
    mouse_moved_ms = frameClockMs();
}

void TrelvikAudioProcessorEditor::updateHover (juce::Point<int> p)
{
    auto& overlay = scope.overlay;
    auto& resizer = scope.resizer;
    const int scopeRight = scope.getRight();

    const bool inGripStrip = p.x >= split_grip.getX() - 2 && p.x <= split_grip.getRight() + 2
                             && p.y >= -2 && p.y < content_height + 2;
    if (inGripStrip)
    {
        const bool overSplit = split_grip.expanded (2).contains (p);
        const bool overMeters = meters_grip.expanded (2).contains (p);

        if (overMeters)
            resizer.cursor = juce::MouseCursor::BottomLeftCornerResizeCursor;
        right_panel.divider_hover = overMeters ? 1 : 0;
        right_panel.repaint (right_panel.divider);

        if (overSplit)
        {
            resizer.cursor = overMeters ? juce::MouseCursor::UpDownLeftRightResizeCursor
                                        : juce::MouseCursor::TopLeftCornerResizeCursor;
            overlay.strip_hot = 1;
            overlay.repaintReadout();
        }
        else
        {
            overlay.strip_hot = 0;
            overlay.repaintReadout();
            if (! overMeters)
                resizer.cursor = juce::MouseCursor::LeftRightResizeCursor;
        }
    }
    else
    {
        const bool besideMetersGrip = p.x > scopeRight && p.x >= juce::jmin (content_width, meters_grip.getX())
                                      && p.x <= getWidth() && p.y >= meters_grip.getY() && p.y < meters_grip.getBottom();
        if (! besideMetersGrip && right_panel.divider_hover)
        {
            right_panel.divider_hover = 0;
            right_panel.repaint (right_panel.divider);
        }
        if ((p.x > scopeRight || store->split_hovered == 0) && overlay.strip_hot)
        {
            overlay.strip_hot = 0;
            overlay.repaintReadout();
        }
    }

    if (p.x <= scopeRight && store->split_present)
    {
        const int waveBottom = getLocalArea (&scope, scope.wave_layer.getBoundsInParent()).getBottom();
        store->split_hovered = std::abs (p.y - waveBottom) < 8 ? 1 : 0;
        if (store->split_hovered)
        {
            setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
            overlay.repaint();
            split_drag_active = mouse_down;
            if (mouse_down && cache != nullptr)
                cache->resizing = 1;
        }
    }
}

void TrelvikAudioProcessorEditor::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo (this).getPosition();
    mouse_pos = p;
    updateHover (p);

    if (! store->show_extra_icons)
        return;

    const uint8_t wasHovered = store->icons_hovered;
    fullscreen_icon_hovered = fullscreen_icon.contains (p) ? 1 : 0;
    snapshot_icon_hovered = snapshot_icon.contains (p) ? 1 : 0;
    store->icons_hovered = (fullscreen_icon_hovered || snapshot_icon_hovered) ? 1 : 0;

    if (fullscreen_icon_hovered)
        record->message ("full screen: hide/show buttons bar.", 0);
    else if (snapshot_icon_hovered)
        record->message ("Capture: Lclic: takes a snapshot image. Rclic: Toggle snapshot image on/off.", 0);

    if (store->icons_hovered != wasHovered)
        repaint();
}

void TrelvikAudioProcessorEditor::mouseExit (const juce::MouseEvent& e)
{
    // Every child's exit comes here too; only a pointer that left the editor altogether
    // (the icons sit one pixel below its top edge) takes the icons' hover with it, which
    // would otherwise hide the crosshair and read-outs of every instance.
    const auto* under = e.source.getComponentUnderMouse();
    if (under != nullptr && (under == this || isParentOf (under)))
        return;
    const uint8_t wasHovered = store->icons_hovered;
    fullscreen_icon_hovered = snapshot_icon_hovered = 0;
    store->icons_hovered = 0;
    if (wasHovered)
        repaint();
}

bool TrelvikAudioProcessorEditor::handleIconPress (const juce::MouseEvent& e, juce::Point<int> p)
{
    auto& snapshot = store->snapshot;
    store->icons_hovered = 0;

    if (fullscreen_icon.contains (p))
    {
        store->icons_hovered = 1;
        toggleFullScreen();
        return true;
    }

    if (snapshot_icon.contains (p))
    {
        store->icons_hovered = 1;
        if (e.mods.isRightButtonDown())
        {
            // Before any capture there is nothing to show.
            if (snapshot.image.isValid())
            {
                snapshot.pending = snapshot.pending ? 0 : 1;
                repaint();
            }
            return true;
        }
        if (e.mods.isLeftButtonDown())
        {
            snapshot.pending = 0;
            snapshot.image = createComponentSnapshot (getLocalBounds(), true, 1.0f);
            snapshot.pending = 1;
            repaint();
        }
        return true;
    }

    // A shown snapshot: a press on its hint line saves it, any other press hides it.
    if (snapshot.pending && e.mods.isLeftButtonDown())
    {
        if (p.y < 15)
        {
            snapshot.save (this, snapshot_chooser);
            return false;
        }
        snapshot.pending = 0;
        repaint();
    }
    return false;
}

void TrelvikAudioProcessorEditor::handlePresetConflictPress (juce::Point<int> p)
{
    auto& guard = store->preset_guard;
    if (! guard.conflict)
        return;

    if (! conflict_banner.contains (p))
    {
        // Any click elsewhere dismisses the banner.
        guard.clearConflict();
        repaint();
        return;
    }
    if (guard.dialog_shown)
        return;

    guard.dialog_shown = 1;
    // The store outlives every editor: the conflict is cleared however the box goes, by its
    // button or with this editor.
    juce::Component::SafePointer<TrelvikAudioProcessorEditor> safe (this);
    showMessageBox (this, juce::MessageBoxIconType::InfoIcon, "Detected 2 or more instances received same preset.",
                    guard.help_text, [safe]
    {
        getSoundStore()->preset_guard.clearConflict();
        if (auto* editor = safe.getComponent())
            editor->repaint();
    });
}

void TrelvikAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo (this).getPosition();
    mouse_down = 1;
    mouse_pos = p;

    handlePresetConflictPress (p);

    if (store->show_extra_icons && handleIconPress (e, p))
        return;

    updateHover (p);
    meters_grip_hovered = meters_grip.contains (p) ? 1 : 0;
    split_grip_hovered = split_grip.contains (p) ? 1 : 0;

    drag_tracker.reset ((int32_t) e.position.x, (int32_t) e.position.y);

    // Any press makes this editor's instance the main one; the next acting tick activates it.
    claimMainInstance();
}

void TrelvikAudioProcessorEditor::mouseDrag (const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo (this).getPosition();
    drag_tracker.update ((int32_t) e.position.x, (int32_t) e.position.y, content_width, content_height);

    bool acted = false;
    if (meters_grip_hovered)
    {
        mouse_pos = p;
        const float share = (float) p.y / (float) (scope.getY() + scope.getHeight());
        store->meters_split = clampToRange (share, RANGE_METERS_SPLIT);
        right_panel.divider_hover = 1;
        right_panel.divider_drag = 1;
        right_panel.layoutMeters();
        right_panel.repaint();
        setMouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor);
        acted = true;
    }

    if (split_grip_hovered)
    {
        split_drag_active = 1;
        setMouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor);
        scope.overlay.repaintReadout();
        acted = true;
    }

    if (split_drag_active)
    {
        store->split_dragging = 1;
        setMouseCursor (split_grip_hovered ? juce::MouseCursor::UpDownLeftRightResizeCursor
                                           : juce::MouseCursor::UpDownResizeCursor);
        // The split line goes to the pointer: the waveform layer is as high as the pointer
        // lies below the layers' top.
        const auto layers = getLocalArea (&scope, scope.layers_area);
        store->wave_split = waveSplitShare (layers.getHeight(), p.y - layers.getY());
        record->message (juce::String (store->wave_split, 2), 0);
        layoutLayers();
        scope.overlay.repaintReadout();
        acted = true;
    }

    if (! acted)
        return;
    placeGrips();
    repaint();
}

void TrelvikAudioProcessorEditor::mouseUp (const juce::MouseEvent&)
{
    mouse_down = 0;

    if (meters_grip_hovered)
    {
        meters_grip_hovered = 0;
        right_panel.divider_hover = 0;
        right_panel.divider_drag = 0;
        right_panel.repaint();
    }
    split_grip_hovered = 0;

    if (split_drag_active)
    {
        split_drag_active = 0;
        store->split_dragging = 0;
        store->split_hovered = 0;
        layoutLayers();
        if (cache != nullptr && cache->resizing)
        {
            cache->resizing = 0;
            cache->resizeImage();
            scope.wave_layer.repaint();
        }
        repaintScope (false);
        scope.overlay.repaint();
    }

    if (right_panel.divider_hover == 1)
    {
        right_panel.divider_hover = 0;
        right_panel.divider_drag = 0;
        right_panel.repaint();
    }
}

void TrelvikAudioProcessorEditor::toggleFullScreen()
{
    // One home for the flag and the relayout: the overlay's (its CTRL double click does the same).
    scope.overlay.toggleFullScreen();
    repaint();
}
