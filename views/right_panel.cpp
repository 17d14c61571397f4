/*
 * Lays out and drives the meters panel. metersLayout turns the panel size, the split and the show
 * and orientation settings into rectangles for the correlation meter and the VU meter, plus the VU
 * meter's quarter-turn transform; layoutMeters applies them to the two children. The mouse
 * handlers track a band around the divider below the correlation meter. A drag on that band writes
 * the split into the store and lays the meters out again, and paintOverChildren draws the divider
 * only when both meters are shown.
 */
#include "views/right_panel.h"

#include "engine/setting_ranges.h"
#include "engine/sound_store.h"

namespace
{
    // A child's bounds as fractions of the panel, rounded as the framework's relative bounds are.
    juce::Rectangle<int> relative (int w, int h, float x, float y, float width, float height)
    {
        // For example, w = 200, h = 300 with y = 0.55 gives a top of 165.
        return { juce::roundToInt ((float) w * x), juce::roundToInt ((float) h * y),
                 juce::roundToInt ((float) w * width), juce::roundToInt ((float) h * height) };
    }
}

bool metersLayout (int w, int h, float split, bool showCorrolometer, bool showVuMeter, int orient,
                   TMETERS_LAYOUT& layout)
{
    if (h <= 0)
        return false;
    const float s = clampToRange (split, RANGE_METERS_SPLIT);
    // d is 4 pixels as a fraction of the height: h = 400 gives 0.01. The correlation meter then
    // ends at s - d and the VU meter starts at s + d.
    const float d = 4.0f / (float) h;

    // Rotation of the VU meter: vertical, horizontal, or by the room below the divider.
    const int o = clampToRange (orient, RANGE_VU_ORIENT);
    // room is the width over the height left below the split: w = 100, h = 400, s = 0.5 gives 0.5.
    // In automatic mode this is below the 0.7 limit used with the correlation meter shown, so the
    // meter is rotated.
    const float room = (float) w / ((1.0f - s) * (float) h);
    const bool rotated = o == 0 || (o == 2 && room < (showCorrolometer ? 0.7f : 0.5f));

    float vuTop = s + d;
    if (showCorrolometer && showVuMeter)
        layout.corrolometer = relative (w, h, 0, 0, 1, s - d);
    else if (showCorrolometer)
        layout.corrolometer = relative (w, h, 0, 0, 1, 1);
    else if (showVuMeter)
    {
        // With only the VU meter shown, the correlation meter's rectangle is still set but is not
        // visible, and the VU meter starts at 70% of the height.
        layout.corrolometer = relative (w, h, 0, 0, 1, 0.5f);
        vuTop = 0.7f;
    }
    else
        layout.corrolometer = relative (w, h, 0, 0, 1, 1);

    layout.vu_meter = relative (w, h, 0, vuTop, 1, 0.25f);
    layout.vu_transform = {};
    layout.vu_rotated = rotated;
    if (rotated)
    {
        // The rotated meter spans from s + d to the bottom, or the whole height without the
        // correlation meter. Its bounds are centred on the origin, and the transform sends (x, y)
        // to (y + W/2, -x + y0 + H/2). For w = 100, h = 400, s = 0.5, this gives bounds {-98, -50,
        // 196, 100}, which fill x 0..100 and y 204..400.
        const int y0 = showCorrolometer ? juce::roundToInt ((float) h * (s + d)) : 0;
        const int H = showCorrolometer ? juce::roundToInt ((float) h * (1.0f - s - d)) : h;
        const int W = w;
        // Long side H, turned so that it runs from the bottom to the top of its area.
        layout.vu_meter = { -H / 2, -W / 2, H, W };
        // A quarter turn by -pi/2, then the move; written out so that it is exact.
        layout.vu_transform = juce::AffineTransform (0.0f, 1.0f, (float) (W / 2), -1.0f, 0.0f, (float) (y0 + H / 2));
    }

    // A panel narrower than 5 pixels shows neither meter.
    layout.corrolometer_visible = showCorrolometer && w >= 5;
    layout.vu_visible = showVuMeter && w >= 5;
    return true;
}

TKIVRight::TKIVRight()
    : store (getSoundStore())
{
    corrolometer.setOpaque (true);
    setOpaque (true);
    corrolometer.setComponentID ("corrolometer");
    vu_meter.setComponentID ("vu_meter");
    addAndMakeVisible (corrolometer);
    addAndMakeVisible (vu_meter);

    // Entering either meter clears the divider's hover and drag state, so the divider does not
    // stay highlighted once the pointer is over a child.
    auto clearDivider = [this]
    {
        divider_hover = 0;
        divider_drag = 0;
        repaint();
    };
    corrolometer.on_mouse_enter = clearDivider;
    vu_meter.on_mouse_enter = clearDivider;
}

TKIVRight::~TKIVRight() = default;

// Applies metersLayout to the children and leaves them unchanged for a panel without height. The
// divider is an 8-pixel band starting at the correlation meter's bottom.
void TKIVRight::layoutMeters()
{
    const int w = getWidth(), h = getHeight();
    TMETERS_LAYOUT layout;
    if (! metersLayout (w, h, store->meters_split, store->show_corrolometer != 0, store->show_vu_meter != 0,
                        store->vu_orient, layout))
        return;

    area = getLocalBounds();
    area_width = w;
    area_height = h;
    corrolometer.setBounds (layout.corrolometer);
    divider = { 0, corrolometer.getBottom(), w, 8 };
    // The transform is cleared before setBounds, so the bounds are set untransformed; the quarter
    // turn, if any, is applied afterwards.
    vu_meter.setTransform ({});
    vu_meter.setBounds (layout.vu_meter);
    vu_meter.setTransform (layout.vu_transform);
    corrolometer.setVisible (layout.corrolometer_visible);
    vu_meter.setVisible (layout.vu_visible);
}

void TKIVRight::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF303030));
}

void TKIVRight::paintOverChildren (juce::Graphics& g)
{
    if (! (store->show_corrolometer && store->show_vu_meter))
        return;
    // The divider follows the correlation meter's current bottom. While dragging, the translucent
    // white is filled twice, which makes it lighter.
    divider.setY (corrolometer.getBottom());
    if (divider_hover)
    {
        g.setColour (juce::Colour (0x20FFFFFF));
        g.fillRect (divider);
        if (divider_drag)
            g.fillRect (divider);
    }
    else
    {
        g.setColour (juce::Colour (0xFF252525));
        g.fillRect (divider);
    }
}

void TKIVRight::mouseMove (const juce::MouseEvent& e)
{
    last_pointer = e.position;
    // The hover band is |y - (bottom + 4)| < 8. With bottom 200, y must lie strictly between 196
    // and 212. Cursor and repaints change only when the hover state flips.
    const uint8_t hover = std::abs (e.position.y - (float) (corrolometer.getBottom() + 4)) < 8.0f ? 1 : 0;
    if (hover == divider_hover)
        return;
    divider_hover = hover;
    setMouseCursor (hover ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
    corrolometer.repaint();
    vu_meter.repaint();
    repaint();
}

void TKIVRight::mouseEnter (const juce::MouseEvent& e)
{
    last_pointer = e.position;
    repaint();
}

void TKIVRight::mouseDown (const juce::MouseEvent& e)
{
    last_pointer = e.position;
    if (divider_hover)
    {
        divider_drag = 1;
        repaint();
    }
}

void TKIVRight::mouseDrag (const juce::MouseEvent& e)
{
    last_pointer = e.position;
    if (! divider_drag || getHeight() <= 0)
        return;
    // The split is the pointer's y as a fraction of the panel height, clamped; y 150 on a
    // 300-pixel panel gives 0.5 before clamping.
    store->meters_split = clampToRange (e.position.y / (float) getHeight(), RANGE_METERS_DIVIDER);
    layoutMeters();
    repaint();
    if (auto* parent = getParentComponent())
        parent->repaint();
}

void TKIVRight::mouseUp (const juce::MouseEvent& e)
{
    last_pointer = e.position;
    // Release always ends the drag and clears the hover.
    divider_hover = 0;
    divider_drag = 0;
    repaint();
}
