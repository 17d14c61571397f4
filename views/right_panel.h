// The meters panel at the right of the editor: the correlation meter above the VU meter
// with a divider between them. Until its drawing and divider drag are built it lays the
// two meters out by the store's split and visibility settings. Message thread only.
#pragma once

#include "views/corrolometer.h"
#include "views/vu_meter.h"

struct TSOUND_STORE;

class TKIVRight : public juce::Component
{
public:
    TKIVRight();
    ~TKIVRight() override;

    TSOUND_STORE* store = nullptr;
    uint8_t divider_hover = 0;
    uint8_t divider_drag = 0;
    juce::Rectangle<int> divider { 0, 0, 1024, 8 };
    CORROLOMETER corrolometer;
    VU_METER vu_meter;

    void layoutMeters();

    void paint (juce::Graphics& g) override;
    void resized() override { layoutMeters(); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TKIVRight)
};
