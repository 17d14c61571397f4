// The goniometer of the right panel: the newest samples plotted left against right, turned
// by 45 degrees so that a mono signal stands upright, over a fading persistence image, with
// two small bars for the stereo width and the pan. It reads the traces at each paint and
// keeps no audio state beyond its image; the arithmetic lives in views/corro_maths.h.
// Its settings (corro_decay, corro_scale, corro_samples, corro_glow) are store fields.
//
// Message thread only (paint also on the OpenGL render thread under the message lock).
// The frame tick repaints it on every acting frame while it is visible.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

struct DATA_MANAGER;
struct TSOUND_STORE;

class CORROLOMETER : public juce::Component
{
public:
    CORROLOMETER();

    std::function<void()> on_mouse_enter;   // fired after the help line (the panel clears its divider)
    juce::Image persistence { juce::Image::ARGB, 256, 256, true };
    TSOUND_STORE* store = nullptr;
    DATA_MANAGER* record = nullptr;
    float last_y = 0.0f, last_x = 0.0f;     // pointer of the last press or drag
    int blur_shift = 3;
    juce::Rectangle<int> area;
    int width = 0, height = 0;
    float text_scale = 1.0f;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void drawMeterRows (juce::Graphics& g, juce::Colour plot);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CORROLOMETER)
};
