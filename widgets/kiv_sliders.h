// The slider widgets of the settings pages:
//   kiv_slider       float, linear or logarithmic; right click restores the default; drag
//                    sets, wheel nudges by 0.05 of the travel (0.005 with ctrl); a double
//                    click opens typed entry (5 characters of "0123456789.-")
//   kiv_slider_Tilt  a kiv_slider whose value is a base-2 exponent shown and typed in dB
//   kiv_sliderInt    int, linear or logarithmic, fires only when the integer changes
// A value change writes the bound value, then the position and bar, then the text, then
// fires on_change, then repaints. A zero-width track and an empty range (min = max) are
// left alone: no division by zero, nothing that is no number reaches the bound value.
// Message thread only.
#pragma once

#include "widgets/kiv_item_base.h"

// Position (0..1) and value of a slider range; pure, shared by both slider kinds.
struct TSLIDER_SCALE
{
    double min = 0.0, max = 1.0;
    bool logarithmic = false;

    double positionFromValue (double v) const noexcept;
    double valueFromPosition (double position) const noexcept;
};

class kiv_slider : public kiv_item_base
{
public:
    kiv_slider (juce::String caption, float* value, float min, float max, float defaultValue, bool logarithmic,
                std::function<void()> onChange);
    ~kiv_slider() override;

    float* value = nullptr;
    float min = 0.0f, max = 1.0f;
    float default_value = 0.0f;
    bool logarithmic = false;
    juce::Rectangle<int> fill_area;
    float position = 0.0f;
    juce::String value_text;
    int decimals = 2;
    juce::TextEditor editor;

    // Re-reads the bound value after a change from outside.
    void refreshFromValue();
    float positionFromValue (float v) const noexcept;
    float valueFromPosition (float p) const noexcept;
    // Return in the typed-entry field.
    virtual void applyTypedText();
    virtual void setupTextEditor();
    virtual void updateValueText();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

protected:
    // A typed number, clamped to the range (a non-number reads as 0): write, position, bar,
    // text, callback, editor hidden, repaint.
    void applyTypedValue (double v);
    void applyValue (float v);     // write, position, bar, text, callback, repaint
    void applyPosition (float p);  // the same from a position
    void updateBar();
    TSLIDER_SCALE scale() const noexcept { return { min, max, logarithmic }; }
};

class kiv_slider_Tilt : public kiv_slider
{
public:
    kiv_slider_Tilt (juce::String caption, float* value, float min, float max, float defaultValue, bool logarithmic,
                     std::function<void()> onChange);

    void applyTypedText() override;
    void setupTextEditor() override;
    void updateValueText() override;
};

class kiv_sliderInt : public kiv_item_base
{
public:
    kiv_sliderInt (juce::String caption, int32_t* value, int min, int max, int defaultValue, bool logarithmic,
                   std::function<void()> onChange);
    ~kiv_sliderInt() override;

    int32_t* value = nullptr;
    int min = 0, max = 1;
    int default_value = 0;
    bool logarithmic = false;
    juce::Rectangle<int> fill_area;
    float position = 0.0f;
    juce::String value_text;
    juce::TextEditor editor;

    void refreshFromValue();
    int valueFromPosition (float p) const noexcept;
    void applyTypedText();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void applyValue (int v);
    void updateBar();
    int clampValue (int64_t v) const noexcept;
    TSLIDER_SCALE scale() const noexcept { return { (double) min, (double) max, logarithmic }; }
};
