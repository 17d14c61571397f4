/*
 * Draws the goniometer. Each paint reads the meter source and the store's corro settings, blurs
 * and fades last frame's persistence image, and plots the newest samples into it. It then draws
 * the image turned and zoomed, strokes the trail, steps the shared width and pan averages, and
 * draws their two bars. The mouse handlers only change store->corro_scale, which the next paint
 * reads. Blur and fade run before plotting, so the new dots keep their full alpha for one frame.
 */
#include "views/corrolometer.h"

#include "engine/data_manager.h"
#include "engine/setting_ranges.h"
#include "engine/sound_store.h"
#include "views/corro_maths.h"
#include "views/direct_pixels.h"

CORROLOMETER::CORROLOMETER()
    : store (getSoundStore())
{
    setOpaque (true);
}

void CORROLOMETER::mouseEnter (const juce::MouseEvent&)
{
    // record may be null, in which case no help line is shown.
    if (record != nullptr)
        record->message ("Corrolometer, shows LR phase coherence / pan / stereowidth. Wheel: zoom. Rclick: reset zoom.", 0);
    if (on_mouse_enter)
        on_mouse_enter();
}

void CORROLOMETER::mouseDown (const juce::MouseEvent& e)
{
    // A right press resets the zoom, but it still records the pointer so that a following drag
    // starts from here.
    if (e.mods.isRightButtonDown())
        store->corro_scale = RANGE_CORRO_SCALE.fallback;
    last_x = (float) (int) e.position.x;
    last_y = (float) (int) e.position.y;
}

void CORROLOMETER::mouseDrag (const juce::MouseEvent& e)
{
    // Dragging right or down enlarges; the frame tick repaints.
    const float x = (float) (int) e.position.x, y = (float) (int) e.position.y;
    const float scale = clampToRange (store->corro_scale, RANGE_CORRO_SCALE);
    // Dragging 10 pixels right and 5 down adds 0.02 × 15 = 0.3 before the range clamp.
    store->corro_scale = clampToRange (scale + 0.02f * ((x - last_x) + (y - last_y)), RANGE_CORRO_SCALE);
    last_x = x;
    last_y = y;
}

void CORROLOMETER::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const float scale = clampToRange (store->corro_scale, RANGE_CORRO_SCALE);
    store->corro_scale = clampToRange (scale + 0.4f * wheel.deltaY, RANGE_CORRO_SCALE);
}

void CORROLOMETER::resized()
{
    area = getLocalBounds();
    width = getWidth();
    height = getHeight();
    // A width of 85 gives 1.0; anything from 128 up is held at 1.5.
    text_scale = juce::jlimit (0.7f, 1.5f, (float) width / 85.0f);
}

void CORROLOMETER::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    // Views of 4 pixels or less on either side draw nothing.
    if (W <= 4 || H <= 4)
        return;

    const auto& skin = store->skin_main;
    const auto source = meterSource (*store);
    const juce::Colour plot = source.colour;
    const float scale = clampToRange (store->corro_scale, RANGE_CORRO_SCALE);
    const float decay = clampToRange (store->corro_decay, RANGE_CORRO_DECAY);
    const int samples = clampToRange (store->corro_samples, RANGE_CORRO_SAMPLES);
    const bool glow = store->corro_glow != 0;

    // 1. - 2. Background and the cross.
    // Both fills blend over what lies below (the meter paints no opaque base): one pass.
    fillRectInTurnDirect (g, getLocalBounds(), { skin.getColour (COLOUR_BACKGROUND).withAlpha ((uint8_t) 0x80),
                                                 juce::Colour (0xAA202020) });
    g.setColour (skin.getColour (COLOUR_GRID));
    g.fillRect (W / 2, 0, 1, H);
    g.fillRect (0, H / 2, W, 1);

    // 3. - 5. The trail: blurred (glow), faded, then the newest dots on top.
    if (glow)
        corroGlowBlur (persistence, blur_shift);
    // A decay of 0.1 keeps 90 % of every alpha per paint.
    persistence.multiplyAllAlphas (1.0f - decay);
    juce::Path path;
    const auto sums = corroPlot (source, samples, plot, persistence, path);

    // 6. - 9.
    const auto T = corroTransform (scale, W, H);
    // Mostly transparent: the rows of it with nothing to show are passed over.
    if (! g.getClipBounds().isEmpty() && ! drawSparseImageTransformed (g, persistence, T))
        g.drawImageTransformed (persistence, T);
    // A scale of 1 gives a 1-pixel line; each extra unit of zoom adds half a pixel.
    const float thickness = 0.5f * scale + 0.5f;
    // Full-saturation, full-brightness cyan with its hue replaced by the plot colour's hue.
    const auto glowColour = juce::Colour (0xFF00FFFF).withHue (plot.getHue());
    if (glow)
    {
        // The trail is also stroked into the image in image coordinates (no transform), so that
        // the next paint's blur spreads it as glow.
        juce::Graphics trail (persistence);
        trail.setColour (glowColour);
        trail.strokePath (path, juce::PathStrokeType (thickness));
    }
    g.setColour (glowColour);
    g.strokePath (path, juce::PathStrokeType (thickness), T);

    // 10. - 11.
    corroUpdateAverages (sums);
    drawMeterRows (g, plot);
}

void CORROLOMETER::drawMeterRows (juce::Graphics& g, juce::Colour plot)
{
    const int W = getWidth(), H = getHeight();
    const float k = text_scale;
    const int B = (int) (80.0f * k);
    const int R = (int) (15.0f * k);
    const int barX = W - B - 5;
    g.setFont (juce::Font (12.0f * k));

    struct Row { float value; const char* left; const char* right; };
    const Row rows[2] = { { corro_width_avg, "S", "M" }, { corro_pan_avg, "L", "R" } };
    // With H 200 and R 15, the first bar's top is at 84 and the second at 100.
    int y = (int) ((float) H * 0.5f - (float) R - 1.0f);
    for (const auto& row : rows)
    {
        const juce::Rectangle<int> box (barX, y, B, R);
        g.setColour (store->skin_main.getColour (COLOUR_BACKGROUND).withAlpha ((uint8_t) 0x80));
        g.fillRect (box);
        g.setColour (plot.withAlpha ((uint8_t) 0x20));
        g.fillRect (box);

        const int centre = barX + B / 2;
        // A value of −1 puts end at barX, 0 at the centre and 1 at barX + B; the fill spans from
        // the centre to end.
        const int end = (int) ((float) barX + (row.value + 1.0f) * (float) B * 0.5f);
        g.setColour (plot.withAlpha ((uint8_t) 0x40));
        g.fillRect (juce::jmin (centre, end), y, std::abs (end - centre), R);

        g.setColour (plot);
        g.drawText (juce::String (row.value, 1), box, juce::Justification::centred, true);
        g.drawText (row.left, box, juce::Justification::centredLeft, true);
        g.drawText (row.right, box, juce::Justification::centredRight, true);
        y += (int) (1.1f * (float) R);
    }
}
