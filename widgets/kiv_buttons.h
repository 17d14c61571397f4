// The push-button widgets and the toggle of the settings pages. Message thread only.
//   kiv_button       any press sets menu_button_pressed, fires on_change; shows a tick while set
//   kiv_button_nocb  any press fires on_change and tells it the button and a double click
//   kiv_bool         any press or wheel notch flips the bound byte, fires on_change
#pragma once

#include "widgets/kiv_item_base.h"

class kiv_button : public kiv_item_base
{
public:
    kiv_button (juce::String caption, std::function<void()> onChange);

    uint8_t* pressed = &menu_button_pressed;
    bool show_tick = true;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void paint (juce::Graphics& g) override;
    void resized() override;
};

class kiv_button_nocb : public kiv_item_base
{
public:
    kiv_button_nocb (juce::String caption, std::function<void()> onChange);

    bool right_click = false;
    bool double_click = false;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
};

// Bound to one of the store's byte flags (0 or 1), written as a byte.
class kiv_bool : public kiv_item_base
{
public:
    kiv_bool (juce::String caption, uint8_t* value, std::function<void()> onChange);

    uint8_t* value = nullptr;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void toggle();
};
