// What the editor paints over all its children: the fading highlights, the snapshot, the
// two icons, the preset-conflict banner, the "Disabled" banner of a non-live editor, the
// drag grips and the FPS readout. The first paint also measures the monitor's rate.
#include "editor/plugin_editor.h"
#include "engine/data_manager.h"
#include "engine/setting_ranges.h"
#include "engine/sound_store.h"
#include "platform/display.h"

void TFLASH::draw (juce::Graphics& g, juce::Component* component)
{
    if (counter == -1)
        return;

    ++counter;
    // Fade factor: counter runs from 1 to frame_limit, so with frame_limit 10 and counter 5, c is
    // 0.5 and alpha about 89 of 255; jmax keeps a zero frame_limit from dividing by zero.
    const float c = juce::jlimit (0.0f, 1.0f, 1.0f - (float) counter / (float) juce::jmax (1, frame_limit));
    const float a = 0.7f * c;
    const juce::uint8 alpha = a <= 0.0f ? 0 : (a >= 1.0f ? 255 : (juce::uint8) juce::roundToInt (a * 255.0f));
    const auto colour = juce::Colour::fromHSV (hue, 0.9f, 1.0f, 1.0f).withAlpha (alpha);
    const int w = outline_width;

    // Each rectangle gets three outlines at widths w, w/2 and w/4 (integer division) and a fill at
    // 0.3 × c opacity.
    for (const auto& r : rects)
    {
        g.setColour (colour);
        g.drawRect (r, (float) w);
        g.drawRect (r, (float) (w / 2));
        g.drawRect (r, (float) (w / 4));
        g.setOpacity (c * 0.3f);
        g.fillRect (r);
        // Repainting the rectangle plus its outline width brings another paint, and so another
        // call here, until the fade ends.
        if (component != nullptr)
            component->repaint (r.expanded ((float) w).getSmallestIntegerContainer());
    }

    // After the last frame the flash goes idle (-1) and forgets its rectangles, so the next add
    // starts clean.
    if (counter > frame_limit)
    {
        counter = -1;
        rects.clearQuick();
    }
}

void TrelvikAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    // Order decides what covers what: the Disabled banner fills content_area after the flash,
    // snapshot, icons and conflict banner, leaving only the grips and the FPS readout over it.
    store->flash.draw (g, this);

    drawSnapshot (g);
    drawExtraIcons (g);
    drawPresetConflict (g);
    drawInactiveBanner (g);
    followAutoHz (g);

    placeGrips();
    // Grip outlines show only while the pointer is within 4 pixels of the scope's right edge.
    if (std::abs (scope.getRight() - mouse_pos.x) < 4)
    {
        g.setColour (juce::Colour (0xff404040));
        g.drawRect (meters_grip, 1);
        g.drawRect (split_grip, 1);
    }

    if (refresh_measure_pending)
        measureMonitorRate();

    drawFpsReadout (g);
}

void TrelvikAudioProcessorEditor::placeGrips()
{
    // Both 8×8 grips end at the right panel's left edge: the meters grip centred on the divider in
    // editor coordinates, the split grip centred on the waveform layer's bottom.
    const int rx = right_panel.getX();
    const auto divider = right_panel.divider.translated (0, right_panel.getY());
    meters_grip = { rx - 4 - 4, divider.getY() + divider.getHeight() / 2 - 4, 8, 8 };
    const int wb = getLocalArea (&scope, scope.wave_layer.getBoundsInParent()).getBottom();
    split_grip = { rx - 4 - 4, wb - 4, 8, 8 };
}

void TrelvikAudioProcessorEditor::measureMonitorRate()
{
    // Once per editor; a window moved to another monitor keeps the first rate.
    refresh_measure_pending = false;
    // Without a rate from the platform the pacer keeps its current one.
    if (auto hz = platform::monitorRefreshHz (*this))
        pacer.monitor_refresh_hz = *hz;
}

void TrelvikAudioProcessorEditor::drawSnapshot (juce::Graphics& g)
{
    auto& snapshot = store->snapshot;
    if (! snapshot.pending)
        return;

    // The hint line is drawn even before any capture; pointer handling treats a left press above y
    // 15 as the save.
    if (snapshot.image.isValid())
        g.drawImage (snapshot.image, content_area.toFloat(), juce::RectanglePlacement::stretchToFit);
    g.setColour (store->skin_main.getColour (17));
    g.drawText ("- snapshot image - right click in button to show/hide, or click here to save .png ",
                content_area, juce::Justification::topLeft, true);
}

void TrelvikAudioProcessorEditor::drawExtraIcons (juce::Graphics& g)
{
    if (! store->show_extra_icons)
        return;

    const auto& icons = store->icons;
    g.setColour (juce::Colour (fullscreen_icon_hovered ? 0xffaaaaaa : 0x90808080));
    g.strokePath (icons.fullscreen_icon, juce::PathStrokeType (1.0f),
                  juce::AffineTransform::translation ((float) fullscreen_icon.getX() + 1.0f, (float) fullscreen_icon.getY() - 1.0f));
    g.setColour (juce::Colour (snapshot_icon_hovered ? 0xffaaaaaa : 0x80707070));
    g.fillPath (icons.snapshot_icon,
                juce::AffineTransform::translation ((float) snapshot_icon.getX(), (float) snapshot_icon.getY()));

    if (fullscreen_icon_hovered || snapshot_icon_hovered)
    {
        // Painting a hovered icon also sets the shared hover flag, not only the pointer handlers.
        store->icons_hovered = 1;
        g.setColour (juce::Colour (0x80707070));
        g.fillRect (fullscreen_icon_hovered ? fullscreen_icon : snapshot_icon);
    }
}

void TrelvikAudioProcessorEditor::drawPresetConflict (juce::Graphics& g)
{
    // Only the banner is drawn here; a press on it or elsewhere is handled by mouseDown.
    if (! store->preset_guard.conflict)
        return;

    // This rectangle is what handlePresetConflictPress tests, so the clickable area follows the
    // last paint.
    conflict_banner = { content_area.getX(), content_area.getY(), 200, 35 };
    g.setColour (juce::Colour (0x80202020));
    g.fillRect (conflict_banner);

    const auto colour = store->skin_main.getColour (17);
    g.setColour (colour);
    g.setFont (store->fonts.font_12_bold_italic.withHeight (13.0f));
    g.drawMultiLineText (store->preset_guard.banner, conflict_banner.getX() + 5, 15,
                         content_width, juce::Justification::left, 0.0f);
    g.drawRect (conflict_banner, 1);
}

void TrelvikAudioProcessorEditor::drawInactiveBanner (juce::Graphics& g)
{
    if (active)
        return;

    g.setColour (juce::Colour (0xff303030));
    g.fillRect (content_area);

    // Clamping writes back before main indexes slots, keeping the index inside RANGE_POSITION_ID.
    store->main_instance = clampToRange ((int64_t) store->main_instance, RANGE_POSITION_ID);
    const int main = store->main_instance;
    const auto text = "Disabled - Clic to activate as main instance.(current: " + juce::String (main) + " "
                      + store->slots[main].name + " )";
    g.setColour (juce::Colour (0xff909000));
    g.drawText (text, content_area, juce::Justification::centred, true);
}

// Exponential average of the instantaneous rate: at 60 and 10 ms elapsed, f is 100, giving 63.2;
// zero elapsed pulls toward 0.
double TrelvikAudioProcessorEditor::smoothFps (double average, double elapsedMs) noexcept
{
    const double f = elapsedMs > 0.0 ? 1000.0 / elapsedMs : 0.0;
    return average + 0.08 * (f - average);
}

juce::String TrelvikAudioProcessorEditor::fpsText (double average)
{
    // Truncates and pads to three digits: 63.2 gives " FPS 063".
    return " FPS " + juce::String ((int) average).paddedLeft ('0', 3);
}

void TrelvikAudioProcessorEditor::drawFpsReadout (juce::Graphics& g)
{
    if (! store->show_fps)
        return;

    const double now = juce::Time::getMillisecondCounterHiRes();
    // Elapsed time is between overlay paints, so the readout shows the editor's paint rate.
    fps_average = smoothFps (fps_average, now - last_overlay_ms);
    last_overlay_ms = now;
    const auto text = fpsText (fps_average);

    juce::GlyphArrangement glyphs;
    // Fitted with its bottom 15 pixels above the editor's, then moved down 12: the text ends 3
    // pixels above the bottom and 10 from the right.
    glyphs.addFittedText (juce::Font (12.0f), text, 0.0f, -15.0f, (float) (getWidth() - 10), (float) getHeight(),
                          juce::Justification::bottomRight, 3, 0.0f);
    glyphs.moveRangeOfGlyphs (0, -1, 0.0f, 12.0f);

    const auto bounds = glyphs.getBoundingBox (0, -1, true).getSmallestIntegerContainer();
    // The backing box pads the glyphs by 4 pixels left and right and 2 top and bottom.
    fps_box = { bounds.getX() - 4, bounds.getY() - 2,
                juce::jmax (0, bounds.getWidth() + 8), juce::jmax (0, bounds.getHeight() + 4) };

    g.setColour (store->skin_main.getColour (13));
    g.fillRect (fps_box);
    g.setColour (store->skin_main.getColour (14));
    glyphs.draw (g);
}
