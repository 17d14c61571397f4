// A horizontal level line drawn at +-gain of full scale: the waveform layer's extra dB
// lines and the overlay's reference line. Plain record; message thread.
#pragma once

#include <juce_core/juce_core.h>

struct TDB_LINE
{
    float y_top = 50.0f;
    float y_bottom = 0.0f;
    float db = -6.02f;
    float gain = 0.5f;
    float alpha = 0.5f;
    juce::String label { "-6.02" };
};
