// Helpers for the popup-menu widget and settings page tests: synthetic pointer and wheel
// events on a widget, and a counter to hand to a widget as its callback.
#pragma once

#include "tests/editor_fixture.h"
#include "widgets/kiv_buttons.h"
#include "widgets/kiv_choices.h"
#include "widgets/kiv_sliders.h"

// A widget laid out at its usual row size, with area (8, 2, 100, 26) for the sliders.
inline void layoutRow (juce::Component& widget, int width = 116, int height = 30)
{
    widget.setBounds (0, 0, width, height);
}

inline void pressAt (juce::Component& w, juce::Point<int> p,
                     juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    w.mouseDown (pointerEvent (w, p, mods));
    w.mouseUp (pointerEvent (w, p, juce::ModifierKeys()));
}

inline void rightClick (juce::Component& w, juce::Point<int> p = { 20, 10 })
{
    pressAt (w, p, juce::ModifierKeys::rightButtonModifier);
}

inline void dragTo (juce::Component& w, juce::Point<int> p)
{
    w.mouseDrag (pointerEvent (w, p));
}

// One wheel notch: up (+1) or down (-1), with ctrl held when asked.
inline void wheel (juce::Component& w, int direction, bool ctrl = false)
{
    juce::MouseWheelDetails details {};
    details.deltaY = 0.1f * (float) direction;
    const auto mods = ctrl ? juce::ModifierKeys::ctrlModifier : 0;
    w.mouseWheelMove (pointerEvent (w, { 20, 10 }, juce::ModifierKeys (mods)), details);
}

struct TCALL_COUNT
{
    int calls = 0;
    int last = -1;
    std::function<void()> change() { return [this] { ++calls; }; }
    std::function<void (int)> select() { return [this] (int i) { ++calls; last = i; }; }
};
