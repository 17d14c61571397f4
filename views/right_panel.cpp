#include "views/right_panel.h"
#include "engine/sound_store.h"
#include "engine/setting_ranges.h"

TKIVRight::TKIVRight()
    : store (getSoundStore())
{
    setOpaque (true);
    corrolometer.setComponentID ("corrolometer");
    vu_meter.setComponentID ("vu_meter");
    addAndMakeVisible (corrolometer);
    addAndMakeVisible (vu_meter);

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

void TKIVRight::layoutMeters()
{
    const int w = getWidth(), h = getHeight();
    const float split = clampToRange (store->meters_split, RANGE_METERS_SPLIT);
    const int y = juce::roundToInt ((float) h * split);

    divider = { 0, y - 4, w, 8 };
    corrolometer.setBounds (0, 0, w, juce::jmax (0, y - 4));
    vu_meter.setBounds (0, y + 4, w, juce::jmax (0, h - y - 4));
    corrolometer.setVisible (store->show_corrolometer && w >= 5);
    vu_meter.setVisible (store->show_vu_meter && w >= 5);
}

void TKIVRight::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff303030));
}
