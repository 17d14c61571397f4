/*
 * Implements the float, dB-tilt and integer sliders on top of one range mapping. TSLIDER_SCALE
 * turns a value into a 0..1 position and back, either linearly or along a natural-log curve, and
 * each slider builds a fresh one from its own min, max and logarithmic fields on every call. Right
 * click, drag, wheel and typed entry all end in code that writes the bound value, then recomputes
 * the position and bar, refreshes the text, fires the change callback and repaints. The bar is
 * derived from the area that resized sets, and paintSlider draws every slider kind the same way.
 */
#include "widgets/kiv_sliders.h"
#include "engine/numeric_helpers.h"

#include <cmath>
#include <cstdlib>

namespace
{
// Turns a base-2 logarithm into a natural one in lnFast.
constexpr float LN2 = 0.6931472f;
// Lower bound for a logarithmic minimum, so a minimum of 0 or below never reaches the logarithm or
// a division.
constexpr double LOG_FLOOR = 0.00001;

float lnFast (double x) noexcept
{
    // The argument is narrowed to float, so the result has float precision even for double input.
    return fastLog2 ((float) x) * LN2;
}

float clampPosition (double p) noexcept
{
    // NaN and infinities become 0 rather than being clamped.
    if (! std::isfinite (p))
        return 0.0f;
    return (float) juce::jlimit (0.0, 1.0, p);
}

// The typed-entry field every slider shares: the widget font, select-all on focus, at most
// 5 characters of "0123456789.-", Return applies, Escape hides; a hidden child.
void setupEntryField (juce::Component& owner, juce::TextEditor& editor, const juce::Font& font,
                      std::function<void()> onReturn)
{
    editor.setFont (font);
    editor.setSelectAllWhenFocused (true);
    editor.setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (5, "0123456789.-"), true);
    editor.onReturnKey = std::move (onReturn);
    editor.onEscapeKey = [&owner, &editor] { editor.setVisible (false); owner.repaint(); };
    owner.addChildComponent (editor);
}

void openEntryField (juce::TextEditor& editor, const juce::String& text)
{
    editor.setVisible (true);
    editor.setText (text, true);
    editor.grabKeyboardFocus();
}

juce::Rectangle<int> sliderArea (juce::Rectangle<int> bounds)
{
    // Insets 8 px left and right and 2 px top and bottom in local coordinates, never negative:
    // 100x20 bounds give {8, 2, 84, 16}.
    return { 8, 2, std::max (bounds.getWidth() - 16, 0), std::max (bounds.getHeight() - 4, 0) };
}

// The value bar: from the left edge of the area to the thumb.
juce::Rectangle<int> barFor (juce::Rectangle<int> area, juce::Rectangle<int> previous, float position)
{
    // With area {8, 2, 84, 16} and position 0.5, thumb = 8 + 42 = 50; taking the smaller left edge
    // with the previous bar keeps the width from going negative.
    const int thumb = (int) ((float) area.getX() + (float) area.getWidth() * position);
    const int x = std::min (previous.getX(), thumb);
    return { x, area.getY(), thumb - x, area.getHeight() };
}

void paintSlider (juce::Graphics& g, const kiv_item_base& w, juce::Rectangle<int> area, juce::Rectangle<int> bar,
                  const juce::String& caption, const juce::String& valueText, const juce::Font& font)
{
    g.setColour (juce::Colour (kiv_colours::box_fill));
    g.fillRect (area);
    // The hover shade covers the whole component, drawn over the box fill but under the outline
    // and the bar.
    if (w.hovered)
    {
        g.setColour (juce::Colour (kiv_colours::hover_shade));
        g.fillRect (w.getLocalBounds());
    }
    g.setColour (juce::Colour (kiv_colours::outline));
    g.drawRect (area, 1);
    g.setColour (juce::Colour (kiv_colours::bar_fill));
    // The bar is inset 2 px on every side, and its width is floored at 0 so a bar near the left
    // edge draws nothing.
    g.fillRect (bar.getX() + 2, bar.getY() + 2, std::max (0, bar.getWidth() - 4), std::max (0, bar.getHeight() - 4));
    const juce::Rectangle<int> text (area.getX() + 8, area.getY(), area.getWidth() - 16, area.getHeight());
    g.setColour (juce::Colour (kiv_colours::green_text));
    g.setFont (font);
    g.drawText (caption, text, juce::Justification::centredLeft, true);
    g.drawText (valueText, text, juce::Justification::centredRight, true);
}
}

// ---- TSLIDER_SCALE ------------------------------------------------------------------------------

double TSLIDER_SCALE::positionFromValue (double v) const noexcept
{
    if (logarithmic)
    {
        // Example: min 20, max 20000, v 2000 gives ln(100) / ln(1000) ≈ 0.667; a value of 0 or
        // below, or a span that is not positive, gives 0.
        const double m = std::max (min, LOG_FLOOR);
        const double span = lnFast (max / m);
        if (! (span > 0.0) || ! (v > 0.0))
            return 0.0;
        return clampPosition (lnFast (v / m) / span);
    }
    const double span = max - min;
    // Example: min -1, max 1, v 0 gives 0.5.
    if (span == 0.0 || ! std::isfinite (span))
        return 0.0;
    return clampPosition ((v - min) / span);
}

double TSLIDER_SCALE::valueFromPosition (double p) const noexcept
{
    if (logarithmic)
    {
        const double m = std::max (min, LOG_FLOOR);
        // When max is not above the floored minimum, every position maps to that minimum.
        if (! (max > m))
            return m;
        // Inverse of the log mapping, computed in float: min 20, max 20000, p 0.5 gives 20 *
        // sqrt(1000) ≈ 632.
        return m * fastExp ((float) (lnFast (max / m) * p));
    }
    return min + (max - min) * p;
}

// ---- kiv_slider ---------------------------------------------------------------------------------

kiv_slider::kiv_slider (juce::String text, float* bound, float lo, float hi, float defaultValue, bool log,
                        std::function<void()> onChange)
    : kiv_item_base (std::move (text), std::move (onChange)), value (bound), min (lo), max (hi),
      default_value (defaultValue), logarithmic (log)
{
    // Sets position, bar and text from the bound value before the entry field is set up.
    refreshFromValue();
    setupEntryField (*this, editor, font, [this] { applyTypedText(); });
}

kiv_slider::~kiv_slider() = default;

void kiv_slider::setupTextEditor()
{
    // Repeats the shared entry-field setup; it is virtual so the tilt slider can bind Return again
    // afterwards.
    setupEntryField (*this, editor, font, [this] { applyTypedText(); });
}

float kiv_slider::positionFromValue (float v) const noexcept
{
    return (float) scale().positionFromValue (v);
}

float kiv_slider::valueFromPosition (float p) const noexcept
{
    return (float) scale().valueFromPosition (p);
}

void kiv_slider::updateValueText()
{
    value_text = juce::String (readBound (value), decimals);
}

void kiv_slider::updateBar()
{
    fill_area = barFor (area, fill_area, position);
}

void kiv_slider::refreshFromValue()
{
    position = positionFromValue (readBound (value));
    updateBar();
    updateValueText();
    repaint();
}

void kiv_slider::applyValue (float v)
{
    // A non-finite value is ignored; any other value is written as given, even outside the range,
    // while the position is clamped.
    if (! std::isfinite (v))
        return;
    writeBound (value, v);
    position = positionFromValue (v);
    updateBar();
    updateValueText();
    fireChange();
    repaint();
}

void kiv_slider::applyPosition (float p)
{
    const float v = valueFromPosition (p);
    if (! std::isfinite (v))
        return;
    writeBound (value, v);
    // Keeps the given position instead of recomputing it from the value, because the float exp/log
    // round trip need not give the same position back.
    position = p;
    updateBar();
    updateValueText();
    fireChange();
    repaint();
}

void kiv_slider::mouseDown (const juce::MouseEvent& e)
{
    // Only the right button acts on press; a left click without a drag leaves the value unchanged.
    if (e.mods.isRightButtonDown())
        applyValue (default_value);
}

void kiv_slider::mouseDrag (const juce::MouseEvent& e)
{
    confinePointer (e);
    // A zero-width track would divide by zero below.
    if (area.getWidth() <= 0)
        return;
    // Example: area x 8, width 84, pointer at x 50 gives position 0.5.
    applyPosition (clampPosition ((e.position.x - (float) area.getX()) / (float) area.getWidth()));
}

void kiv_slider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Steps the position rather than the value, so on a logarithmic slider each notch changes the
    // value by the same ratio.
    const float step = 0.05f * (e.mods.isCtrlDown() ? 0.1f : 1.0f);
    applyPosition (clampPosition (position + (float) deltaSign (wheel.deltaY) * step));
}

void kiv_slider::mouseDoubleClick (const juce::MouseEvent&)
{
    openEntryField (editor, value_text);
}

void kiv_slider::applyTypedText()
{
    applyTypedValue (editor.getText().getDoubleValue());
}

void kiv_slider::applyTypedValue (double v)
{
    if (! std::isfinite (v))
        v = 0.0;
    // Clamped to [min, max] in double before narrowing to float; unlike applyValue, this path also
    // hides the entry field.
    v = min > v ? min : (max < v ? max : v);
    writeBound (value, (float) v);
    position = positionFromValue ((float) v);
    updateBar();
    updateValueText();
    fireChange();
    editor.setVisible (false);
    repaint();
}

void kiv_slider::resized()
{
    area = sliderArea (getLocalBounds());
    // Resets the bar's left edge to the area's, which barFor then keeps as the bar's start.
    fill_area = area;
    updateBar();
    editor.setBounds (area);
}

void kiv_slider::paint (juce::Graphics& g)
{
    paintSlider (g, *this, area, fill_area, caption, value_text, font);
}

// ---- kiv_slider_Tilt ----------------------------------------------------------------------------

kiv_slider_Tilt::kiv_slider_Tilt (juce::String text, float* bound, float lo, float hi, float defaultValue, bool,
                                  std::function<void()> onChange)
    : kiv_slider (std::move (text), bound, lo, hi, defaultValue, false, std::move (onChange))
{
    editor.onReturnKey = [this] { applyTypedText(); };
    // The base constructor's refreshFromValue ran while the object was still a kiv_slider and so
    // used the base text; this call replaces it with the dB text.
    updateValueText();
}

void kiv_slider_Tilt::setupTextEditor()
{
    kiv_slider::setupTextEditor();
    editor.onReturnKey = [this] { applyTypedText(); };
}

void kiv_slider_Tilt::updateValueText()
{
    const float x = readBound (value);
    // The bound value is a base-2 exponent: x = 1 gives a gain of 2, shown as 6.02 dB.
    const auto gain = (float) std::pow (2.0, (double) x);
    value_text = juce::String (20.0f * std::log10 (gain), decimals) + " dB";
}

void kiv_slider_Tilt::applyTypedText()
{
    // Typed in dB: x = log2 (10^(d/20)).
    const double d = editor.getText().getDoubleValue();
    // Example: 6.02 dB gives 0.301 * 3.32 ≈ 1.0.
    applyTypedValue (d / 20.0 * std::log2 (10.0));   // log2 (10^(d/20)), without overflow
}

// ---- kiv_sliderInt ------------------------------------------------------------------------------

kiv_sliderInt::kiv_sliderInt (juce::String text, int32_t* bound, int lo, int hi, int defaultValue, bool log,
                              std::function<void()> onChange)
    : kiv_item_base (std::move (text), std::move (onChange)), value (bound), min (lo), max (hi),
      default_value (defaultValue), logarithmic (log)
{
    refreshFromValue();
    setupEntryField (*this, editor, font, [this] { applyTypedText(); });
}

kiv_sliderInt::~kiv_sliderInt() = default;

int kiv_sliderInt::valueFromPosition (float p) const noexcept
{
    // Linear: whole steps counted from the minimum, so a negative minimum holds a step's
    // width like every other value (truncating the sum would round those towards zero).
    const double v = logarithmic ? scale().valueFromPosition (p)
                                 : (double) min + std::trunc (((double) max - (double) min) * (double) p);
    // A non-finite value gives the minimum; finite ones are limited to the int32 range before the
    // cast. Linear example: min -5, max 5, p 0.55 gives -5 + trunc(5.5) = 0.
    if (! std::isfinite (v))
        return min;
    return (int) juce::jlimit ((double) INT32_MIN, (double) INT32_MAX, v);
}

int kiv_sliderInt::clampValue (int64_t v) const noexcept
{
    // Takes int64 so that adding 1 to INT32_MAX on the wheel path cannot overflow before the
    // clamp.
    return v < min ? min : (int) std::min<int64_t> (max, v);
}

void kiv_sliderInt::updateBar()
{
    fill_area = barFor (area, fill_area, position);
}

void kiv_sliderInt::refreshFromValue()
{
    position = (float) scale().positionFromValue (readBound (value));
    updateBar();
    value_text = juce::String (readBound (value));
    repaint();
}

void kiv_sliderInt::applyValue (int v)
{
    // Writes v as given: the wheel and typed entry clamp first, but the right-click default is not
    // clamped.
    writeBound<int32_t> (value, v);
    position = (float) scale().positionFromValue (v);
    updateBar();
    value_text = juce::String (v);
    fireChange();
    repaint();
}

void kiv_sliderInt::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        applyValue (default_value);
}

void kiv_sliderInt::mouseDrag (const juce::MouseEvent& e)
{
    confinePointer (e);
    if (area.getWidth() <= 0 || value == nullptr)
        return;
    // The position follows the pointer continuously, while the value moves in whole steps and
    // fires only when it changes.
    position = clampPosition ((e.position.x - (float) area.getX()) / (float) area.getWidth());
    const int v = valueFromPosition (position);
    updateBar();
    if (v != readBound (value))
    {
        writeBound<int32_t> (value, v);
        value_text = juce::String (v);
        fireChange();
    }
    repaint();
}

void kiv_sliderInt::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (value == nullptr)
        return;
    // The wheel moves by one integer rather than by a fraction of the travel.
    applyValue (clampValue ((int64_t) readBound (value) + deltaSign (wheel.deltaY)));
}

void kiv_sliderInt::mouseDoubleClick (const juce::MouseEvent&)
{
    openEntryField (editor, value_text);
}

void kiv_sliderInt::applyTypedText()
{
    // The text's leading integer; no digits read as 0.
    const int v = clampValue (std::atoi (editor.getText().toRawUTF8()));
    // Fires the change callback even when the typed value equals the current one.
    applyValue (v);
    editor.setVisible (false);
    repaint();
}

void kiv_sliderInt::resized()
{
    area = sliderArea (getLocalBounds());
    // Same bar reset as in the float slider.
    fill_area = area;
    updateBar();
    editor.setBounds (area);
}

void kiv_sliderInt::paint (juce::Graphics& g)
{
    paintSlider (g, *this, area, fill_area, caption, value_text, font);
}
