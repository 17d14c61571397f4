// The frame tick: nothing repaints on its own. Each vertical blank passes the pacer; an
// acting frame takes the requests the audio threads and the views raised, decides whether
// this editor is the live one, and repaints exactly the regions that changed.
#include "editor/plugin_editor.h"
#include "engine/data_manager.h"
#include "engine/setting_ranges.h"
#include "engine/relaxed.h"
#include "engine/sound_store.h"
#include "views/kiv_kh.h"

void TrelvikAudioProcessorEditor::frameTick()
{
    frameTickAt (frameClockMs());
}

bool TrelvikAudioProcessorEditor::frameTickAt (int64_t now)
{
    if (! pacer.tick (now, store->refresh_rate))
        return false;

    if (store->settings_changed.take())
        store->resizeSpectrograms (-1);
    // An audio thread's tempo change asks for the same resize through a request.
    serviceSpectrogramResize (*store);

    if (store->fft.show_fft && relaxedLoad (store->repaint_all))
        markSpectraToDraw (*store);

    updateFrame();
    return true;
}

void TrelvikAudioProcessorEditor::updateFrame()
{
    // 1. Pointer activity ends 250 ms after the last stamp: the cached image follows the new size.
    if (mouse_moving && scope.constrainer.resizing == 0 && frameClockMs() - mouse_moved_ms > 250)
    {
        mouse_moving = 0;
        store->mouse_active = 0;
        if (cache->resizing)
        {
            cache->resizing = 0;
            cache->resizeImage();
            repaintScope (false);
        }
        updateSplitRatios();
    }

    // 2. The first frame after the store came up names the first visible editor's instance main.
    if (store->editor_tracker.main_pick_pending)
    {
        for (int id = 0; id < POSITION_COUNT; ++id)
        {
            const auto& slot = store->slots[id];
            auto* data = slot.data.load();
            if (! slot.in_use || data == nullptr || data->editor == nullptr || ! data->hasPosition())
                continue;
            auto* top = data->editor->getTopLevelComponent();
            if (top != nullptr && top->isVisible())
            {
                store->main_instance = data->instance_index % POSITION_COUNT;
                store->editor_tracker.main_pick_pending = 0;
                break;
            }
        }
    }

    // 3.
    if (store->instances_changed.pending() && instances_setup.isVisible())
        instances_setup.repaint();

    // 3b. A restore's "Use Open GL": every open editor follows it. An editor whose page
    // toggle is waiting for its menus to close switches when its own delay ends.
    if (store->opengl_change_pending.pending() && ! gl_switch_timer.isTimerRunning()
        && store->opengl_change_pending.take())
        followOpenGLSettingEverywhere();

    // 4. A 129th instance stops every editor here; the overlay shows the warning.
    if (store->max_instances_reached.load())
        return;

    // 5. - 6. Size and fonts from a freshly applied state block or skin (live editor only).
    // The requests are asked first: isShowing() asks the X server (a round trip that reads
    // waiting input into the client's queue, where the message loop does not see it until
    // the next event arrives), so it is asked only when a request is there. Taken before the
    // block is read: a restore meanwhile raises it again for the next frame.
    if (record->preset_applied.pending() && active && isShowing() && record->preset_applied.take())
    {
        const auto& view = record->preset.view;
        store->wave_split = clampToRange (view.wave_split, RANGE_WAVE_SPLIT);
        store->scope_width = clampToRange (view.scope_width, RANGE_SCOPE_WIDTH);
        const int width = getWidth(), height = getHeight();
        setSize (clampToRange ((int64_t) record->preset.editor_width, RANGE_EDITOR_WIDTH),
                 clampToRange ((int64_t) record->preset.editor_height, RANGE_EDITOR_HEIGHT));
        // The size the editor has already lays out nothing: the new shares would stay
        // unshown, and the next split press would take the old pixels back as shares.
        if (getWidth() == width && getHeight() == height)
            layoutEditor();
        scope.zoom_vertical.setRange (0.0, 1.0);
        scope.zoom_vertical.repaint();
        const float textScale = record->ui_scale * store->skin_main.text_scale;
        toolbar.menu_scale = textScale;
        store->fonts.setScale (textScale);
        return;
    }
    if (record->skin_loaded.pending() && active && isShowing() && record->skin_loaded.take())
        store->fonts.setScale (store->skin_main.text_scale * record->ui_scale);

    // 7. - 9. Requests of the views and menus, taken by the live editor.
    if (relaxedLoad (store->refresh_toolbar) && active)
    {
        relaxedStore (store->refresh_toolbar, 0);
        toolbar.refreshCells();
    }
    if (store->refresh_layout && active)
    {
        store->refresh_layout = 0;
        layoutLayers();
        relaxedStore (store->redraw_waves, 1);
        scope.repaintLayers();
    }
    if (store->meters_visibility_changed && active)
    {
        store->meters_visibility_changed = 0;
        auto& corro = right_panel.corrolometer;
        auto& vu = right_panel.vu_meter;
        if (corro.isVisible() != (store->show_corrolometer != 0))
            corro.setVisible (store->show_corrolometer != 0);
        if (vu.isVisible() != (store->show_vu_meter != 0))
            vu.setVisible (store->show_vu_meter != 0);
        right_panel.layoutMeters();
    }

    // 10. Capture in every instance runs while some editor shows.
    if (store->editor_tracker.any_editor_open.load() == 0 && isShowing() && ownsPosition())
    {
        store->slots[record->instance_index].editor_shown = 1;
        store->editor_tracker.any_editor_open = 1;
    }

    // 11. - 13. Exactly the editor of the main instance is live.
    store->main_instance = clampToRange ((int64_t) store->main_instance, RANGE_POSITION_ID);
    if (! ownsPosition() || store->main_instance != record->instance_index)
    {
        if (active)
        {
            setEnabled (false);
            setChildrenVisible (false);
            repaint();
        }
        active = 0;
        return;
    }
    if (! active)
    {
        setEnabled (true);
        setChildrenVisible (true);
        instances_setup.toFront (false);
        instances_setup.setVisible (false);
        relaxedStore (store->redraw_waves, 1);
        toolbar.refreshCells();
        toolbar.repaint();
        layoutLayers();
        repaint();
    }
    active = 1;

    // An audio thread's MIDI note asked for a highlight; only this thread may add it.
    store->flash.takeAudioRequest (this);

    // 14. - 18.
    scope.overlay.updatePeakCross();
    scope.overlay.updateMouseLevel (true);
    if (relaxedLoad (store->view.layout_changed))
    {
        relaxedStore (store->view.layout_changed, 0);
        layoutLayers();
    }
    invalidateViews();
    if (store->show_fps)
        repaint (fps_box);
    if (send_setup_back)
    {
        send_setup_back = 0;
        instances_setup.toBack();
        instances_setup.setVisible (false);
    }
}

void TrelvikAudioProcessorEditor::invalidateViews()
{
    // 1. The instances manager covers the display.
    if (store->sets.sets_view == 0 && instances_setup.isVisible())
        return;

    auto& fft = store->fft;
    auto& overlay = scope.overlay;
    auto& waves = scope.wave_layer;

    if (fft.show_fft && fft.fft_only)
    {
        // 2. Spectrum alone: no waveform to plan, but the peak holds still restart each sweep.
        scope.zoom.scroll = store->scroll;
        overlay.followSweep();
    }
    else
    {
        // 3. The write head's progress.
        scope.zoom.scroll = store->scroll;
        const int bottom = waves.getBottom();
        const auto area = store->view.is_stack ? content_area : waves.getBounds();
        cache->scroll = store->scroll;
        overlay.updatePlayPosition();
        if (store->scroll)
        {
            waves.repaint();
            relaxedStore (store->redraw_waves, 0);
            cache->zoom_start = (float) scope.zoom.start;
            cache->zoom_end = (float) scope.zoom.end;
            overlay.scroll_offset = cache->next_offset;
        }

        // 4. The band it crossed (or everything), stretched down to the waveform bottom.
        const bool full = relaxedLoad (store->forced_all_paint) || relaxedLoad (store->redraw_waves);
        const auto r = record->dirty_region.planRepaint (area, bottom, content_width, full);
        if (! r.isEmpty())
        {
            waves.repaint (r);
            overlay.repaint (r);
        }
    }

    // 5. Spectrum and spectrogram.
    if (fft.show_fft)
    {
        auto& spectrum = scope.fft_layer;
        for (auto& rect : spectrum.updateDirtyRegion())
            spectrum.repaint (rect);
        if (spectrum.valuesBoxShown() && fft.show_values)
            spectrum.repaint (spectrum.readout_box);
        const auto& spectro = fft.spectro;
        if (spectro.show && spectro.only && (spectro.scroll || spectro.realtime) && overlay.spectroReadoutShown())
            overlay.repaint (overlay.spectro_readout_box);
    }

    // 6. - 7. Meters.
    auto& corro = right_panel.corrolometer;
    if (corro.isVisible())
        corro.repaint();

    auto& vu = right_panel.vu_meter;
    if (store->vu_redraw)
    {
        store->vu_redraw = 0;
        vu.repaint();
    }
    else
    {
        auto r = vu.bar_rect;
        if (vu.isTransformed())
        {
            // A rotated meter's bar lies along its long side; widen to cover the turn.
            r.setRight (juce::jmax (r.getX(), (int) ((float) r.getRight() * 1.2f)));
            r.setBottom (juce::jmax (r.getY(), (int) ((float) r.getBottom() * 1.1f)));
        }
        else
        {
            r.setRight (juce::jmax (r.getX(), vu.getWidth()));
        }
        vu.repaint (r);
    }

    // 8. Loudness block.
    if (store->dsp.show_lufs)
        overlay.repaint (overlay.loudness_box.toNearestInt());
}

void TrelvikAudioProcessorEditor::repaintScope (bool clearImage)
{
    // Outside scroll mode the layer's repaint below clears and re-renders everything anyway;
    // in scroll mode only the full invalidation makes the layer render the whole ring.
    if (store->scroll || clearImage)
    {
        cache->scroll = store->scroll;
        cache->invalidateFull();
    }
    record->dirty_region.setFull();
    scope.wave_layer.repaint();
}

void TrelvikAudioProcessorEditor::setChildrenVisible (bool visible)
{
    for (auto* child : getChildren())
        child->setVisible (visible);
    relaxedStore (store->repaint_all, 1);
    repaint();
}
